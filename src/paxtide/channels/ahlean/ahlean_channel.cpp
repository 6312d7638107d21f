/*
 * Drives the AHLEAN vendor through the TVendorPayObject flow. build_request frames the sent rows,
 * and call_vendor loads Quillet.dll, runs His_Lean_Pay once and unloads it. settle reads the
 * status and the returned fields from the pipe reply. pay wraps the inherited flow so that the
 * waiting form sees beginEndFlag change. The refund flag is ignored here, so payments and refunds
 * go through the same entry point.
 */
#include "paxtide/channels/ahlean/ahlean_channel.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/channels/ahlean/ahlean_reply.h"
#include "paxtide/channels/vendor_library.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/hospital/payment_log.h"
#include "platform/host_folder.h"

namespace paxtide::channels {
namespace {

// Only this status counts as success in settle; kPreset stands when the reply is blank or carries
// no status.
constexpr std::string_view kSucceeded = "0000";
constexpr std::string_view kPreset = "0001";

}  // namespace

std::shared_ptr<TAhLeanPay> TAhLeanPay::Create(db::Query& AQuery00, std::string_view ADDLSH0,
                                               db::Query& AQuery02, db::Query& AQuery01) {
    return std::make_shared<TAhLeanPay>(AQuery00, ADDLSH0, AQuery02, AQuery01);
}

const TAhLeanPay::Traits& TAhLeanPay::traits() const {
    static const Traits t{".支付", "交款", "退款", "支付",  {24, 25, 28},
                          "支付",  "充值", "退款", "Refund"};
    return t;
}

bool TAhLeanPay::pay(std::string_view ADDLSH0, text::Counted& PReCode, std::string& PMsgMx0,
                     text::Counted& PERRMSG) {
    // The waiting form closes once the flag reads "2", whichever way pay ends.
    struct Finished {
        ~Finished() { set_beginEndFlag("2"); }
    } finished;
    // finished is declared first, so the flag reaches "2" even if this call or the inherited pay
    // throws.
    set_beginEndFlag("1");
    return TAhPayObject::pay(ADDLSH0, PReCode, PMsgMx0, PERRMSG);
}

std::string TAhLeanPay::build_request() {
    std::string request = "\"#*|";
    // Only rows sent to the vendor (FSLX00 "0") contribute, each value followed by a pipe; values
    // A and B end the request with "A|B|*#".
    for (const FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
        if (row.FSLX00 == "0") request += row.VALUE0 + "|";
    }
    return request + "*#";
}

bool TAhLeanPay::call_vendor(bool /*refund*/, const std::string& request, std::string& reply) {
    const std::string file = platform::library_file_name("Quillet.dll");
    const std::string path = platform::host_path(file);
    bool called = false;
    {
        void* symbol = nullptr;
        LibHandle = load_vendor_library(path, "His_Lean_Pay",
                                        {missing_library_message(file),
                                         "不能加载" + file + "请拷贝该文件到应用程序目录下！",
                                         "StartInit调用失败！"},
                                        symbol, FVendorFailure);
        // load_vendor_library is handed FVendorFailure for the reason of a failed load, and the
        // call is then skipped.
        if (!LibHandle) return false;
        // The library lives for this call only, whatever happens in it.
        struct Unload {
            std::unique_ptr<platform::Library>& library;
            ~Unload() {
                library.reset();
                log_step(".卸载DLL---------------------");
            }
        } unload{LibHandle};
        const auto entry = reinterpret_cast<HisLeanPayEntry>(symbol);
        try {
            const std::string init_path =
                text::utf8_to_gbk(platform::host_folder() + FStartInit_Path);
            const std::string gbk_request = text::utf8_to_gbk(request);
            // The zero-filled area and strnlen keep the reply within kAhReplyArea even if the
            // library writes no terminator. The return code is only logged, so success means the
            // call came back without throwing.
            std::vector<char> area(kAhReplyArea, '\0');
            const int rc = entry(init_path.c_str(), gbk_request.c_str(), area.data(), kAhReplyArea);
            reply =
                text::gbk_to_utf8(std::string_view(area.data(), strnlen(area.data(), area.size())));
            log_line("His_Lean_Pay返回值:" + std::to_string(rc));
            called = true;
        } catch (const std::exception& e) {
            FVendorFailure = "调用失败！" + std::string(e.what());
            host_message_box(FVendorFailure);
        } catch (...) {
            FVendorFailure = "调用失败！未知错误";
            host_message_box(FVendorFailure);
        }
    }
    // called carries the outcome out of the scope, whose end has already unloaded the library.
    return called;
}

bool TAhLeanPay::settle(bool /*refund*/, const std::string& reply, text::Counted& PReCode) {
    std::string status(kPreset);
    if (text::Trim(reply).empty()) {
        FMessage = "支付接口返回报文为空!";
    } else {
        const ahlean::Reply r = ahlean::read_reply(reply);
        status = r.status;
        FMessage = r.message;
        int k = 1;
        // Returned rows take fields 1, 2, 3 and so on in row order, so the first such row receives
        // field 1, the status.
        for (const FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
            if (is_returned(row)) store_returned(row, text::Trim(ahlean::field(reply, k++)));
        }
    }
    Ferrorcode = status;
    PReCode = status;
    if (status == kSucceeded) return true;
    // Any other status, including the preset for a blank reply, marks the order's execution state
    // "2" before reporting failure.
    Exe_Update_ZXZTBZ(*FQuery01, FDDLSH0, TJyxx.MZZYBZ, TJyxx.JFBZ00, "2");
    return false;
}

}  // namespace paxtide::channels
