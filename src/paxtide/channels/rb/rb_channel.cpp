/*
 * Runs one RB payment or refund. It clears the shared context TJyxx of the last call, then signs
 * the order's field rows and sends the signed XML document, or takes a canned reply when the
 * interaction is simulated. The reply's code and serials are read back into TJyxx, written to the
 * payment log header and copied into the order's returned fields. A "paid" reply for a payment is
 * checked against the order before it counts. A reply that leaves the payer still paying goes on
 * to query_order, and a payment the query shows as not done goes to cancel_payment. Each step
 * reads what the one before left in TJyxx, so Exe_RBPAY_PAY runs them in a fixed order.
 */
#include "paxtide/channels/rb/rb_channel.h"

#include <vector>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/rb/rb_exchange.h"
#include "paxtide/channels/rb/rb_reply.h"
#include "paxtide/channels/rb/rb_request.h"
#include "paxtide/channels/soap/soap_client.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {
namespace rb {

// Only SoapError is caught and turned into the answer's error text and unknown-outcome flag; other
// exceptions pass on. A successful call leaves error empty, which callers use to tell a reply from
// a failure.
ServiceAnswer call_service(std::string_view operation, std::string_view document) {
    ServiceAnswer answer;
    try {
        answer.reply = soap_call(IWindowPayWebServiceV2, TJyxx.serveraddr, operation, document);
    } catch (const SoapError& e) {
        answer.error = e.what();
        answer.outcome_unknown = e.outcome_unknown();
        log_line("调用睿博支付服务[" + std::string(operation) + "]异常:" + answer.error);
    }
    return answer;
}

// Later steps override earlier ones: the listed-method check, then the payment detail only when
// the list did not say "Y", then PAY_Virtual_Open, which forces "Y" whatever came before.
std::string simulated_interaction(db::Query& general) {
    std::string flag = listed_simulation();
    if (flag != "Y") flag = Get_SFMNJH(general);
    if (TJyxx.PAY_Virtual_Open == "Y") flag = "Y";
    return flag;
}

std::string hospital_id() {
    return is_inpatient() ? TJyxx.appid_ZY : TJyxx.appid;
}

std::string signing_key() {
    return is_inpatient() ? TJyxx.appsecret_ZY : TJyxx.appsecret;
}

std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           std::string_view reply) {
    // Only biz_id and total_fee are named here; the lookup reads each key's element from the raw
    // reply text.
    return carried_and_echoed_fields(order, {"biz_id", "total_fee"}, [&](const std::string& key) {
        return reply_element(reply, key);
    });
}

