// The call frame in-process: what an export leaves in the transaction context
// and how texts cross the boundary.
#include "paxtide/exports/call_frame.h"

#include <string>
#include <vector>

#include "common/gbk.h"
#include "paxtide.h"
#include "paxtide_fixture.h"

namespace paxtide {
namespace {

using testing::Counted;
using testing::Out;

TEST(TextAtTheBoundary, CountedTextsAreReadAsGbk) {
    EXPECT_EQ(counted_in(Counted("收费员张三").get()), "收费员张三");
    EXPECT_EQ(counted_in(nullptr), "");
    EXPECT_EQ(ctext_in(text::utf8_to_gbk("门诊建档").c_str()), "门诊建档");
    EXPECT_EQ(ctext_in(nullptr), "");
}

TEST(TextAtTheBoundary, OutputsAreGbkCutOnACharacterBoundary) {
    struct Case {
        int32_t capacity;
        std::string written;  // UTF-8 of what the caller reads back
    };
    // "支付成功" is two bytes a character in GBK.
    for (const Case& c : {Case{0, ""}, Case{1, ""}, Case{3, "支"}, Case{4, "支付"},
                          Case{255, "支付成功"}, Case{-3, ""}}) {
        SCOPED_TRACE(c.capacity);
        Out out;
        TextOut(out.buffer, c.capacity).write("支付成功");
        EXPECT_EQ(out.utf8(), c.written);
        EXPECT_EQ(out.buffer[0], text::utf8_to_gbk(c.written).size());
    }
    // A counted string cannot hold more than 255 bytes, whatever the capacity.
    Out big;
    TextOut(big.buffer, 1000).write(std::string(300, 'x'));
    EXPECT_EQ(big.buffer[0], 255);
}

class ExportFrameTest : public testing::ReferenceHis {};

TEST_F(ExportFrameTest, ArgumentsLandInTheContext) {
    setting("支付统一平台参数", "serveraddr", "http://pay");
    const std::string long_text(255, 'Z');
    Out ddlsh, code, msg;
    His_DLL_PayPublic(0, db_, Counted("9.0").get(), Counted("1").get(), 4, 1001,
                      Counted("收费员张三").get(), 12, 100001, 5001, Counted("ZY0001").get(),
                      Counted("0").get(), 24, Counted("微信扫码").get(), 12.5, 7001, 0,
                      Counted("134567890123456789").get(), Counted("").get(),
                      Counted(long_text).get(), Counted("").get(), Counted("").get(),
                      Counted("").get(), Counted("J").get(), Counted("其他信息").get(),
                      Counted("").get(), ddlsh.buffer, 255, code.buffer, 255, msg.buffer, 255);
    EXPECT_EQ(TJyxx.XTDM00, "9.0");
    EXPECT_EQ(TJyxx.MZZYBZ, "1");
    EXPECT_EQ(TJyxx.JKLXBH, 4);
    EXPECT_EQ(TJyxx.CZYXM0, "收费员张三");
    EXPECT_EQ(TJyxx.BRID00, 100001);
    EXPECT_EQ(TJyxx.ZYGHID, 5001);
    EXPECT_EQ(TJyxx.ZYHGHH, "ZY0001");
    EXPECT_EQ(TJyxx.ZFFS00, 24);
    EXPECT_EQ(TJyxx.ZFFSMC, "微信扫码");
    EXPECT_EQ(TJyxx.JFJE00, 12.5);
    EXPECT_EQ(TJyxx.PJXH00.str(), long_text);
    EXPECT_EQ(TJyxx.XTCSZ0, "J");
    // The dispatcher puts the interface type and the payment document in
    // front of the caller's data.
    EXPECT_EQ(TJyxx.InData, "4|0|其他信息");
    EXPECT_EQ(TJyxx.COMMIT, "N");  // empty commit flag means the host commits
    EXPECT_EQ(TJyxx.serveraddr, "http://pay");
    EXPECT_EQ(FrmPayMain, nullptr);
}

TEST_F(ExportFrameTest, TransactionQueryTakesItsLongInputAsCText) {
    Out a, b, c;
    const std::string json = text::utf8_to_gbk("{\"ZFFS00\":\"24\",\"备注\":\"" + std::string(600, 'q') + "\"}");
    His_DLL_PayPublic_JYCX(0, db_, Counted("9.0").get(), Counted("0").get(), 4, 1, Counted("").get(),
                           0, 0, 0, Counted("").get(), Counted("0").get(), 24, 1,
                           Counted("D123").get(), Counted("").get(), Counted("").get(),
                           Counted("").get(), json.c_str(), Counted("spare").get(),
                           Counted("Y").get(), a.buffer, 255, b.buffer, 255, c.buffer, 255);
    EXPECT_EQ(TJyxx.InData.size(), text::gbk_to_utf8(json).size());
    EXPECT_EQ(TJyxx.CXDDH0, "D123");
    EXPECT_EQ(TJyxx.BYCS00, "spare");
    EXPECT_EQ(TJyxx.COMMIT, "Y");
}

// Fields the reset leaves alone carry from one call to the next; the others
// start afresh, the refund address among them: it follows the dictionary
// the call reads, not the first call of the process.
TEST_F(ExportFrameTest, ConsecutiveCallsShareOnlyWhatTheResetKeeps) {
    setting("支付统一平台参数", "serveraddr", "http://first");
    Out code, msg;
    His_QroPay_Service(0, db_, Counted("9.0").get(), 3, 1, Counted("").get(), 0, code.buffer, 255,
                       msg.buffer, 255);
    EXPECT_EQ(TJyxx.serveraddr_tk, "http://first");
    TJyxx.respCode = "000000";
    db::exec(db_, "update BM_TYZD00 set MC0000='http://second'");
    His_QroPay_Service_ZY(0, db_, Counted("9.0").get(), 3, 1, Counted("").get(), 0, code.buffer,
                          255, msg.buffer, 255);
    EXPECT_EQ(TJyxx.serveraddr, "http://second");
    EXPECT_EQ(TJyxx.serveraddr_tk, "http://second");
    EXPECT_EQ(TJyxx.respCode, "");
    EXPECT_EQ(TJyxx.MZZYBZ, "1");
    EXPECT_EQ(TJyxx.ZFQDBM, "YHPAY");
}

// Each call starts from its own direction and patient: a payment after a
// refund goes to the payment address, and a call without a patient keeps
// nobody's records.
TEST_F(ExportFrameTest, NothingOfThePreviousCallsPatientOrDirectionRemains) {
    setting("支付统一平台参数", "serveraddr", "http://pay");
    setting("支付统一平台参数", "serveraddr_tk", "http://refund");
    db::exec(db_, "COMMIT");  // the failed payments roll back what is open
    auto call = [&](const char* direction, double patient) {
        Out ddlsh, code, msg;
        His_DLL_PayPublic(0, db_, Counted("9.0").get(), Counted("0").get(), 4, 1001,
                          Counted("收费员张三").get(), 12, patient, 5001, Counted("").get(),
                          Counted(direction).get(), 1, Counted("现金").get(), 12.5, 0, 0,
                          Counted("").get(), Counted("").get(), Counted("").get(),
                          Counted("").get(), Counted("").get(), Counted("").get(),
                          Counted("").get(), Counted("").get(), Counted("N").get(), ddlsh.buffer,
                          255, code.buffer, 255, msg.buffer, 255);
    };
    call("1", 100001);
    EXPECT_EQ(TJyxx.serveraddr, "http://refund");
    EXPECT_EQ(TBrxx.BRXM00, "陈明");
    EXPECT_EQ(TYgxx.ZWXM00, "收费员张三");
    call("0", 0);
    EXPECT_EQ(TJyxx.serveraddr, "http://pay");
    EXPECT_EQ(TBrxx.BRXM00, "");
    EXPECT_EQ(TBrxx.ICKH00, "");
}

TEST_F(ExportFrameTest, PrepaidExportsReadTheirOwnDictionary) {
    setting("福建预交金统一平台", "Open_MZ", "Y");
    setting("支付统一平台参数", "Open_MZ", "N");
    Out a, b, c;
    His_Tessel_Public(0, db_, Counted("9.0").get(), 1004, 1, Counted("").get(), 0, 100001,
                      Counted("6222000011112222").get(), Counted("0").get(), Counted("").get(),
                      Counted("Y").get(), a.buffer, 255, b.buffer, 255, c.buffer, 255);
    EXPECT_EQ(TJyxx.Open_MZ, "Y");
    EXPECT_EQ(TJyxx.cardNo, "6222000011112222");
    EXPECT_EQ(TJyxx.ZFQDBM, "QYYJJ");
}

TEST_F(ExportFrameTest, ConfigurationTypeLoadsNoParameters) {
    setting("支付统一平台参数", "appid", "should-not-load");
    TJyxx.appid = "before";
    Out a, b, c;
    const int32_t result = His_ALL_Factory_Pay(
        0, db_, Counted("9.0").get(), Counted("0").get(), 1, 1, Counted("").get(), 0, 0, 0,
        Counted("").get(), Counted("0").get(), Counted("").get(), 0, Counted("").get(),
        Counted("").get(), 0, Counted("").get(), Counted("").get(), Counted("").get(),
        Counted("").get(), a.buffer, 255, b.buffer, 255, c.buffer, 255);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(TJyxx.appid, "before");
    EXPECT_EQ(b.utf8(), "fail");
}

}  // namespace
}  // namespace paxtide
