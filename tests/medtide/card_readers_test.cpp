// The card libraries of interface 20017: ICK_DLL answering through its own
// texts, and fzyktclient opening, reading and closing the reader.
#include <stdlib.h>

#include "insurer_fixture.h"
#include "medtide/adapters/fzykt/fzykt_card.h"
#include "medtide/adapters/ick/ick_card.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;
namespace ick = adapters::ick;
namespace fzykt = adapters::fzykt;

// Adds nothing to InsurerLibraries: each test works through the base's fake libraries, its host
// folder host_ and its handle q_.
class CardReaders : public testing::InsurerLibraries {};

TEST_F(CardReaders, IckSplitsTheCardAndAsksWithTheHospital) {
    auto& library = fake("ICK_DLL.dll");
    // Fields are split on '#' before the '|': index 2 is the name, index 3 the card number and
    // index 7 ("2") the sex. The text after '|' is the message, here empty.
    library.reply("SBK_YKT_ICGETINFO", gbk("01#350100#陈明#YB0042#x#y#z#2#a#b#c#d#e|"), 0);
    std::string message = "stale";
    // The message starts as "stale" so the empty expectation below proves the call overwrites it.
    EXPECT_EQ(ick::Exe_ICK_GetInfo(q_, message), 0);
    EXPECT_EQ(library.request("SBK_YKT_ICGETINFO"), "450000001\n3");
    EXPECT_EQ(ick::YKT_Info.card_number(), "YB0042");
    EXPECT_EQ(ick::YKT_Info.fields[2], "陈明");
    EXPECT_EQ(ick::YKT_Info.sex(), "女");
    EXPECT_EQ(ick::YKT_Info.fields[11], "d");  // the thirteenth field is ignored
    EXPECT_EQ(message, "");

    // Any sex but "2" reads as male; an empty answer leaves the record empty.
    EXPECT_EQ(ick::split_ick_answer("a#b#c#d#e#f#g#1").sex(), "男");
    // With only two fields there is no eighth one, and the sex still reads as male.
    EXPECT_EQ(ick::split_ick_answer("a#b").sex(), "男");
    // On failure the library's status (2) comes back unchanged, the text after '|' becomes the
    // message, and the card record from the earlier success is cleared.
    library.reply("SBK_YKT_ICGETINFO", gbk("|未检测到卡片"), 2);
    EXPECT_EQ(ick::Exe_ICK_GetInfo(q_, message), 2);
    EXPECT_EQ(message, "未检测到卡片");
    EXPECT_EQ(ick::YKT_Info.card_number(), "");
}

// The real fake library is linked into the host folder instead of a scripted one, and its answer
// comes from FAKE_ICK_ANSWER. The card number and message must survive loaded() turning false.
TEST_F(CardReaders, IckTextsAreCopiedBeforeTheLibraryGoes) {
    // Nobody else holds the library: it is unloaded after the call and
    // spoils its texts as it goes.
    std::filesystem::create_symlink(std::filesystem::path(FAKE_VENDOR_DIR) / "libICK_DLL.so",
                                    host_.path() / "libICK_DLL.so");
    setenv("FAKE_ICK_ANSWER", gbk("01#350100#陈明#YB0077#x#y#z#1|卡正常").c_str(), 1);
    std::string message;
    EXPECT_EQ(ick::Exe_ICK_GetInfo(q_, message), 0);
    // Unset right after the call so the variable cannot reach later tests.
    unsetenv("FAKE_ICK_ANSWER");
    EXPECT_FALSE(loaded("ICK_DLL.dll"));
    EXPECT_EQ(ick::YKT_Info.card_number(), "YB0077");
    EXPECT_EQ(message, "卡正常");
}

// Each of the three broken setups returns -1 with its own message: no file, a file that will not
// load, and a library lacking SBK_YKT_ICGETINFO.
TEST_F(CardReaders, IckThatCannotBeCalledSaysWhy) {
    std::string message;
    EXPECT_EQ(ick::Exe_ICK_GetInfo(q_, message), -1);
    EXPECT_EQ(message, "未找到libICK_DLL.so请拷贝该文件到应用程序目录下！");
    file_that_does_not_load("ICK_DLL.dll");
    EXPECT_EQ(ick::Exe_ICK_GetInfo(q_, message), -1);
    EXPECT_EQ(message, "不能加载libICK_DLL.so，请拷贝该文件到应用程序目录下！");
    // The unloadable file is removed first so the next case starts from an empty folder.
    std::filesystem::remove(host_.path() / "libICK_DLL.so");
    library_without_entry_points("ICK_DLL.dll");
    EXPECT_EQ(ick::Exe_ICK_GetInfo(q_, message), -1);
    EXPECT_THAT(message, HasSubstr("SBK_YKT_ICGETINFO"));
}

class SocialSecurityCard : public testing::InsurerLibraries {
  protected:
    // These four settings are joined with '|' into the open request "12|9|2|3501".
    fzykt::ReaderSettings reader{12, 9, 2, "3501"};
    std::string result, message;
};

