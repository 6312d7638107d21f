#include "paxtide/channels/payclient/payclient_library.h"

#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide.h"
#include "paxtide/channels/vendor_library.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/payment_log.h"
#include "platform/file_system.h"
#include "platform/host_folder.h"
#include "platform/library.h"
#include "ui/prompts.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace paxtide {
namespace {

using PayTrans = int32_t(PAX_CALL*)(const char* request, char* reply);

// The client's configuration lives in the loaded library: after a set-up it
// must stay loaded for the rest of the process, or the next business call
// would find a client that was never set up. The holders are never
// destroyed: releasing a library while this one is being unloaded is not
// safe (and on Windows not allowed), and the process end releases it anyway.
//
// A host may unload this library before the process ends, taking the static
// pointer to a holder with it; a leak checker is told that the holder (and the
// client it keeps) are meant to live on.
std::unique_ptr<platform::Library>* new_process_holder() {
    auto* holder = new std::unique_ptr<platform::Library>();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(holder);
#endif
    return holder;
}
std::unique_ptr<platform::Library>& kept_setup_client() {
    static auto* client = new_process_holder();
    return *client;
}
std::unique_ptr<platform::Library>& kept_service_client() {
    static auto* client = new_process_holder();
    return *client;
}

std::string no_entry_text(const std::string& file) {
    return "找不到指定的程序: " + file + " 没有入口点payTrans";
}

// What a client in the host program's folder that cannot be called is
// reported as.
channels::VendorLibraryTexts host_folder_texts(const std::string& file, bool tell_operator) {
    return {"未找到" + file + "请拷贝该文件到应用程序目录下！",
            "不能加载" + file + "请拷贝该文件到应用程序目录下！", no_entry_text(file),
            tell_operator};
}

// Calls the client with a cleared output area, so that a client that writes
// nothing can never hand back the previous call's reply. Returns the client's
// result, or nothing when it threw.
std::optional<int32_t> call_client(PayTrans entry, std::string_view request_utf8) {
    const std::string request = text::utf8_to_gbk(request_utf8);
    std::memset(Tpoutdata.data, 0, sizeof Tpoutdata.data);
    commit_before_wait();
    try {
        return entry(request.c_str(), Tpoutdata.data);
    } catch (...) {
        return std::nullopt;
    }
}

// The reply as the client left it: up to the first zero, or the whole area
// when the client filled it without one; never beyond the area.
std::string read_reply() {
    const char* data = Tpoutdata.data;
    const void* zero = std::memchr(data, 0, sizeof Tpoutdata.data);
    const std::size_t length = zero != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(zero) - data)
                                   : sizeof Tpoutdata.data;
    return text::Trim(text::gbk_to_utf8(std::string_view(data, length)));
}


// The folder of the client for the callers that honour Pay_Dll_Path: the
// host folder, or the sub-folder the setting names (either separator, with
// or without separators around it).
std::string client_folder() {
    std::string sub = text::Trim(TJyxx.Pay_Dll_Path);
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    while (!sub.empty() && separator(sub.front())) sub.erase(0, 1);
    while (!sub.empty() && separator(sub.back())) sub.pop_back();
    if (sub.empty()) return platform::host_folder();
    return platform::host_path(sub) + "/";
}

int32_t exchange_reporting(std::string_view AIndata, text::Counted& AReCode, text::Counted& AErrmsg,
                           std::string& AOutdata, bool keep_loaded, bool* reached) {
    if (reached != nullptr) *reached = false;
    TJyxx.pindata = AIndata;
    const std::string file = payclient_file_name();
    const std::string folder = client_folder();
    auto fail = [&](const std::string& message) {
        AReCode = "9999";
        AErrmsg = message;
        AOutdata = message;
        return -1;
    };
    void* symbol = nullptr;
    std::string why;
    std::unique_ptr<platform::Library> library = channels::load_vendor_library(
        folder + file, "payTrans",
        {"路径:" + folder + "未找到" + file + "请拷贝该文件到应用程序目录下！",
         "路径:" + folder + "不能加载" + file + "！", "路径:" + folder + no_entry_text(file),
         false},
        symbol, why);
    if (library == nullptr) return fail(why);
    if (reached != nullptr) *reached = true;
    const std::optional<int32_t> result = call_client(reinterpret_cast<PayTrans>(symbol), AIndata);
    if (keep_loaded) kept_service_client() = std::move(library);
    if (!result) return fail("调用" + file + "异常！");
    AOutdata = read_reply();
    AErrmsg = AOutdata;
    return *result;
}

}  // namespace

