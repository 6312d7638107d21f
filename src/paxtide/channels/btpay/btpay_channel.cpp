/*
 * Implements the BTPay channel on TVendorPayObject with XML messages. build_request sets one
 * element per sent xml row, and call_vendor loads the plugin for a single DoAction call. settle
 * turns the read status into success for 1, a failure that marks the order for -1, and for
 * anything else a failure carrying the vendor's code. Refunds run the hospital-side refund first,
 * and a rollback when the vendor fails.
 */
#include "paxtide/channels/btpay/btpay_channel.h"

#include <filesystem>

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/btpay/btpay_reply.h"
#include "paxtide/channels/refund_steps.h"
#include "paxtide/channels/vendor_library.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/hospital/payment_log.h"
#include "platform/host_folder.h"
#include "platform/library.h"

namespace paxtide::channels {
namespace {

constexpr std::string_view kCannotCreate = "无法调用支付系统,请检查是否注册了支付系统dll";
// Shown both for a null reply pointer and for any exception thrown from the plugin.
constexpr std::string_view kCallFailed = "调用支付系统失败,请联系管理员！";

}  // namespace

TBTPay::TBTPay(db::Query& AQuery00, std::string_view ADDLSH0, db::Query& AQuery02,
               db::Query& AQuery01)
    : TVendorPayObject(AQuery00, ADDLSH0, AQuery02, AQuery01) {}

std::shared_ptr<TBTPay> TBTPay::Create(db::Query& AQuery00, std::string_view ADDLSH0,
                                       db::Query& AQuery02, db::Query& AQuery01) {
    return std::make_shared<TBTPay>(AQuery00, ADDLSH0, AQuery02, AQuery01);
}

const TBTPay::Traits& TBTPay::traits() const {
    static const Traits t{".拜特支付", "交款Recharge", "退款Refund", "拜特支付", {24, 25},
                          "支付",      "Recharge",     "退款",       "Refund"};
    return t;
}

std::string TBTPay::build_request() {
    std::string elements;
    for (const FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
        // Only sent rows of type "xml" take part. Each sets the element named by ZDBM00 in the
        // growing text, which is then wrapped in one <xml> root.
        if (row.CSLXMC == "xml" && row.FSLX00 == "0") {
            elements = text::setElementValueFromXML(elements, row.ZDBM00, row.VALUE0);
        }
    }
    return "<xml>" + elements + "</xml>";
}

bool TBTPay::call_vendor(bool refund, const std::string& request, std::string& reply) {
    const std::string file = platform::library_file_name(std::string(kBtpayProgramId) + ".dll");
    const std::string path = platform::host_path(file);
    // Whatever keeps the object from being created, the operator reads the
    // one text; the log keeps the loader's own words.
    const std::string cannot_create(kCannotCreate);
    void* symbol = nullptr;
    const std::unique_ptr<platform::Library> plugin = load_vendor_library(
        path, "DoAction", {cannot_create, cannot_create, cannot_create}, symbol, FVendorFailure);
    // plugin is local, so the library is freed on every return below; the reply is copied into
    // reply while the library is still loaded.
    if (plugin == nullptr) return false;
    const auto entry = reinterpret_cast<DoActionEntry>(symbol);
    try {
        const std::string action = refund ? "Refund" : "Recharge";
        const std::string gbk_request = text::utf8_to_gbk(request);
        // The action name follows the refund flag, while the request text has the same shape in
        // both directions.
        const char* out = entry(action.c_str(), gbk_request.c_str());
        if (out == nullptr) {
            FVendorFailure = kCallFailed;
            host_message_box(kCallFailed);
            return false;
        }
        reply = text::gbk_to_utf8(out);
        return true;
    } catch (...) {
        FVendorFailure = kCallFailed;
        host_message_box(kCallFailed);
        return false;
    }
}

bool TBTPay::settle(bool refund, const std::string& reply, text::Counted& PReCode) {
    int status = 0;
    if (text::Trim(reply).empty()) {
        // A blank reply leaves status at 0, so it falls to the default branch with PReCode
        // "99999".
        Ferrorcode = "99999";
        FMessage = "拜特支付接口返回报文为空!";
    } else {
        const btpay::Reply r = btpay::read_reply(reply, refund);
        Ferrorcode = r.code;
        FMessage = r.message;
        status = r.status;
        for (const FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
            if (!is_returned(row)) continue;
            const std::string value = btpay::reply_element(reply, row.ZDBM00);
            // An empty element is not stored for its row.
            if (!value.empty()) store_returned(row, value);
        }
    }
    FAllStatus = status;
    switch (status) {
        case 1:
            PReCode = "1";
            return true;
        case -1:
            // Only an explicit -1 marks the order's execution state "2"; 0 and other statuses
            // leave it unchanged.
            Exe_Update_ZXZTBZ(*FQuery01, FDDLSH0, TJyxx.MZZYBZ, TJyxx.JFBZ00, "2");
            PReCode = "-1";
            return false;
        default:
            PReCode = Ferrorcode;
            return false;
    }
}

bool TBTPay::prepare_refund(text::Counted& PReCode, text::Counted& PERRMSG) {
    if (is_outpatient()) {
        TJyxx.YNTKMS_Result = Exe_MZ_ZY_PAY_Refund_Mode(host_object(), "1", "BTPay|院内优先退款",
                                                        TJyxx.YNTKMS_Errmsg);
        // A zero result stops the refund, with PReCode set from that zero and the procedure's
        // error text in PERRMSG; any other result lets the vendor refund go ahead.
        if (TJyxx.YNTKMS_Result == 0) {
            PReCode = text::FloatTostr_bd(TJyxx.YNTKMS_Result);
            PERRMSG = "拜特支付院内优先退款异常:返回码:" + TJyxx.YNTKMS_Errmsg.str();
            return false;
        }
        return true;
    }
    return hold_inpatient_refund(*FQuery01, *FQuery02, "BTPay", FDDLSH0,
                                 "拜特支付院内优先退款返回值(0:失败 1:成功 2:不执行):", PReCode,
                                 PERRMSG);
}

void TBTPay::refund_failed(text::Counted& PERRMSG) {
    // The rollback runs first so that its message can join FMessage in the operator's text.
    const std::string message = run_refund_rollback(host_object(), FDDLSH0);
    PERRMSG = TJyxx.LogTem + "失败, 返回信息(Message):[" + FMessage + "|" + message +
              "]，请联系拜特支付平台！";
}

void TBTPay::get_AnalogData(int Status, std::string& result) {
    std::string code;
    std::string message;
    switch (Status) {
        case kStatusSucceeded:
            code = "1", message = "交易成功";
            break;
        case kStatusFailed:
            code = "-1", message = "交易失败";
            break;
        case kStatusCallFailed:
            code = "0", message = "交易失败";
            break;
        default:
            // Waiting and unknown statuses have no sample, so result is emptied.
            result.clear();
            return;
    }
    // Tag names come from btpay::tags, chosen by whether JFBZ00 is other than "0".
    const btpay::Tags& t = btpay::tags(TJyxx.JFBZ00 != "0");
    const std::string c = t.code;
    const std::string n = t.trade_no;
    const std::string m = t.message;
    result = "<xml>  <" + c + ">" + code + "</" + c + ">    <" + n + ">4688772</" + n + ">  <" + m +
             ">" + message + "</" + m + "></xml>";
}

}  // namespace paxtide::channels
