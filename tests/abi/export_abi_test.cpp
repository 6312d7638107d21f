// The payment library as a host sees it: loaded by file name, called through
// its C entry points with counted texts and caller-owned output buffers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "db/query.h"
#include "export_table.h"
#include "paxtide.h"
#include "reference_his.h"

namespace {

class PaxtideLibrary {
public:
    PaxtideLibrary() : handle_(dlopen(PAXTIDE_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~PaxtideLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    void* symbol(const char* name) const { return dlsym(handle_, name); }
    template <class F>
    F function(const char* name) const {
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void* handle_;
};

// Initial outputs of each export, in argument order.
const std::map<std::string, std::vector<std::string>> kPresets = {
    {"His_QroPay_Service", {"999999", ""}},
    {"His_QroPay_Service_ZY", {"999999", ""}},
    {"His_QroPayPublic_MZ", {"", "999999", ""}},
    {"His_QroPayPublic_ZY", {"", "999999", ""}},
    {"His_YN_PayPublic_MZ", {"", "fail", ""}},
    {"His_YN_PayPublic_ZY", {"", "fail", ""}},
    {"His_Tessel_Public", {"", "99", ""}},
    {"His_Tessel_JYMXDZ", {"", "99", ""}},
    {"His_DLL_PayPublic", {"", "fail", ""}},
    {"His_DLL_PayPublic_JYCX", {"", "", ""}},
    {"His_DLL_OtherPublic", {"", "false", ""}},
    {"His_Three_PayPublic", {"", "failure", ""}},
    {"His_ALL_Factory_Pay", {"", "fail", ""}},
};

class ExportAbi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lib_.loaded()) << dlerror();
        ASSERT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK);
        refhis::install(db_);
    }
    void TearDown() override { hisdb_close(db_); }

    hisdesk::CallOutput call(const std::string& name, hisdb* db, int32_t capacity,
                             std::map<std::string, std::string> values = {}) {
        const hisdesk::ExportInfo* info = hisdesk::find_export(name);
        EXPECT_NE(info, nullptr);
        hisdesk::CallInput input;
        input.database = db;
        input.capacity = capacity;
        input.values = std::move(values);
        return info->invoke(lib_.symbol(name.c_str()), *info, input);
    }

    static std::vector<std::string> texts(const hisdesk::CallOutput& out) {
        std::vector<std::string> v;
        for (const auto& [name, value] : out.outputs) v.push_back(value);
        return v;
    }

    PaxtideLibrary lib_;
    hisdb* db_ = nullptr;
};

constexpr const char* kNoDatabase = "数据库句柄无效：主程序未传入可用的数据库连接";

// A call without a usable database stops right after the presets, so the
// caller sees the presets, whatever the export's flow would have made of the
// call, with the reason in the message output (the last one). (The three-pay
// export answers that failure with its own fixed texts: see
// NullOrForeignDatabaseHandleFailsCleanly.)
TEST_F(ExportAbi, EveryExportIsFoundAndPresetsItsOutputs) {
    for (const hisdesk::ExportInfo& info : hisdesk::exports()) {
        SCOPED_TRACE(info.name);
        ASSERT_NE(lib_.symbol(info.name), nullptr);
        if (std::string(info.name) == "His_Three_PayPublic") continue;
        const auto out = call(info.name, nullptr, 255, {{"PXTDM00", "9.0"}, {"PMZZYBZ", "0"}});
        std::vector<std::string> expected = kPresets.at(info.name);
        expected.back() = kNoDatabase;
        EXPECT_EQ(texts(out), expected);
    }
}

TEST_F(ExportAbi, OutputsAreCutToTheCallersCapacity) {
    EXPECT_EQ(texts(call("His_QroPay_Service", db_, 2)), (std::vector<std::string>{"99", ""}));
    // An order without an amount is refused; the reason is cut to one
    // character (two GBK bytes).
    EXPECT_EQ(texts(call("His_DLL_PayPublic", db_, 2)),
              (std::vector<std::string>{"", "fa", "缴"}));
    EXPECT_EQ(texts(call("His_Three_PayPublic", db_, 0)), (std::vector<std::string>{"", "", ""}));
}

// The library must not write past the capacity the caller gave, whatever it
// is, nor touch a buffer it was given as null.
TEST_F(ExportAbi, NeverWritesPastTheCapacity) {
    using Fn = decltype(&His_QroPay_Service);
    auto fn = lib_.function<Fn>("His_QroPay_Service");
    const unsigned char xtdm[] = {3, '9', '.', '0'};
    const unsigned char name[] = {0};
    for (int32_t capacity : {0, 1, 2, 5, -1, -255}) {
        SCOPED_TRACE(capacity);
        std::array<unsigned char, 16> code;
        std::array<unsigned char, 16> msg;
        code.fill(0xCC);
        msg.fill(0xCC);
        fn(0, db_, xtdm, 3, 1001, name, 12, code.data(), capacity, msg.data(), capacity);
        const std::size_t written = std::min<std::size_t>(capacity > 0 ? capacity : 0, 6);
        EXPECT_EQ(code[0], written);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(code.data() + 1), written),
                  std::string("999999").substr(0, written));
        for (std::size_t i = written + 1; i < code.size(); ++i) ASSERT_EQ(code[i], 0xCC) << i;
        EXPECT_EQ(msg[0], 0);
        for (std::size_t i = 1; i < msg.size(); ++i) ASSERT_EQ(msg[i], 0xCC) << i;
    }
    EXPECT_EQ(fn(0, db_, xtdm, 3, 1001, name, 12, nullptr, 255, nullptr, 255), -1);
}

