// Payments through the payment library bound at run time: the real library of
// this build, an echoing stand-in, and the three ways the binding can fail.
#include "medtide/adapters/paxtide/paxtide_binding.h"

#include <dlfcn.h>

#include <fstream>
#include <stdexcept>

#include "insurance_fixture.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;

class PaxtideBinding : public testing::InsuranceHis {
  protected:
    int32_t pay(hisdb* db) {
        return Exe_Three_PayPublic(7, db, "5.0", 1001, "收费员张三", 12,
                                   "<JKLXBH>4</JKLXBH><JFJE00>12.5</JFJE00>", "<备注>充值</备注>");
    }
    static bool loaded(const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) dlclose(handle);
        return handle != nullptr;
    }
};

TEST_F(PaxtideBinding, RealPaymentLibraryAnswersThroughTheContext) {
    testing::HostFolderScope folder(REAL_PAXTIDE_DIR);
    TJkxx.Pay_ReCode = "stale";
    // A text naming no patient or side: the hospital refuses to register it,
    // and the payment library tells its operator in its own dialog.
    scenario_.op().when_shown("TfrmPayMessage").click("bt_Close");
    EXPECT_EQ(pay(db_), 0);
    EXPECT_EQ(TJkxx.PayResult, 0);
    EXPECT_EQ(TJkxx.Pay_ReCode, "failure");
    EXPECT_EQ(TJkxx.Pay_DDLSH0, "");
    EXPECT_THAT(TJkxx.Pay_ErrMsg.str(), ::testing::StartsWith("返回码:[999999] 返回信息:["));
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(PaxtideBinding, ArgumentsCrossAsTheHostPassesThemAndTheLibraryIsUnloaded) {
    testing::HostFolderScope folder(FAKE_PAXTIDE_DIR);
    EXPECT_EQ(pay(db_), 1);
    EXPECT_EQ(TJkxx.PayResult, 1);
    EXPECT_EQ(TJkxx.Pay_DDLSH0, "<JKLXBH>4</JKLXBH><JFJE00>12.5</JFJE00>");
    EXPECT_EQ(TJkxx.Pay_ReCode, "收费员张三|5.0");
    EXPECT_EQ(TJkxx.Pay_ErrMsg, "<备注>充值</备注>|1001|12|255,255,255");
    EXPECT_FALSE(loaded(paxtide_library_path()));

    // A dead connection is passed as it is; the payment library judges it.
    EXPECT_EQ(pay(nullptr), 2);
}

TEST_F(PaxtideBinding, MissingFileIsShownWithTheFileLookedForAndCountsAsNotPaid) {
    EXPECT_EQ(paxtide_library_path(), (host_.path() / "libPaxtide.so").string());
    EXPECT_EQ(pay(db_), 0);
    const auto shown = message_boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "未找到libPaxtide.so请拷贝该文件到应用程序目录下！");
}

TEST_F(PaxtideBinding, FileThatDoesNotLoadRaises) {
    std::ofstream(host_.path() / "libPaxtide.so") << "not a library";
    try {
        pay(db_);
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "不能加载libPaxtide.so请拷贝该文件到应用程序目录下！");
    }
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(PaxtideBinding, LibraryWithoutTheEntryPointRaisesAndIsUnloaded) {
    testing::HostFolderScope folder(NO_ENTRY_PAXTIDE_DIR);
    try {
        pay(db_);
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("His_Three_PayPublic"));
    }
    EXPECT_FALSE(loaded(paxtide_library_path()));
}

}  // namespace
}  // namespace medtide