std::string payclient_file_name() {
    return platform::library_file_name("payclient.dll");
}

int32_t Exe_payTrans(std::string_view Apindata, text::Counted& AErrmsg, double AJKLXBH) {
    TJyxx.pindata = Apindata;
    // A call that cannot reach the client leaves an empty reply, not the
    // previous exchange's.
    TJyxx.outParams.clear();
    const std::string file = payclient_file_name();
    const std::string path = platform::host_path(file);
    // A client that cannot be called fails the exchange like a missing one:
    // the operator is told, and the reason is the exchange's message.
    void* symbol = nullptr;
    std::string why;
    std::unique_ptr<platform::Library> library =
        channels::load_vendor_library(path, "payTrans", host_folder_texts(file, true), symbol, why);
    if (library == nullptr) {
        AErrmsg = why;
        return -1;
    }
    const std::optional<int32_t> result = call_client(reinterpret_cast<PayTrans>(symbol), Apindata);
    TJyxx.outParams = read_reply();
    AErrmsg = result ? TJyxx.outParams : "调用" + file + "异常！";
    if (AJKLXBH == 0) kept_setup_client() = std::move(library);
    return result.value_or(-1);
}

struct PayclientSession::Loaded {
    std::unique_ptr<platform::Library> library;
    PayTrans entry = nullptr;
};

PayclientSession::PayclientSession() {
    const std::string file = payclient_file_name();
    const std::string path = platform::host_path(file);
    // A missing client is the caller's to report, in its own words.
    if (!platform::is_regular_file(path)) return;
    const channels::VendorLibraryTexts texts = host_folder_texts(file, false);
    void* symbol = nullptr;
    std::unique_ptr<platform::Library> library =
        channels::load_vendor_library(path, "payTrans", texts, symbol, why_);
    if (library == nullptr) {
        state_ = why_ == texts.no_entry     ? State::no_entry
                 : why_ == texts.unloadable ? State::unloadable
                                            : State::missing;
        return;
    }
    loaded_ = std::make_unique<Loaded>(
        Loaded{std::move(library), reinterpret_cast<PayTrans>(symbol)});
    state_ = State::ready;
}

PayclientSession::~PayclientSession() = default;

std::optional<int32_t> PayclientSession::trans(std::string_view request, std::string& reply) {
    reply.clear();
    if (!loaded_) return std::nullopt;
    const std::optional<int32_t> result = call_client(loaded_->entry, request);
    if (result) reply = read_reply();
    return result;
}

int32_t Exe_YH_PAY_Service(std::string_view AIndata, text::Counted& AReCode, text::Counted& AErrmsg,
                           std::string& AOutdata) {
    return exchange_reporting(AIndata, AReCode, AErrmsg, AOutdata, true, nullptr);
}

int32_t Exe_YH_PAY_Trading(std::string_view AIndata, text::Counted& AReCode, text::Counted& AErrmsg,
                           std::string& AOutdata) {
    return exchange_reporting(AIndata, AReCode, AErrmsg, AOutdata, false, nullptr);
}

int32_t yh_trading_exchange(std::string_view AIndata, text::Counted& AReCode,
                            text::Counted& AErrmsg, std::string& AOutdata, bool& reached) {
    return exchange_reporting(AIndata, AReCode, AErrmsg, AOutdata, false, &reached);
}

}  // namespace paxtide
