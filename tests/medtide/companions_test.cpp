// The companion libraries: the arguments each one receives in its own order,
// the outputs it writes into the caller's buffers, and the neutral results
// and messages of a library that is missing or broken.
#include <stdexcept>

#include "insurer_fixture.h"
#include "medtide/adapters/companions/companion_libraries.h"

namespace medtide {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace companions = adapters::companions;
using adapters::CountedBuffer;

// A counted output: byte 0 holds the length and the text follows. out() passes its capacity
// separately, and each capacity appears at the end of the request.
struct Buffer {
    unsigned char bytes[256] = {};
    CountedBuffer out(int32_t capacity = 255) { return {bytes, capacity}; }
    std::string text() const {
        return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    }
};

class Companions : public testing::InsurerLibraries {};

TEST_F(Companions, CorvaneGetsTheNcmsCallWithTheOrderAfterTheVersion) {
    auto& corvane = fake("Corvane.dll");
    corvane.reply("His_Corvane_ZY", gbk("XN001|1|跨省结算成功|明细"), 1);
    Buffer ddlsh, zxzt, errmsg, fhxx;
    companions::CorvaneCall call;
    call.HNDL00 = 7;
    call.HISDb = db_;
    call.PXTDM00 = "5.0";
    call.DDLSH0 = "ZY2024001";
    call.PJKLXBH = 4001;
    call.PCZY000 = 1002;
    call.PCZYXM0 = "收费员李四";
    call.PCZYKS0 = 21;
    call.PBRID00 = 100002;
    call.PZYID00 = 6001;
    call.PZYH000 = "ZY2024001";
    call.PJZDH00 = 0;
    call.PQROZDH = "Q1";
    call.PZJBH00 = "Z1";
    call.PCHQDBM = "C1";
    call.PINCS00 = "<IN/>";
    // Capacities of 100 and 10 instead of 255 show that each buffer's own capacity reaches the
    // library in its own position.
    call.PDDLSH0 = ddlsh.out(100);
    call.PZXZT00 = zxzt.out(10);
    call.PERRMSG = errmsg.out();
    call.PFHXX00 = fhxx.out();
    EXPECT_EQ(companions::Exe_Corvane_ZY(call), 1);
    // The database handle is recorded as "db". The reply is split on '|' into the outputs, and the
    // status 1 comes back as the result.
    EXPECT_EQ(utf8(corvane.request("His_Corvane_ZY")),
              "7|db|5.0|ZY2024001|4001|1002|收费员李四|21|100002|6001|ZY2024001|0|Q1|Z1|C1|<IN/>|"
              "100|10|255|255");
    EXPECT_EQ(ddlsh.text(), "XN001");
    EXPECT_EQ(zxzt.text(), "1");
    EXPECT_EQ(utf8(errmsg.text()), "跨省结算成功");
}

TEST_F(Companions, LumbrixTakesTheNumberTextAndSideBeforeTheOperator) {
    auto& lumbrix = fake("Lumbrix.dll");
    lumbrix.reply("His_ReadCard_Public", "PZ001|b|c|d|42.5", 1);
    Buffer o1, o2, o3, o4;
    double number = 0;
    companions::LumbrixCall call;
    call.HNDL00 = 7;
    call.HISDb = db_;
    call.XTDM00 = "5.0";
    call.CZY000 = 1001;
    call.CZYXM0 = "收费员张三";
    call.CZYKS0 = 12;
    call.number = 10000;
    call.text = "N";
    call.MZZYBZ = "0";
    call.BRID00 = 100001;
    call.CARDNO = "YB1";
    call.prompt = "医保电子凭证结算扫码";
    call.text3 = "Y";
    call.out1 = o1.out();
    call.out2 = o2.out();
    call.out3 = o3.out();
    call.out4 = o4.out();
    call.out_number = &number;
    EXPECT_EQ(companions::Exe_Lumbrix_ReadCard(call), 1);
    // number and text come right after the version. The empty field between YB1 and the prompt is
    // one this call never sets.
    EXPECT_EQ(utf8(lumbrix.request("His_ReadCard_Public")),
              "7|db|5.0|10000|N|0|1001|收费员张三|12|100001|YB1||医保电子凭证结算扫码|Y|"
              "255|255|255|255");
    EXPECT_EQ(o1.text(), "PZ001");
    EXPECT_EQ(o4.text(), "d");
    // The reply's fifth field is parsed into out_number.
    EXPECT_EQ(number, 42.5);
}

TEST_F(Companions, TavelinTakesBusinessAndSideFirstAndAnEmptyTextBeforeTheLastTwo) {
    auto& tavelin = fake("Tavelin.dll");
    tavelin.reply("His_QroPrint_Public", "P1|P2|P3", 0);
    Buffer o1, o2, o3;
    companions::TavelinCall call;
    call.HNDL00 = 7;
    call.HISDb = db_;
    call.XTDM00 = "5.0";
    call.CZY000 = 1001;
    call.CZYXM0 = "张三";
    call.CZYKS0 = 12;
    call.business = "Pay_YSZYJJCZ";
    call.MZZYBZ = "0";
    call.BRID00 = 100001;
    call.DDLSH0 = "PAY9";
    call.last1 = "R";
    call.last2 = "Y";
    call.out1 = o1.out();
    call.out2 = o2.out();
    call.out3 = o3.out();
    EXPECT_EQ(companions::Exe_Tavelin_Print(call), 0);
    EXPECT_EQ(utf8(tavelin.request("His_QroPrint_Public")),
              "7|db|5.0|Pay_YSZYJJCZ|0|1001|张三|12|100001|0||PAY9|0|||||||R|Y|255|255|255");
    EXPECT_EQ(o3.text(), "P3");
}

TEST_F(Companions, MissingLibrariesAnswerTheirNeutralResultAndBrokenOnesRaise) {
    Buffer b;
    companions::CorvaneCall corvane;
    companions::LumbrixCall lumbrix;
    companions::TavelinCall tavelin;
    // Missing libraries return -1 for Corvane and Tavelin and 0 for Lumbrix. Each shows one
    // message box, in call order.
    EXPECT_EQ(companions::Exe_Corvane_ZY(corvane), -1);
    EXPECT_EQ(companions::Exe_Lumbrix_ReadCard(lumbrix), 0);
    EXPECT_EQ(companions::Exe_Tavelin_Print(tavelin), -1);
    std::vector<std::string> shown;
    for (const auto& m : message_boxes()) shown.push_back(m.text);
    EXPECT_THAT(shown, ElementsAre("未找到libCorvane.so请拷贝该文件到应用程序目录下！",
                                   "未找到libLumbrix.so请拷贝该文件到应用程序目录下！",
                                   "未找到libTavelin.so请拷贝该文件到应用程序目录下！"));

    // A file that will not load raises runtime_error instead of showing a box.
    file_that_does_not_load("Corvane.dll");
    try {
        companions::Exe_Corvane_ZY(corvane);
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "不能加载libCorvane.so请拷贝该文件到应用程序目录下！");
    }
    library_without_entry_points("Tavelin.dll");
    // The inner try checks the message and rethrows, so EXPECT_THROW still sees the exception
    // type.
    EXPECT_THROW(
        try { companions::Exe_Tavelin_Print(tavelin); } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("His_QroPrint_Public"));
            throw;
        },
        std::runtime_error);
}