namespace {

// Nothing of an earlier call may be taken for this one's answer.
void start_call(std::string_view serial, text::Counted& PReCode, text::Counted& PERRMSG,
                std::string& PMsgMx0) {
    PReCode.clear();
    PERRMSG.clear();
    PMsgMx0.clear();
    for (std::string* v : {&TJyxx.Sign,
                           &TJyxx.XmlStr,
                           &TJyxx.InXmlStr,
                           &TJyxx.OutXmlStr,
                           &TJyxx.OutXmlStr_JYCX,
                           &TJyxx.OutXmlStr_DDCX,
                           &TJyxx.Code,
                           &TJyxx.MessageStr,
                           &TJyxx.Code_mc,
                           &TJyxx.Trade_No,
                           &TJyxx.WT_Trade_No,
                           &TJyxx.RespCode_JYCX,
                           &TJyxx.RespMessage_JYCX,
                           &TJyxx.TradeResult,
                           &TJyxx.TradeState,
                           &TJyxx.OrderState,
                           &TJyxx.OrderId_JYCX,
                           &TJyxx.TransactionId_JYCX,
                           &TJyxx.RespCode_DDCX,
                           &TJyxx.RespMessage_DDCX,
                           &TJyxx.OrderId_DDCX,
                           &TJyxx.PAYZT0,
                           &TJyxx.PAYZT0_JYCX,
                           &TJyxx.PAYZT0_ZFJG,
                           &TJyxx.PAYZT0_TKCXZT,
                           &TJyxx.PAYZT0_DDCX,
                           &TJyxx.PAYMC0,
                           &TJyxx.OrderId,
                           &TJyxx.TransactionId,
                           &TJyxx.OrderId_Ord,
                           &TJyxx.TransactionId_Ord,
                           &TJyxx.FKTM00_Ord,
                           &TJyxx.TK_YCZYXM,
                           &TJyxx.BZ0000,
                           &TJyxx.FormState}) {
        v->clear();
    }
    // These two numeric fields are zeroed apart from the string list, which only clears strings.
    TJyxx.JKLXBH_ORD = 0;
    TJyxx.ZFFS00_ORD = 0;
    set_log_context(serial, kTag, "交款", "退款");
}

void log_request(const std::string& serial) {
    log_line("HIS内部请求参数=" + TJyxx.InPara);
    log_line("订单流水号:[" + serial + "]" + " 付款条码:[" + text::Trim(TJyxx.FKTM00.str()) + "]" +
             " 退款订单号:[" + text::Trim(TJyxx.TKDDH0.str()) + "]" + " 接口名称:[" + TJyxx.JKLXMC +
             "]" + " 支付方式:[" + TJyxx.ZFFSMC + "]" + " 操作员:[" +
             text::Trim(TJyxx.CZYXM0.str()) + "]" + " 病人ID:[" +
             text::FloatTostr_bd(TJyxx.BRID00) + "]" + " 住院号:[" +
             text::Trim(TJyxx.ZYHGHH.str()) + "]" + " 病人姓名:[" + TBrxx.BRXM00 + "]" +
             " 交易金额:[" + amount_text(TJyxx.JFJE00) + "]");
}

// The platform's reply to the payment or refund, or the canned one: the
// platform handles the barcode methods only, every other method is a
// simulated success (or failure, with PAY_Virtual_Error).
ServiceAnswer exchange() {
    // Only method codes 24 and 25 reach the platform, and only when SFMNJH is not "Y". So
    // simulated_interaction must have set SFMNJH before this runs.
    const bool barcode = TJyxx.ZFFS00 == 24 || TJyxx.ZFFS00 == 25;
    if (barcode && TJyxx.SFMNJH != "Y") {
        // Both operations send the signed document already built into TJyxx.XmlStr.
        return call_service(is_refund() ? "scanRefund" : "microPay", TJyxx.XmlStr);
    }
    ServiceAnswer canned;
    // The canned answer has no error and outcome_unknown false, so it is read exactly like a real
    // reply.
    canned.reply = std::string(TJyxx.PAY_Virtual_Error == "Y" ? forms::RBPAY_Xml_Const_Error
                                                              : forms::RBPAY_Xml_Const_Success);
    return canned;
}

// The reply's code and message into the context. A call without an answer
// is read as a payer still paying: the order query finds out what the
// platform did with it.
void read_payment_reply(const ServiceAnswer& answer) {
    // This is tested before the error because a call with an unknown outcome also carries an error
    // text. Setting "USERPAYING" sends pay_or_refund into the order query instead of failing
    // outright.
    if (answer.outcome_unknown) {
        TJyxx.Code = "USERPAYING";
        TJyxx.MessageStr = "睿博支付平台未应答,交易结果未知,转订单查询:" + answer.error;
    } else if (!answer.error.empty()) {
        TJyxx.Code = "99";
        TJyxx.MessageStr = "调用睿博支付服务失败:" + answer.error;
    } else if (const Reply r = read_reply(answer.reply); r.read) {
        TJyxx.Code = r.code;
        TJyxx.MessageStr = r.message;
        TJyxx.Trade_No = r.trade_no;
        TJyxx.WT_Trade_No = r.wt_trade_no;
    } else {
        TJyxx.Code = "99";
        TJyxx.MessageStr = "解析返回xml异常";
    }
    // The table name of the code is used only when the reply gave no message.
    TJyxx.Code_mc =
        TJyxx.MessageStr.empty() ? Get_RB_Pay_JKZTMC(TJyxx.Code, "0") : TJyxx.MessageStr;
    // A later cancellation names the order by these.
    TJyxx.OrderId = TJyxx.Trade_No;
    TJyxx.TransactionId = TJyxx.WT_Trade_No;
}

// A row is written only when it is marked as returned and the reply has a non-empty element for
// it; an absent element leaves the stored value as it was. The reply is empty after a failed call,
// so nothing is written then.
void write_back(const std::vector<FieldRow>& order, db::Query& log, std::string_view serial,
                std::string_view reply) {
    for (const FieldRow& row : order) {
        if (!is_returned(row)) continue;
        const std::string value = reply_element(reply, row.ZDBM00);
        if (value.empty()) continue;
        Update_ZFRZMX_JKFHZ0(log, serial, row.ZDBM00, value);
        log_line("<<更新BM_ZFFSMX>>[" + row.ZDBM00 + "]:" + row.ZDSM00 + "=" + value);
    }
}

bool pay_or_refund(db::Query& rows, db::Query& log, db::Query& general, const std::string& serial,
                   text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    Get_RBbiz_content(rows, serial, TJyxx.Sign);
    // Read again: the row "sign" now carries the signature.
    const std::vector<FieldRow> order = order_rows(rows, serial);
    TJyxx.XmlStr = order_document(order);
    TJyxx.InXmlStr = TJyxx.XmlStr;
    // This must be set before exchange(), which reads TJyxx.SFMNJH.
    TJyxx.SFMNJH = simulated_interaction(general);

    const ServiceAnswer answer = exchange();
    // The error text stands in for the reply when the call failed; PMsgMx0 gets the same text.
    TJyxx.OutXmlStr = answer.error.empty() ? answer.reply : answer.error;
    read_payment_reply(answer);
    PReCode = TJyxx.Code;
    PERRMSG = TJyxx.MessageStr;
    PMsgMx0 = TJyxx.OutXmlStr;
    // Table kind "2" turns the code into the internal state, with "1" as success. Everything below
    // keys on it.
    TJyxx.PAYZT0 = Get_RB_Pay_JKZTMC(TJyxx.Code, "2");
    log_line("是否本地模拟交互(Y:是 N:否):[" + TJyxx.SFMNJH + "]");
    log_line("内部状态转化(1:成功 <>1:失败):[" + TJyxx.PAYZT0 + "]");
    log_line(" 接口返回码(Code):[" + TJyxx.Code + "][" + Get_RB_Pay_JKZTMC(TJyxx.Code, "0") + "]");
    log_line(" 接口返回消息(Message):[" + TJyxx.MessageStr + "]");
    log_line(" 渠道流水号(Trade_No):[" + TJyxx.Trade_No + "]");
    log_line(" 平台流水号(WT_Trade_No):[" + TJyxx.WT_Trade_No + "]");

    // The log header is written before the paid check, so the raw reply is kept even when the
    // answer is refused below.
    Update_YN_ZFRZ00(log, serial, TJyxx.Code, TJyxx.MessageStr, TJyxx.XmlStr, TJyxx.OutXmlStr, "",
                     "");
    write_back(order, log, serial, answer.reply);

    // The platform's word that the money moved must be about this order: a
    // payment reply for another order or amount is neither booked nor
    // refused, and the order is left for the hospital to check.
    const bool paid = TJyxx.PAYZT0 == "1";
    // Refunds skip the check. A payment whose echoed fields fail the check returns false, and
    // PReCode and PERRMSG are handed to accept_paid_answer.
    if (paid && !is_refund() &&
        !accept_paid_answer(log, serial, answered_fields(order, answer.reply), PReCode, PERRMSG)) {
        return false;
    }
    // The call goes on to the query only when it is not paid, not simulated and its code is
    // USERPAYING. For example, a failed call with code "99" returns false here. A call that got no
    // answer, with SFMNJH "N", goes on to the query.
    if (paid || TJyxx.SFMNJH == "Y" || TJyxx.Code != "USERPAYING") return paid;

    const QueryOutcome outcome =
        query_order(log, general, serial, order, PReCode, PERRMSG, PMsgMx0);
    if (outcome == QueryOutcome::done) return true;
    // An unresolved order is left as it stands: cancelling it would decide
    // what nobody knows.
    if (outcome == QueryOutcome::not_done && !is_refund()) {
        // Only a payment queried as not done is cancelled; false is returned whether or not the
        // cancellation succeeds.
        cancel_payment(log, serial, PReCode, PERRMSG, PMsgMx0);
    }
    return false;
}

}  // namespace
}  // namespace rb

