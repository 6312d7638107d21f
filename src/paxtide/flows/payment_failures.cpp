/*
 * Writes the host's outputs for two kinds of failure. An amount refused before any order exists
 * gets an empty serial. An error escaping after registration rolls back the open work but keeps
 * the serial, so the cashier can trace the money.
 */
#include "paxtide/flows/payment_failures.h"

#include <string>

#include "common/gbk.h"
#include "common/message_dialog.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/payment_amount.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::flows {

bool amount_accepted(const FlowOutputs& out, std::string_view AFailureCode) {
    const std::string refusal = amount_refusal(TJyxx.JFJE00, TJyxx.JFBZ00, amount_maximum());
    // An empty refusal from amount_refusal means the amount passed, and then the outputs are left
    // untouched.
    if (refusal.empty()) return true;
    // The context serial is cleared along with the output serial, so nothing later reads this call
    // as a registered order.
    TJyxx.DDLSH0.clear();
    TJyxx.respCode = AFailureCode;
    TJyxx.ERRMSG = refusal;
    TJyxx.MsgStr = refusal;
    log_failure("缴费金额校验未通过,未登记订单:" + refusal, TJyxx.Log_Title);
    dialogs::ShowMsgBox("缴费金额错误!", refusal, refusal, false);
    out.DDLSH0.write("");
    out.ReCode.write(AFailureCode);
    out.ERRMSG.write(TJyxx.ERRMSG.str());
    return false;
}

int32_t answer_escaped_after_registration(TFrmPayMain& main, const FlowOutputs& out,
                                          std::string_view AExport, std::string_view AFailureCode,
                                          const std::exception& error) {
    // A COMMIT or a confirmation the database refused, a lookup that broke:
    // its own words are what the cashier needs next to the order serial.
    TJyxx.respCode = AFailureCode;
    TJyxx.ERRMSG = text::gbk_cut(error.what(), 200);
    // The rollback undoes only uncommitted work; the serial already held in TJyxx.DDLSH0 is still
    // logged and returned below.
    ExecuteSQL(main.QryCOMMIT, "Rollback");
    log_failure("◆调用方法(" + std::string(AExport) + ")异常:" + error.what() + " 订单流水号=[" +
                    TJyxx.DDLSH0.str() + "]",
                TJyxx.Log_Title);
    out.DDLSH0.write(TJyxx.DDLSH0.str());
    out.ReCode.write(TJyxx.respCode.str());
    out.ERRMSG.write(TJyxx.ERRMSG.str());
    return -1;
}

}  // namespace paxtide::flows
