// The RB channel after a reply that left the outcome open: the polling form,
// the final order query of the payment or refund, and the cancellation of a
// payment the query did not show as made.
#include <exception>

#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/polling_episode.h"
#include "paxtide/channels/query_outcome_log.h"
#include "paxtide/channels/rb/rb_channel.h"
#include "paxtide/channels/rb/rb_exchange.h"
#include "paxtide/channels/rb/rb_reply.h"
#include "paxtide/channels/rb/rb_request.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/payment_log.h"
#include "paxtide/hospital/refunded_payment.h"

namespace paxtide::channels {
namespace rb {
namespace {

std::string flag_text(bool b) {
    return b ? "true" : "false";
}

std::string name_of(std::string_view code) {
    return Get_RB_Pay_JKZTMC(code, "0");
}

// The log header update of a query or cancellation; its failure is logged
// with the outcome rather than ending the call, whose money has already
// moved.
bool record_outcome(db::Query& log, std::string_view serial, std::string_view code,
                    std::string_view kind, std::string_view reply, std::string_view state,
                    std::string_view result, std::string_view message) {
    try {
        return Update_RBPAY_JYCX(log, serial, code, kind, TJyxx.BZ0000, reply, state, result,
                                 message);
    } catch (const std::exception&) {
        return false;
    }
}

// A reply to read, or the failure codes of one that cannot be: the service's
// error (when the call failed) follows the channel's own message.
Reply read_or_fail(const ServiceAnswer& answer, std::string_view unreadable) {
    Reply r = read_reply(answer.reply);
    if (r.read) return r;
    r = Reply{};
    r.code = "00";
    r.message = std::string(unreadable) + (answer.error.empty() ? "" : ":" + answer.error);
    return r;
}

std::string kept(const ServiceAnswer& answer) {
    return answer.error.empty() ? answer.reply : answer.error;
}

// The query document of the order: a payment by its serial (biz_id), a
// refund by the refund's serial (his_id).
std::string query_document(const std::string& serial) {
    if (is_refund())
        return signed_document({{"his_id", serial}, {"hospital_id", TJyxx.appid}}, TJyxx.appsecret);
    return signed_document({{"biz_id", serial}, {"hospital_id", hospital_id()}}, TJyxx.appsecret);
}

void read_refunded_payment(db::Query& general, const std::string& serial) {
    load_refunded_payment(general);
    log_line("原交款HIS订单流水号(DDLSH0):" + text::Trim(TJyxx.TKDDH0.str()));
    log_line("原交款平台流水号(trade_no):" + TJyxx.OrderId_Ord);
    log_line("原交款渠道流水号(wt_trade_no):" + TJyxx.TransactionId_Ord);
    log_line("原付款条码(auth_code):" + TJyxx.FKTM00_Ord);
    log_line("申请退款HIS订单流水号(DDLSH0):" + serial);
}

// Whether the query itself succeeded: its own result (the response's, not
// the order's code) is the platform's success. Any other answers nothing
// about the order.
bool query_answered(const Reply& r) {
    return r.read && Get_RB_Pay_JKZTMC(r.result, "2") == "1";
}

QueryOutcome payment_queried(db::Query& log, const std::string& serial,
                             const std::vector<FieldRow>& order, const ServiceAnswer& answer,
                             text::Counted& PReCode, text::Counted& PERRMSG) {
    const Reply r = read_or_fail(answer, "睿博支付解析订单查询返回xml异常!");
    TJyxx.RespCode_JYCX = r.code;
    TJyxx.RespMessage_JYCX = r.message;
    TJyxx.TradeResult = r.code_message;
    TJyxx.TradeState = r.code_message;
    TJyxx.OrderId_JYCX = r.trade_no;
    TJyxx.TransactionId_JYCX = r.wt_trade_no;
    TJyxx.BZ0000 += "->交款查询:" + r.code + "|" + TJyxx.TradeResult + "|" + TJyxx.TradeState;
    TJyxx.PAYZT0_ZFJG = Get_RB_Pay_JKZTMC(TJyxx.TradeResult, "6");
    const bool paid = query_answered(r) && TJyxx.PAYZT0_ZFJG == "1";
    // A "paid" whose own code says otherwise contradicts itself; one for
    // another order or amount does not answer this order.
    std::string contradiction;
    if (paid && Get_RB_Pay_JKZTMC(r.code, "2") != "1") {
        contradiction = "订单查询应答自相矛盾:支付结果[" + r.code_message + "]返回码[" + r.code +
                        "->" + name_of(r.code) + "]";
    } else if (paid) {
        contradiction = paid_answer_mismatch(answered_fields(order, answer.reply));
    }
    if (paid) {
        PReCode = "SUCCESS";
        PERRMSG = r.message;
    } else {
        PReCode = TJyxx.TradeResult;
        PERRMSG = "交款订单查询失败:" + (r.message.empty() ? name_of(r.code) : r.message);
    }
    TJyxx.Update_Result = record_outcome(log, serial, r.code, "2", kept(answer), TJyxx.TradeState,
                                         TJyxx.TradeResult, r.message);
    // The query may name the order where the payment reply did not: the
    // order's returned serials and a cancellation use them.
    if (!r.trade_no.empty()) {
        Update_ZFRZMX_JKFHZ0(log, serial, "trade_no", r.trade_no);
        TJyxx.OrderId = r.trade_no;
    }
    if (!r.wt_trade_no.empty()) {
        Update_ZFRZMX_JKFHZ0(log, serial, "wt_trade_no", r.wt_trade_no);
        TJyxx.TransactionId = r.wt_trade_no;
    }
    log_line("查询订单更新院内日志表BM_ZFRZ00:成功标志:[" + flag_text(TJyxx.Update_Result) +
             "]HIS订单流水号:[" + serial + "]");
    if (!contradiction.empty()) {
        hold_unresolved(log, serial, contradiction, PReCode, PERRMSG);
        return QueryOutcome::unresolved;
    }
    return paid ? QueryOutcome::done : QueryOutcome::not_done;
}

bool refund_queried(db::Query& log, const std::string& serial, const ServiceAnswer& answer,
                    text::Counted& PReCode, text::Counted& PERRMSG) {
    const Reply r = read_or_fail(answer, "睿博支付解析订单查询返回xml异常!");
    // A refund's state is its code_message; a reply that cannot be read has
    // none, and its failure text stands as the message.
    const std::string message = r.read ? r.code_message : r.message;
    TJyxx.RespCode_JYCX = r.code;
    TJyxx.RespMessage_JYCX = message;
    TJyxx.OrderState = r.code_message;
    TJyxx.OrderId_JYCX = r.trade_no;
    TJyxx.TransactionId_JYCX = r.wt_refund_no;
    TJyxx.BZ0000 += "->退款查询:" + r.code + "|" + TJyxx.OrderState + "|";
    TJyxx.PAYZT0_TKCXZT = Get_RB_Pay_JKZTMC(TJyxx.OrderState, "6");
    const bool refunded = query_answered(r) && TJyxx.PAYZT0_TKCXZT == "1";
    if (refunded) {
        PReCode = "SUCCESS";
        PERRMSG = message;
    } else {
        PReCode = TJyxx.OrderState;
        PERRMSG = "退款订单查询失败:" + (message.empty() ? name_of(r.code) : message);
    }
    TJyxx.Update_Result =
        record_outcome(log, serial, r.code, "4", kept(answer), "", TJyxx.OrderState, message);
    log_line("查询退款订单.更新院内日志表BM_ZFRZ00:成功标志:[" + flag_text(TJyxx.Update_Result) +
             "]HIS订单流水号:[" + serial + "]");
    return refunded;
}

}  // namespace

QueryOutcome query_order(db::Query& log, db::Query& general, const std::string& serial,
                         const std::vector<FieldRow>& order, text::Counted& PReCode,
                         text::Counted& PERRMSG, std::string& PMsgMx0) {
    const bool refund = is_refund();
    log_step(".开始.订单查询----------------------");
    if (refund) read_refunded_payment(general, serial);
    const std::string request = query_document(serial);
    wait_for_outcome(
        serial, {.channel = TJyxx.ZFQDBM.empty() ? "RBPAY" : TJyxx.ZFQDBM, .request = request});

    const ServiceAnswer answer = call_service(refund ? "qryRefund" : "qryPayStatus", request);
    TJyxx.OutXmlStr_JYCX = kept(answer);
    log_line("睿博支付订单查询返回报文:" + TJyxx.OutXmlStr_JYCX);
    PMsgMx0 = TJyxx.OutXmlStr_JYCX;
    QueryOutcome result = QueryOutcome::not_done;
    if (refund) {
        if (refund_queried(log, serial, answer, PReCode, PERRMSG)) result = QueryOutcome::done;
    } else {
        result = payment_queried(log, serial, order, answer, PReCode, PERRMSG);
    }
    TJyxx.PAYZT0_JYCX = Get_RB_Pay_JKZTMC(TJyxx.RespCode_JYCX, "2");
    log_step(".结束.订单查询----------------------");
    return result;
}

void cancel_payment(db::Query& log, const std::string& serial, text::Counted& PReCode,
                    text::Counted& PERRMSG, std::string& PMsgMx0) {
    log_step(".开始.撤销订单----------------------");
    const std::string request =
        signed_document({{"biz_id", serial}, {"hospital_id", TJyxx.appid}}, TJyxx.appsecret);
    const ServiceAnswer answer = call_service("reverseOrder", request);
    TJyxx.OutXmlStr_DDCX = kept(answer);
    log_line("睿博支付撤销订单返回报文:" + TJyxx.OutXmlStr_DDCX);

    const Reply r = read_or_fail(answer, "睿博支付解析撤销订单返回xml异常!");
    const std::string message = r.read ? r.code_message : r.message;
    TJyxx.RespCode_DDCX = r.code;
    TJyxx.RespMessage_DDCX = message;
    TJyxx.OrderId_DDCX = r.trade_no;
    TJyxx.BZ0000 += "->撤销订单:" + r.code;
    TJyxx.PAYZT0_DDCX = Get_RB_Pay_JKZTMC(r.code, "2");
    PReCode = r.code;
    if (TJyxx.PAYZT0_DDCX == "1") {
        PERRMSG = "撤销订单成功:平台流水号:[" + TJyxx.OrderId + "] 渠道流水号:[" +
                  TJyxx.TransactionId + "] 交易金额:[" + amount_text(TJyxx.JFJE00) + "]," +
                  "请核对该笔金额是否已退回病人实际账户!";
    } else {
        PERRMSG = "撤销订单失败:" + message;
    }
    PMsgMx0 = TJyxx.OutXmlStr_DDCX;
    TJyxx.Update_Result =
        record_outcome(log, serial, r.code, "3", TJyxx.OutXmlStr_DDCX, "", "", message);
    log_line("撤销订单更新院内日志表BM_ZFRZ00:成功标志:[" + flag_text(TJyxx.Update_Result) +
             "]HIS订单流水号:[" + serial + "]");
    log_step(".结束.撤销订单----------------------");
}

}  // namespace rb

bool Update_RBPAY_JYCX(db::Query& AQuery, std::string_view ADDLSH0, std::string_view ARespCode,
                       std::string_view AUPLX00, std::string_view ABZ0000, std::string_view AOutXml,
                       std::string_view ATradeState, std::string_view ATradeResult,
                       std::string_view ARespMessage) {
    static constexpr OutcomeNames kNames{
        [](std::string_view c) { return Get_RB_Pay_JKZTMC(c, "0"); },
        [](std::string_view r) { return Get_RB_Pay_JKZTMC(r, "6"); },
        [](std::string_view s) { return Get_RB_Pay_JKZTMC(s, "6"); },
        "SUCCESS",
    };
    return write_query_outcome(AQuery, kNames, ADDLSH0, ARespCode, AUPLX00, ABZ0000, AOutXml,
                               ATradeState, ATradeResult, ARespMessage);
}

}  // namespace paxtide::channels