TEST_F(ExportAbi, NullOrForeignDatabaseHandleFailsCleanly) {
    int garbage = 42;
    hisdb* closed = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &closed), HISDB_OK);
    hisdb_close(closed);
    for (hisdb* bad : {static_cast<hisdb*>(nullptr), reinterpret_cast<hisdb*>(&garbage), closed}) {
        const auto pay = call("His_DLL_PayPublic", bad, 255);
        EXPECT_EQ(pay.result, -1);
        EXPECT_EQ(texts(pay), (std::vector<std::string>{"", "fail", kNoDatabase}));
        // The three-pay export answers an internal failure with its fixed texts.
        const auto three = call("His_Three_PayPublic", bad, 255);
        EXPECT_EQ(three.result, 0);
        EXPECT_EQ(texts(three),
                  (std::vector<std::string>{"", "failure", "His内部业务处理异常！"}));
    }
}

// Only the length byte says how long a counted text is: a text of 255 bytes
// in a buffer of exactly 256 is read to its end and not one byte further
// (the sanitizer build checks the "further").
TEST_F(ExportAbi, CountedTextOfFullLengthIsReadExactly) {
    using Fn = decltype(&His_QroPay_Service);
    auto fn = lib_.function<Fn>("His_QroPay_Service");
    auto text = std::make_unique<unsigned char[]>(256);
    text[0] = 255;
    std::memset(text.get() + 1, 'A', 255);
    unsigned char code[8];
    unsigned char msg[8];
    fn(0, db_, text.get(), 3, 1001, text.get(), 12, code, 6, msg, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(code + 1), code[0]), "999999");
}

// A database function that calls back into the library while the library is
// reading its settings: what a host timer firing inside a modal form of the
// library looks like.
struct ReentryProbe {
    std::function<void()> action;
};

int probe_function(hisdb*, hisdb_params* args, void* user) {
    static_cast<ReentryProbe*>(user)->action();
    hisdb_params_set_text(args, "result", HISDB_OUT, "x");
    return HISDB_OK;
}

class ReentryTest : public ExportAbi {
protected:
    void SetUp() override {
        ExportAbi::SetUp();
        ASSERT_EQ(hisdb_register_function(db_, "REENTRY_PROBE", 0, probe_function, &probe_),
                  HISDB_OK);
        // Every settings read now passes through the probe.
        db::exec(db_, "ALTER TABLE BM_TYZD00 RENAME TO BM_TYZD00_DATA");
        db::exec(db_,
                 "CREATE VIEW BM_TYZD00 AS SELECT ZDMC00, BH0000, MC0000, XSXH00 "
                 "FROM BM_TYZD00_DATA WHERE REENTRY_PROBE() IS NOT NULL");
    }
    ReentryProbe probe_;
};

TEST_F(ReentryTest, CallFromInsideARunningCallIsRefused) {
    hisdesk::CallOutput inner;
    bool ran = false;
    probe_.action = [&] {
        if (ran) return;
        ran = true;
        inner = call("His_YN_PayPublic_MZ", db_, 255);
    };
    const auto outer = call("His_DLL_PayPublic", db_, 255);
    ASSERT_TRUE(ran);
    EXPECT_EQ(inner.result, -1);
    // The running call's context is left alone; the refused one says why.
    EXPECT_EQ(texts(inner), (std::vector<std::string>{
                                "", "fail", "支付接口正在处理另一笔业务,本次调用未执行,请稍后重试"}));
    EXPECT_EQ(texts(outer), (std::vector<std::string>{"", "fail", "缴费金额[0]不能为0"}));
}

TEST_F(ReentryTest, CallFromAnotherThreadWhileOneRunsIsRefused) {
    std::atomic<bool> inside{false}, release{false};
    probe_.action = [&] {
        inside = true;
        while (!release) std::this_thread::yield();
    };
    std::thread first([&] { call("His_QroPay_Service", db_, 255); });
    while (!inside) std::this_thread::yield();
    hisdb* other = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &other), HISDB_OK);
    const auto second = call("His_DLL_OtherPublic", other, 255);
    release = true;
    first.join();
    hisdb_close(other);
    EXPECT_EQ(second.result, -1);
    EXPECT_EQ(texts(second), (std::vector<std::string>{
                                 "", "false", "支付接口正在处理另一笔业务,本次调用未执行,请稍后重试"}));
}

}  // namespace
