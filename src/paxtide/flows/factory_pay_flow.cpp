// His_ALL_Factory_Pay beyond its configuration: a payment through a vendor
// of the vendor table, confirmed by the cashier first, or the refund of one,
// through the scan-code or bank-terminal vendor flow.
#include <string>

#include "common/number_text.h"
#include "paxtide/context/exchange_log.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/flows/export_flows.h"
#include "paxtide/flows/payment_failures.h"
#include "paxtide/flows/vendor_dispatch.h"
#include "paxtide/flows/vendor_object_flows.h"
#include "paxtide/forms/deposit_confirm_form.h"
#include "paxtide/hospital/refunded_payment.h"

namespace paxtide::flows {
namespace {

constexpr std::string_view kExport = "His_ALL_Factory_Pay";

// An answer that ends the call before any vendor is asked: the outputs say
// why, and so does the day log.
int32_t answer_not_paid(const FlowOutputs& out, std::string_view code, std::string_view message) {
    out.DDLSH0.write("");
    out.ReCode.write(code);
    out.ERRMSG.write(message);
    log_failure("◆调用方法(" + std::string(kExport) + ")返回值:Result=[-1]返回码=[" +
                    std::string(code) + "]错误信息=[" + std::string(message) + "]",
                TJyxx.Log_Title);
    return -1;
}

// The cashier confirms the amount and chooses vendor, detail and code. False
// when he cancelled.
bool confirm_payment(TFrmPayMain& main) {
    forms::TFrm_ShowJKQR form(main.DBHis);
    form.Init_JKQR(text::FloatTostr_bd(TJyxx.JFJE00), TJyxx.MZZYBZ, TJyxx.ZFFS00);
    if (form.ShowModal() != ui::mrOk) return false;
    TJyxx.ZFCJBM = form.FZFCJBM;
    TJyxx.ZFFS00 = form.FZFFS00;
    TJyxx.ZFMXBH = form.FZFMXBH;
    TJyxx.FKTM00 = form.FZFTXM0;
    // The order is logged under the method it is paid with, not the one the
    // host asked for before the cashier chose.
    if (!form.edZFFSMC.text().empty()) TJyxx.ZFFSMC = form.edZFFSMC.text();
    return true;
}

// A WeChat or Alipay refund goes back through the vendor that took the
// payment, whatever the host names.
void take_refunded_vendor(TFrmPayMain& main) {
    std::string vendor = Get_ZFRZ00_ZFQDBM(main.Qrycomm, TJyxx.TKDDH0.str());
    // Orders of the bank-terminal vendor's older channel code.
    if (vendor == "GGPAY") vendor = "AHUNION";
    TJyxx.ZFCJBM = vendor;
}

}  // namespace

int32_t ALL_Factory_Pay(TFrmPayMain& main, const FlowOutputs& out) {
    TJyxx.Log_Title = std::string(kPayLogTitle);
    TJyxx.ZDBH00.clear();
    TJyxx.ZFMXMC.clear();
    TJyxx.NBJYDH.clear();
    if (!amount_accepted(out, kVendorFailureCode)) return -1;

    if (TJyxx.JFBZ00 == "0") {
        if (!confirm_payment(main)) return answer_not_paid(out, "9999", "未选择支付方式！");
    } else if (TJyxx.ZFFS00 == 24 || TJyxx.ZFFS00 == 25) {
        take_refunded_vendor(main);
    }

    TJyxx.ZFQDBM = TJyxx.ZFCJBM.str();
    if (TJyxx.ZFQDBM == "AHLEAN" || TJyxx.ZFFS00 == 28) {
        return after_registration(main, out, kExport, kVendorFailureCode,
                                  [&] { return Exe_AhLeanPay_new(main, TJyxx.JKLXBH, out); });
    }
    if (TJyxx.ZFQDBM == "AHUNION") {
        return after_registration(main, out, kExport, kVendorFailureCode,
                                  [&] { return Exe_AhUnionPay(main, TJyxx.JKLXBH, out); });
    }
    // No flow of this export serves the vendor: nothing was sent anywhere.
    return answer_not_paid(out, kVendorFailureCode,
                           TJyxx.ZFQDBM.empty()
                               ? std::string("未指定支付厂家,未发起支付！")
                               : "支付厂家[" + TJyxx.ZFQDBM + "]不支持此接口,未发起支付！");
}

}  // namespace paxtide::flows