void Get_RBbiz_content(db::Query& AQuery, std::string_view ADDLSH0, std::string& ASign) {
    const std::vector<FieldRow> order = order_rows(AQuery, ADDLSH0);
    log_line("--------------------整理请求参数集合[签名].Begin-----------------------");
    // The signing text holds the key: only its digest is logged.
    ASign = rb::signature(rb::signing_text(rb::signed_rows(order), rb::signing_key()));
    log_line("[3]签名算法并根据报文组装待签名串:" + ASign);
    log_line("[4]MD5加密后串:" + ASign);
    log_line("[5]签名结果:" + ASign);
    log_line("--------------------整理请求参数集合[签名].End-----------------------");
    // The signature is stored in the row itself, so the second read of the rows in pay_or_refund
    // puts it into the XML document.
    Update_ZFRZMX_JKFSZ0(AQuery, ADDLSH0, "sign", ASign);
}

bool Exe_RBPAY_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                   std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                   std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    // The context is cleared before log_begin, so nothing left from an earlier call shows in this
    // call's log or answer.
    rb::start_call(serial, PReCode, PERRMSG, PMsgMx0);
    log_begin();
    rb::log_request(serial);
    const bool result =
        rb::pay_or_refund(AQuery00, AQuery01, AQuery02, serial, PReCode, PERRMSG, PMsgMx0);
    log_end();
    return result;
}

}  // namespace paxtide::channels
