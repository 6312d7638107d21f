/*
 * Runs one vendor payment or refund. pay resets the per-order state and decides whether this
 * payment method is simulated, then calls Recharge or Refund. Both go through exchange, which
 * builds the request and records it as step "100". The reply comes from a canned success, the
 * vendor call or the simulation form, and is recorded as step "101". The subclass's settle then
 * reads the reply, a claimed success is checked against the order's echoed fields, and the outcome
 * is recorded as step "102".
 */
#include "paxtide/channels/vendor_pay_object.h"

#include <algorithm>

#include "common/text_helpers.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {

bool TVendorPayObject::pay(std::string_view ADDLSH0, text::Counted& PReCode, std::string& PMsgMx0,
                           text::Counted& PERRMSG) {
    // The order number is kept in FDDLSH0; every later log update and row lookup uses it.
    FDDLSH0 = std::string(ADDLSH0);
    PReCode.clear();
    PERRMSG.clear();
    PMsgMx0.clear();
    // The context buffers are cleared so text from an earlier transaction does not reach this
    // order's log.
    TJyxx.InXmlStr.clear();
    TJyxx.BZ0000.clear();
    const Traits& t = traits();
    set_log_context(FDDLSH0, t.tag, t.pay_word, t.refund_word);
    // A ZFFS00 value not in real_methods sets SFMNJH to "Y", and exchange then answers with a
    // canned success instead of calling the vendor.
    const bool real = std::find(t.real_methods.begin(), t.real_methods.end(), TJyxx.ZFFS00) !=
                      t.real_methods.end();
    TJyxx.SFMNJH = real ? "N" : "Y";
    log_begin();
    // JFBZ00 "0" means a payment; any other value is treated as a refund.
    const bool result = TJyxx.JFBZ00 == "0" ? Recharge(PReCode, PMsgMx0, PERRMSG)
                                            : Refund(PReCode, PMsgMx0, PERRMSG);
    log_end();
    return result;
}

bool TVendorPayObject::Recharge(text::Counted& PReCode, std::string& PMsgMx0,
                                text::Counted& PERRMSG) {
    return exchange(false, PReCode, PMsgMx0, PERRMSG);
}

bool TVendorPayObject::Refund(text::Counted& PReCode, std::string& PMsgMx0,
                              text::Counted& PERRMSG) {
    // When the hospital's refund step refuses, no request is built and no step "100" is written.
    if (!prepare_refund(PReCode, PERRMSG)) return false;
    return exchange(true, PReCode, PMsgMx0, PERRMSG);
}

bool TVendorPayObject::exchange(bool refund, text::Counted& PReCode, std::string& PMsgMx0,
                                text::Counted& PERRMSG) {
    const Traits& t = traits();
    log_step(".开始.整理发送报文----------------------");
    const std::string request = build_request();
    log_step(".结束.整理发送报文----------------------");
    // Step "100" stores the request as it will be sent.
    Update_YN_ZFRZ00(*FQuery01, FDDLSH0, "", "", request, "", "", "100");
    log_line(std::string(t.log_name) + "接口发送报文:" + request);

    log_step(".开始.等待交互----------------------");
    std::string reply;
    if (TJyxx.SFMNJH == "Y") {
        log_step(".开始.不是微信支付宝返回成功----------------------");
        // kStatusSucceeded makes the canned reply a success, which settle then reads like a real
        // one.
        get_AnalogData(kStatusSucceeded, reply);
        log_step(".结束.不是微信支付宝返回成功----------------------");
    } else {
        log_step(".开始.发送报文请求----------------------");
        // PAY_Virtual_Open "Y" sends the request to the simulation form, using the pay or refund
        // name and code from the traits.
        if (TJyxx.PAY_Virtual_Open != "Y") {
            // Execution state "3" is set and commit_before_wait runs before the blocking vendor
            // call.
            Exe_Update_ZXZTBZ(*FQuery01, FDDLSH0, TJyxx.MZZYBZ, TJyxx.JFBZ00, "3");
            // Cleared so the message reflects only this call's failure.
            FVendorFailure.clear();
            commit_before_wait();
            if (!call_vendor(refund, request, reply)) {
                // The vendor never had the transaction: the host hears why,
                // and the order's log shows where it stopped.
                PERRMSG = TJyxx.LogTem + (FVendorFailure.empty() ? "调用支付平台失败" : FVendorFailure);
                // Step "102" records the empty code and the failure message; there is no reply to
                // store.
                Update_YN_ZFRZ00(*FQuery01, FDDLSH0, PReCode.str(), PERRMSG.str(), "", "",
                                 TJyxx.BZ0000, "102");
                return false;
            }
        } else if (refund) {
            Exe_Virtual(request, t.refund_name, reply, t.refund_code);
        } else {
            Exe_Virtual(request, t.pay_name, reply, t.pay_code);
        }
        log_step(".结束.发送报文请求----------------------");
    }
    log_step(".结束.等待交互----------------------");

    log_line(std::string(t.log_name) + "接口返回报文:" + reply);
    // Step "101" stores the raw reply before it is interpreted.
    Update_YN_ZFRZ00(*FQuery01, FDDLSH0, "", "", "", reply, "", "101");
    PMsgMx0 = reply;

    // Cleared so only values that settle stores from this reply through store_returned are
    // checked.
    FAnswered.clear();
    bool result = settle(refund, reply, PReCode);
    // A success must answer this order: what it sent and expects back comes
    // back unchanged. Otherwise nothing is known of the outcome, and nothing
    // is undone either.
    bool unresolved = false;
    if (result) {
        const std::vector<AnsweredField> fields =
            echoed_fields(order_rows(*FQuery00, FDDLSH0), [&](const std::string& key) {
                // A field the reply did not return is looked up as an empty string.
                const auto found = FAnswered.find(key);
                return found == FAnswered.end() ? std::string() : found->second;
            });
        text::Counted reason;
        if (!accept_paid_answer(*FQuery01, FDDLSH0, fields, PReCode, reason)) {
            result = false;
            unresolved = true;
            FMessage = reason.str();
        }
    }
    log_line("接口返回明细:返回码:[" + PReCode.str() + "]" + " 返回信息(Message):[" + FMessage +
             "]");
    // The hospital's undo runs only for a refund whose failure came from settle, not for one left
    // unresolved by the field check.
    if (refund && !result && !unresolved) refund_failed(PERRMSG);
    // A refund's failure message says more than the vendor's text.
    if (!refund || PERRMSG.empty()) PERRMSG = TJyxx.LogTem + FMessage;
    // BZ0000 grows with each exchange, for example "...->接口交互:00" with the trimmed code.
    TJyxx.BZ0000 = TJyxx.BZ0000 + "->" + "接口交互:" + text::Trim(PReCode.str());
    // Step "102" stores the final code, message, reply, InXmlStr and the accumulated BZ0000.
    Update_YN_ZFRZ00(*FQuery01, FDDLSH0, PReCode.str(), PERRMSG.str(), reply, TJyxx.InXmlStr,
                     TJyxx.BZ0000, "102");
    return result;
}

void TVendorPayObject::store_returned(const FieldRow& row, const std::string& value) {
    // Keyed by ZDBM00, so a second value for the same field replaces the first.
    FAnswered[row.ZDBM00] = value;
    Update_ZFRZMX_JKFHZ0(*FQuery01, FDDLSH0, row.ZDBM00, value);
    log_line("<<更新BM_ZFFSMX>>[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + value);
}

}  // namespace paxtide::channels