TEST_F(Companions, FerraskAnswersOneWhenMissingAndZeroWhenItsCallFails) {
    // A missing Ferrask returns 1, and its box names the full path in the host folder.
    EXPECT_EQ(companions::Exe_Ferrask_Service("YB1"), 1);
    ASSERT_EQ(message_boxes().size(), 1u);
    EXPECT_EQ(message_boxes()[0].text, "缺少文件libFerrask.so,请与系统管理员联系(" +
                                           host_.path().string() + "/libFerrask.so)");

    auto& ferrask = fake("Ferrask.dll");
    ferrask.reply("reqHisService", "", 7);
    EXPECT_EQ(companions::Exe_Ferrask_Service("YB1"), 7);
    EXPECT_EQ(ferrask.request("reqHisService"), "YB1");
    // With "!throw" the fake fails its call, and the result becomes 0.
    ferrask.reply("reqHisService", "!throw");
    EXPECT_EQ(companions::Exe_Ferrask_Service("YB1"), 0);

    std::filesystem::remove(host_.path() / "libFerrask.so");
    // The scripted fake is dropped so the entry-less library is the one that gets loaded.
    fakes_.clear();
    library_without_entry_points("Ferrask.dll");
    EXPECT_EQ(companions::Exe_Ferrask_Service("YB1"), 0);
}

}  // namespace
}  // namespace medtide
