/*
 * Wraps the three vendor library entry points, setting server addresses, reading a card and
 * running a transaction, each loaded by name through call_entry from the folder configured in the
 * context. Requests are converted to GBK, and replies are read from fixed output areas and
 * trimmed. A process-wide atomic flag marks a running asynchronous card reading: claim_for_reading
 * sets it, release_after_reading clears it, and while it is set every entry point answers
 * kReadingInProgress, except a card reading made by the worker itself.
 */
#include "medtide/adapters/sic/sic_client.h"

#include <atomic>
#include <string>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "medtide.h"
#include "medtide/adapters/output_area.h"
#include "medtide/adapters/vendor_call_log.h"
#include "medtide/adapters/vendor_library.h"
#include "medtide/context/insurance_context.h"

namespace medtide::adapters::sic {
namespace {

using SetServerAddrFn = int32_t(MED_CALL*)(const char* address, const char* port, char* warning,
                                           char* error);
using ReadCardFn = int32_t(MED_CALL*)(const char* parameters, char* reply);
using SicTransFn = const char*(MED_CALL*)(const char* request, char* reply);

constexpr std::string_view kLibrary = "SicClient.dll";
// Server-address answers are cut to this many bytes.
constexpr std::size_t kMessageWidth = 200;
// A status text longer than this is not a status.
constexpr std::size_t kStatusTextLimit = 255;

// Atomic because the flag is cleared on the worker's thread while other threads read it.
std::atomic<bool> reading_holds_library{false};

// The texts of one server-address call when the library cannot be reached.
struct ServerTexts {
    const char* entry;
    const char* not_found;
    const char* not_loadable;
    const char* failed;
};
constexpr ServerTexts kMainServer = {
    "sic_SetServerAddr", "多点结算设置主服务异常:在应用程序目录下未找到:",
    "多点结算设置主服务异常:系统无法加载:", "多点结算设置主服务异常:执行"};
constexpr ServerTexts kBackupServer = {
    "sic_SetServerAddrPre", "多点结算设置备用服务异常:在应用程序目录下未找到:",
    "多点结算设置服务异常:系统无法加载:", "多点结算设置服务异常:执行"};

constexpr CallTexts kReadTexts = {"多点结算读卡异常:在应用程序目录下未找到:",
                                  "多点结算读卡异常:系统无法加载:", "多点结算读卡异常:执行"};
constexpr CallTexts kTransTexts = {"调用易慧DLL异常:在应用程序目录下未找到:",
                                   "调用易慧DLL异常:系统无法加载:", "调用易慧DLL异常:执行"};

// On failure both messages carry the same text and the status is -1.
ServerAddressAnswer failed_answer(std::string message) {
    ServerAddressAnswer answer;
    answer.status = -1;
    answer.short_message = message;
    answer.long_message = std::move(message);
    return answer;
}

ServerAddressAnswer server_address(const ServerTexts& texts, std::string_view address,
                                   std::string_view port) {
    // Checked before the library is loaded, so a running reading is never joined by a second call
    // into the library.
    if (sic_reading_in_progress()) return failed_answer(std::string(kReadingInProgress));
    OutputArea warning(kServerTextAreaSize), error(kServerTextAreaSize);
    const std::string address_gbk = text::utf8_to_gbk(address);
    const std::string port_gbk = text::utf8_to_gbk(port);
    int32_t status = -1;
    std::string message;
    const bool called = call_entry<SetServerAddrFn>(
        kLibrary, sic_folder(), texts.entry, {texts.not_found, texts.not_loadable, texts.failed},
        log_vendor_line, message, [&](SetServerAddrFn set_address) {
            status =
                set_address(address_gbk.c_str(), port_gbk.c_str(), warning.data(), error.data());
        });
    if (!called) return failed_answer(std::move(message));
    ServerAddressAnswer answer;
    answer.status = status;
    // The short message is the trimmed error text alone; the long one joins warning and error, and
    // both are cut to 200 bytes.
    answer.short_message = text::gbk_cut(text::Trim(error.text()), kMessageWidth);
    answer.long_message =
        text::gbk_cut("警告信息:" + warning.text() + " 错误信息:" + error.text(), kMessageWidth);
    return answer;
}

}  // namespace

std::string sic_folder() {
    return library_folder(TJkxx.DllPathName);
}

bool sic_reading_in_progress() {
    return reading_holds_library.load();
}

bool claim_for_reading() {
    bool expected = false;
    // Compare-exchange lets only one of two racing claims succeed; a flag already set makes it
    // return false and leaves the flag unchanged.
    return reading_holds_library.compare_exchange_strong(expected, true);
}

void release_after_reading() {
    // Cleared unconditionally, so it must be called only by the reading that claimed it.
    reading_holds_library.store(false);
}

ServerAddressAnswer Exe_sic_SetServerAddr() {
    // The settlement address is not the library's; it is logged beside the
    // server so that one line shows every address the call depends on.
    log_vendor_line("设置主服务:[" + TJkxx.Server_main + ":" + TJkxx.Port_main + "] 结算地址:[" +
                    TJkxx.chargeaddress + "]");
    ServerAddressAnswer answer = server_address(kMainServer, TJkxx.Server_main, TJkxx.Port_main);
    log_vendor_line("设置主服务返回状态:[" + std::to_string(answer.status) + "] " +
                    answer.long_message);
    return answer;
}

ServerAddressAnswer Exe_sic_SetServerAddrPre() {
    log_vendor_line("设置备用服务:[" + TJkxx.Server_back + ":" + TJkxx.Port_back + "]");
    ServerAddressAnswer answer = server_address(kBackupServer, TJkxx.Server_back, TJkxx.Port_back);
    log_vendor_line("设置备用服务返回状态:[" + std::to_string(answer.status) + "] " +
                    answer.long_message);
    return answer;
}

int32_t Exe_ykt_readcard_dev_info(const CardReadCall& call, std::string& AReply,
                                  std::string& AMessage) {
    AReply.clear();
    AMessage.clear();
    // Mode "1" labels the log lines as an asynchronous reading, any other mode as a normal one.
    const std::string title = call.mode == "1" ? "异步读卡" : "正常读卡";
    // The log callback is optional; without one the reading logs nothing.
    auto log = [&call](const std::string& line) {
        if (call.log) call.log(line);
    };
    log(title + ".请求参数:" + call.request);
    auto fail = [&](std::string message) {
        AMessage = std::move(message);
        log(title + ".返回状态:[-1] 错误信息:" + AMessage);
        return -1;
    };
    // The worker itself holds the flag while it reads, so its own call is let through with
    // by_worker.
    if (!call.by_worker && sic_reading_in_progress()) return fail(std::string(kReadingInProgress));

    OutputArea reply(kReplyAreaSize);
    const std::string request = text::utf8_to_gbk(call.request);
    int32_t status = -1;
    std::string message;
    if (!call_entry<ReadCardFn>(
            kLibrary, call.folder, "ykt_readcard_dev_info", kReadTexts, call.log, message,
            [&](ReadCardFn read_card) { status = read_card(request.c_str(), reply.data()); })) {
        return fail(std::move(message));
    }
    AReply = text::Trim(reply.text());
    log(title + ".返回状态:[" + std::to_string(status) + "] 返回报文:" + AReply);
    return status;
}

std::string Exe_sicTrans(std::string_view ARequest, std::string& AReply, std::string& AMessage) {
    AReply.clear();
    AMessage.clear();
    log_vendor_line("交易请求报文:" + std::string(ARequest));
    auto fail = [&](std::string message) {
        AMessage = std::move(message);
        log_vendor_line("交易返回状态:[-1] 错误信息:" + AMessage);
        return std::string("-1");
    };
    // A transaction is refused while an asynchronous reading holds the library, returning status
    // -1 with the in-progress text.
    if (sic_reading_in_progress()) return fail(std::string(kReadingInProgress));

    OutputArea reply(kReplyAreaSize);
    const std::string request = text::utf8_to_gbk(ARequest);
    std::string status;
    std::string message;
    if (!call_entry<SicTransFn>(kLibrary, sic_folder(), "sicTrans", kTransTexts, log_vendor_line,
                                message, [&](SicTransFn trans) {
                                    // The status text lives in the library:
                                    // copied before it goes.
                                    status = text::Trim(copy_library_text(
                                        trans(request.c_str(), reply.data()), kStatusTextLimit));
                                })) {
        // When the entry cannot be loaded or run, the status is "-1" and the message tells why.
        return fail(std::move(message));
    }
    AReply = text::Trim(reply.text());
    log_vendor_line("交易返回状态:[" + status + "] 返回报文:" + AReply);
    return status;
}

}  // namespace medtide::adapters::sic
