/*
 * Calls MPS_Call of mps_client.dll for one transaction. The request is logged, converted to GBK
 * and passed with an output area of our own. call_entry loads the library, finds the entry and
 * runs the call, and reports a load failure or an exception through kTexts. The area is read back
 * as trimmed UTF-8 and logged with the status.
 */
#include "medtide/adapters/mps/mps_client.h"

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "medtide.h"
#include "medtide/adapters/output_area.h"
#include "medtide/adapters/vendor_call_log.h"
#include "medtide/adapters/vendor_library.h"

namespace medtide::adapters::mps {
namespace {

using MpsCallFn = int32_t(MED_CALL*)(const char* request, char* reply);

constexpr std::size_t kReplyAreaSize = 20481;
constexpr CallTexts kTexts = {
    "多点结算通用交易接口异常:在应用程序目录下未找到:", "多点结算通用交易接口异常:系统无法加载:",
    "多点结算通用交易异常:执行"};

}  // namespace

int32_t Exe_MPS_Call(std::string_view ARequest, std::string& AReply, std::string& AMessage) {
    AReply.clear();
    AMessage.clear();
    log_vendor_line("交易请求报文:" + std::string(ARequest));
    auto fail = [&](std::string message) {
        AMessage = std::move(message);
        log_vendor_line("交易返回状态:[-1] 错误信息:" + AMessage);
        return -1;
    };
    // The area holds at most 20 480 bytes of reply plus the terminating zero.
    OutputArea reply(kReplyAreaSize);
    const std::string request = text::utf8_to_gbk(ARequest);
    int32_t status = -1;
    std::string message;
    if (!call_entry<MpsCallFn>(
            "mps_client.dll", library_folder(), "MPS_Call", kTexts, log_vendor_line, message,
            [&](MpsCallFn call) { status = call(request.c_str(), reply.data()); })) {
        // AReply stays empty, since it was cleared at the start.
        return fail(std::move(message));
    }
    AReply = text::Trim(reply.text());
    log_vendor_line("交易返回状态:[" + std::to_string(status) + "] 返回报文:" + AReply);
    return status;
}

}  // namespace medtide::adapters::mps