// The device handle DEV1 is the text after '|' in the open reply. It is passed last in the read
// request and alone in the close request.
TEST_F(SocialSecurityCard, EachKindReadsBetweenOpeningAndClosingTheReader) {
    auto& library = fake("fzyktclient.dll");
    // Set once with otherwise, the open and close answers also serve the second and third reads.
    library.otherwise("ykt_opendevice", "已打开|DEV1", 0);
    library.otherwise("ykt_closedevice", "", 0);
    library.reply("ykt_readopencardno_local", "|A12345678", 0);
    EXPECT_EQ(fzykt::Exe_fzykt_ReadCard("1", reader, result, message), 0);
    EXPECT_EQ(result, "A12345678");
    EXPECT_EQ(library.request("ykt_opendevice"), "12|9|2|3501");
    EXPECT_EQ(library.request("ykt_readopencardno_local"), "3501|0006||DEV1");
    EXPECT_EQ(library.request("ykt_closedevice"), "DEV1");

    library.reply("ykt_readopencardidentifier_local",
                  "|A12345678|ID0000000000000000000000000000001", 0);
    EXPECT_EQ(fzykt::Exe_fzykt_ReadCard("2", reader, result, message), 0);
    EXPECT_EQ(result, "A12345678#ID0000000000000000000000000000001");

    // Fields as long as their areas come without their terminating zero.
    library.reply("ykt_readopencardinfo_local",
                  gbk("|350100|20200101|A12345678|2|陈明|CHENMING|1|19800512|福州市鼓楼区|"
                      "某单位|13800000001"),
                  0);
    // The expected result has three empty fields before the card number and leaves out the reply's
    // "2". The remaining fields keep the reply's order, joined by '#'.
    EXPECT_EQ(fzykt::Exe_fzykt_ReadCard("3", reader, result, message), 0);
    EXPECT_EQ(result, "###A12345678#陈明#CHENMING#1#19800512#福州市鼓楼区#某单位#13800000001");
}

TEST_F(SocialSecurityCard, FailingStepKeepsItsReasonAndAnOpenedReaderIsClosed) {
    auto& library = fake("fzyktclient.dll");
    library.reply("ykt_opendevice", gbk("串口打开失败"), 3);
    // A failed open reports the whole reply text and skips the close, because no device was
    // opened.
    EXPECT_EQ(fzykt::Exe_fzykt_ReadCard("1", reader, result, message), -1);
    EXPECT_EQ(message, "串口打开失败");
    EXPECT_EQ(library.calls("ykt_closedevice"), 0);

    library.reply("ykt_opendevice", "|DEV1", 0);
    library.reply("ykt_readopencardno_local", gbk("  无卡  |"), 8);
    library.reply("ykt_closedevice", gbk("已关闭"), 0);
    // The read failed after the open, so the close still runs once. The reason "  无卡  " is trimmed
    // before it is reported.
    EXPECT_EQ(fzykt::Exe_fzykt_ReadCard("1", reader, result, message), -1);
    EXPECT_EQ(message, "无卡");
    EXPECT_EQ(library.calls("ykt_closedevice"), 1);

    // What the settlement flow reads: nothing but the reason.
    TJkxx.nDeviceType = "12";
    TJkxx.nCom = "9";
    TJkxx.nBaud = "2";
    TJkxx.pRegion = "3501";
    library.reply("ykt_opendevice", "|DEV1", 0);
    library.reply("ykt_readopencardno_local", gbk(std::string(300, 'W') + "|A1"), 4);
    library.reply("ykt_closedevice", "", 0);
    // On status 4 the "A1" after '|' is not returned, and the 300-character reason is cut to 255
    // characters.
    EXPECT_EQ(fzykt::read_card_number(message), "");
    EXPECT_EQ(message.size(), 255u);
    library.reply("ykt_opendevice", "|DEV1", 0);
    library.reply("ykt_readopencardno_local", "|A7", 0);
    library.reply("ykt_closedevice", "", 0);
    EXPECT_EQ(fzykt::read_card_number(message), "A7");
}

TEST_F(SocialSecurityCard, LibraryMissingOrWithoutItsFunctions) {
    EXPECT_EQ(fzykt::Exe_fzykt_ReadCard("1", reader, result, message), -1);
    EXPECT_EQ(message, "未找到libfzyktclient.so请拷贝该文件到应用程序目录下！");
    file_that_does_not_load("fzyktclient.dll");
    EXPECT_EQ(fzykt::Exe_fzykt_ReadCard("1", reader, result, message), -1);
    EXPECT_EQ(message, "不能加载libfzyktclient.so，请拷贝该文件到应用程序目录下！");
    std::filesystem::remove(host_.path() / "libfzyktclient.so");
    library_without_entry_points("fzyktclient.dll");
    EXPECT_EQ(fzykt::Exe_fzykt_ReadCard("1", reader, result, message), -1);
    // Unlike ICK, the missing-entry-point case reports an open failure without naming the
    // function.
    EXPECT_EQ(message, "社保卡读卡失败,原因:打开卡具异常！");
}

}  // namespace
}  // namespace medtide
