// The callers of the platform client that report failures in their outputs:
// where they look for the library (the Pay_Dll_Path sub-folder), what they
// answer when it is missing, broken or throws, and which keep it loaded.
#include "paxtide/channels/payclient/payclient_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_vendor.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide::testing {
namespace {

namespace fs = std::filesystem;

class PayclientLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder per test: a client kept loaded by one test must not stand
        // in for the next test's file of the same name.
        host_ = fs::temp_directory_path() /
                ("paxtide-payclient-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(host_);
        fs::create_directories(host_ / "payclient");
        setenv("PAXTIDE_HOST_DIR", host_.c_str(), 1);
        TJyxx = PJYXX00{};
        TJyxx.Pay_Dll_Path = "\\payclient\\";
    }
    void TearDown() override {
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(host_);
    }

    fs::path client_path() const { return host_ / "payclient" / "libpayclient.so"; }
    void install(const std::string& built) {
        fs::copy_file(std::string(FAKE_VENDOR_DIR) + "/" + built, client_path(),
                      fs::copy_options::overwrite_existing);
    }
    static bool loaded(const fs::path& library) {
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) return false;
        dlclose(handle);
        return true;
    }

    fs::path host_;
};

TEST_F(PayclientLibrary, TradingAsksTheClientInTheSubFolder) {
    install("libpayclient.so");
    fake::FakeVendor client(client_path().string());
    client.reply("payTrans", R"({"respCode":"000000"})", 21);
    text::Counted code("unchanged"), message;
    std::string reply;
    EXPECT_EQ(Exe_YH_PAY_Trading("{\"a\":\"1\"}", code, message, reply), 21);
    EXPECT_EQ(reply, R"({"respCode":"000000"})");
    EXPECT_EQ(message.str(), reply);
    EXPECT_EQ(code.str(), "unchanged");
    EXPECT_EQ(client.request("payTrans"), "{\"a\":\"1\"}");
}

TEST_F(PayclientLibrary, FailuresAreAnsweredInTheOutputs) {
    const std::string folder = host_.string() + "/payclient/";
    std::unique_ptr<fake::FakeVendor> vendor;
    struct Case {
        const char* name;
        std::function<void()> place;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"missing", [] {},
         "路径:" + folder + "未找到libpayclient.so请拷贝该文件到应用程序目录下！"},
        {"not a library", [&] { std::ofstream(client_path()) << "not a library"; },
         "路径:" + folder + "不能加载libpayclient.so！"},
        {"client throws",
         [&] {
             install("libpayclient.so");
             vendor = std::make_unique<fake::FakeVendor>(client_path().string());
             vendor->otherwise("payTrans", "!throw");
         },
         "调用libpayclient.so异常！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        for (auto* call : {&Exe_YH_PAY_Trading, &Exe_YH_PAY_Service}) {
            text::Counted code, message;
            std::string reply;
            EXPECT_EQ(call("{}", code, message, reply), -1);
            EXPECT_EQ(code.str(), "9999");
            EXPECT_EQ(message.str(), c.answer);
            EXPECT_EQ(reply, c.answer);
        }
        vendor.reset();
        fs::remove(client_path());
    }
}

// A client that cannot be used fails its exchange like a missing one, with
// the reason in the message instead of an error that ends the call.
TEST_F(PayclientLibrary, ClientWithoutEntryPointOrUnloadableFailsWithItsReason) {
    install("libpayclient_noentry.so");
    fs::copy_file(client_path(), host_ / "libpayclient.so");
    text::Counted code, message;
    std::string reply;
    EXPECT_EQ(Exe_YH_PAY_Trading("{}", code, message, reply), -1);
    EXPECT_EQ(code.str(), "9999");
    EXPECT_EQ(message.str(), "路径:" + host_.string() +
                                 "/payclient/找不到指定的程序: libpayclient.so 没有入口点payTrans");
    EXPECT_EQ(Exe_payTrans("{}", message, 3), -1);
    EXPECT_EQ(message.str(), "找不到指定的程序: libpayclient.so 没有入口点payTrans");

    std::ofstream(host_ / "libpayclient.so", std::ios::trunc) << "not a library";
    EXPECT_EQ(Exe_payTrans("{}", message, 3), -1);
    EXPECT_EQ(message.str(), "不能加载libpayclient.so请拷贝该文件到应用程序目录下！");
    fs::remove(host_ / "libpayclient.so");
    EXPECT_EQ(Exe_payTrans("{}", message, 3), -1);
    EXPECT_EQ(message.str(), "未找到libpayclient.so请拷贝该文件到应用程序目录下！");
}

// The trading call releases the client; the service call keeps it, as the
// set-up exchange does.
TEST_F(PayclientLibrary, ServiceKeepsTheClientTradingReleasesIt) {
    install("libpayclient.so");
    text::Counted code, message;
    std::string reply;
    Exe_YH_PAY_Trading("{}", code, message, reply);
    EXPECT_FALSE(loaded(client_path()));
    Exe_YH_PAY_Service("{}", code, message, reply);
    EXPECT_TRUE(loaded(client_path()));
}

}  // namespace
}  // namespace paxtide::testing
