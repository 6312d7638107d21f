// The insurance text logs: folders, file names, line format, write errors and
// secrets.
#include "medtide/context/ybjk_log.h"

#include "insurance_fixture.h"

namespace medtide {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The fixture's clock supplies the 09:00:00:000 stamp and the file names checked below.
class YbjkLog : public testing::InsuranceHis {};

TEST_F(YbjkLog, FileNamesFollowTheLogNameAndTheKind) {
    struct Case {
        const char* title;
        const char* kind;
        const char* folder;  // as passed
        std::string file;    // relative to the host folder
    };
    // Files go to a year-and-month folder under the passed folder, or under 通用接口HIS内部日志 when the
    // folder is empty. Kind DD adds the DDJK_ prefix, and YD adds YDJK_ only with the multi-point
    // title.
    const Case cases[] = {
        {"多点结算交互日志", "YD", "多点结算交互日志", "多点结算交互日志/202403/YDJK_20240305.log"},
        {"多点结算交互日志", "DD", "多点结算交互日志", "多点结算交互日志/202403/DDJK_20240305.log"},
        {"移动医保结算交互日志", "YD", "移动医保结算交互日志",
         "移动医保结算交互日志/202403/20240305.log"},
        {"多点结算交互日志", "DD", "", "通用接口HIS内部日志/202403/DDJK_20240305.log"},
        {"", "", "", "通用接口HIS内部日志/202403/20240305.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TJkxx.Log_Title = c.title;
        TJkxx.JKLX00 = c.kind;
        // "Y" prefixes the time stamp and "->", while "N" writes the text bare.
        WriteYBJKLog("第一行", c.folder, "Y");
        WriteYBJKLog("第二行", c.folder, "N");
        EXPECT_THAT(testing::log_lines(host_.path() / c.file),
                    ElementsAre("09:00:00:000->第一行", "第二行"));
    }
}

TEST_F(YbjkLog, FileLogUsesTheCallersFolderAndStampsOnlyWithY) {
    TJkxx.Log_Title = "多点结算交互日志";
    // With this title, kind YD still gets the DDJK_ prefix in the file log.
    TJkxx.JKLX00 = "YD";  // the file log has no mobile prefix
    WriteYBJKFileLog("stamped", "医保日清单上传", "Y");
    // Only an upper-case "Y" stamps; "y" and an empty flag write plain lines.
    WriteYBJKFileLog("plain", "医保日清单上传", "y");
    WriteYBJKFileLog("plain too", "医保日清单上传", "");
    EXPECT_THAT(testing::log_lines(log_file("医保日清单上传", "DDJK_")),
                ElementsAre("09:00:00:000->stamped", "plain", "plain too"));

    TJkxx.Log_Title = "医保生育(新)接口日志";
    // With this title the file carries no prefix.
    WriteYBJKFileLog("line", "医保生育(新)接口日志", "Y");
    EXPECT_THAT(testing::log_lines(log_file("医保生育(新)接口日志")),
                ElementsAre("09:00:00:000->line"));
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(YbjkLog, WriteErrorsAreSwallowedOrShown) {
    // A file where the folder should be: nothing can be written below it.
    std::ofstream(host_.path() / "被占用") << "x";
    // Writing below a plain file fails. WriteYBJKLog swallows the error silently, while
    // WriteYBJKFileLog shows one 提示 box.
    WriteYBJKLog("lost", "被占用", "Y");
    EXPECT_TRUE(message_boxes().empty());
    WriteYBJKFileLog("lost", "被占用", "Y");
    const auto shown = message_boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "写入日志错误");
    EXPECT_EQ(shown[0].caption, "提示");
}

TEST_F(YbjkLog, SecretsOfTheSettingsNeverReachTheFile) {
    // Masking goes by field, not by text. The one-character value "a" is masked only as userpw,
    // while the "a" in "data", "usr" and "basy" stays.
    TJkxx.userpw = "a";  // one character: only its own field is masked
    TJkxx.pDeptKey = "dept-key-77";
    TJkxx.orgPwd = "org\"pass";
    TXtcs.Pwd = "basy-pass";
    TYbjk.CDRG_ServicePassWord = "share-pass";
    const std::string request =
        R"({"userid":"ddjs","userpw":"a","pDeptKey":"dept-key-77","orgPwd":"org\"pass"})";
    WriteYBJKLog("读卡请求:" + request, "", "N");
    // The same request as a JSON string inside another message.
    WriteYBJKLog(R"(转发:{"data":"{\"userpw\":\"a\",\"orgPwd\":\"org\\\"pass\"}"})", "",
                 "N");
    WriteYBJKFileLog(R"(上传请求:{"usr":"basy","pwd":"basy-pass","funid":"F1"})",
                     "医保生育(新)接口日志", "N");
    // The CDRG share password is masked after "=", and TXtcs.Pwd is masked in the pwd field of the
    // other log.
    WriteYBJKFileLog("连接共享目录:CDRG_ServicePassWord=share-pass", "医保生育(新)接口日志", "N");
    EXPECT_THAT(
        testing::log_lines(log_file("通用接口HIS内部日志")),
        ElementsAre(
            R"(读卡请求:{"userid":"ddjs","userpw":"******","pDeptKey":"******","orgPwd":"******"})",
            R"(转发:{"data":"{\"userpw\":\"******\",\"orgPwd\":\"******\"}"})"));
    EXPECT_THAT(testing::log_lines(log_file("医保生育(新)接口日志")),
                ElementsAre(R"(上传请求:{"usr":"basy","pwd":"******","funid":"F1"})",
                            "连接共享目录:CDRG_ServicePassWord=******"));
}

}  // namespace
}  // namespace medtide
