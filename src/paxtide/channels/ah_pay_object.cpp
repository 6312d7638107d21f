/*
 * Implements what AHLEAN and AHUNION share on top of TVendorPayObject: the initialisation path
 * copied from TJyxx.serveraddr at construction, the simulated replies, the hospital-side refund
 * that comes before the vendor's, and the failure text. Subclasses supply channel_code, which
 * names the inpatient refund hold.
 */
#include "paxtide/channels/ah_pay_object.h"

#include "paxtide/channels/refund_steps.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide::channels {
namespace {

// Builds a framed pipe sample from a status code, a call text and an outcome; only those three
// parts vary between the samples.
std::string pipe_reply(std::string_view code, std::string_view call, std::string_view outcome) {
    return "#*|" + std::string(code) + "|" + std::string(call) + "|WX|20180101010001|500|" +
           "201801123456|" + std::string(outcome) + "|*#";
}

}  // namespace

TAhPayObject::TAhPayObject(db::Query& AQuery00, std::string_view ADDLSH0, db::Query& AQuery02,
                           db::Query& AQuery01)
    : TVendorPayObject(AQuery00, ADDLSH0, AQuery02, AQuery01), FStartInit_Path(TJyxx.serveraddr) {}

void TAhPayObject::get_AnalogData(int Status, std::string& result) {
    switch (Status) {
        // A simulated success must read as one: the success sample serves
        // both.
        case kStatusWaiting:
        case kStatusSucceeded:
            result = pipe_reply("0000", "调用成功", "退款成功");
            break;
        case kStatusFailed:
            result = pipe_reply("0000", "调用失败", "失败");
            break;
        case kStatusCallFailed:
            result = pipe_reply("0001", "调用失败", "失败");
            break;
        // Any other status yields an empty reply.
        default:
            result.clear();
    }
}

bool TAhPayObject::prepare_refund(text::Counted& PReCode, text::Counted& PERRMSG) {
    // An outpatient refund needs a nonzero result from the in-hospital-first procedure. Zero stops
    // the refund with the returned error text, and on this path PReCode is left untouched.
    if (is_outpatient()) {
        TJyxx.YNTKMS_Result = Exe_SP_SF_PAY_YNVMTK(host_object(), TJyxx.YNTKMS_Errmsg);
        if (TJyxx.YNTKMS_Result == 0) {
            PERRMSG = "支付院内优先退款异常:返回码:" + TJyxx.YNTKMS_Errmsg.str();
            return false;
        }
        return true;
    }
    return hold_inpatient_refund(*FQuery01, *FQuery02, channel_code(), FDDLSH0,
                                 "支付院内优先退款返回值(0:失败 1:成功 2:不执行):", PReCode,
                                 PERRMSG);
}

void TAhPayObject::refund_failed(text::Counted& PERRMSG) {
    PERRMSG = TJyxx.LogTem + "失败，院内已退款，请联系支付平台！";
}

std::string TAhPayObject::missing_library_message(const std::string& file) {
    return "未找到\"" + file + "请拷贝该文件到应用程序目录下！";
}

}  // namespace paxtide::channels
