// The stand-alone status query and cancellation of an existing JKZLDMF order:
// the operator asks after an order (or has it cancelled) outside a payment.
#include <exception>
#include <vector>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/jkzldmf/jkzldmf_channel.h"
#include "paxtide/channels/jkzldmf/jkzldmf_channel_parts.h"
#include "paxtide/channels/jkzldmf/jkzldmf_transport.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"

namespace paxtide::channels {
namespace {

// Writes the order's identifying lines to the payment log before any exchange. The cancel flag
// only changes the label in front of TJyxx.CXDDH0, which names the order to cancel in one case and
// the order queried in the other.
void log_header(const std::string& serial, bool cancel) {
    log_line("订单流水号:[" + serial + "]");
    log_line("付款条码:[" + text::Trim(TJyxx.FKTM00.str()) + "]");
    log_line((cancel ? "撤销原订单号:[" : "查询订单号:[") + TJyxx.CXDDH0 + "]");
    log_line("接口名称:[" + TJyxx.JKLXMC + "]");
    log_line("支付方式:[" + TJyxx.ZFFSMC + "]");
    log_line("操作员:[" + text::Trim(TJyxx.CZYXM0.str()) + "]");
    log_line("病人ID:[" + text::FloatTostr_bd(TJyxx.BRID00) + "]");
    log_line("住院号:[" + text::Trim(TJyxx.ZYHGHH.str()) + "]");
    log_line("病人姓名:[" + TBrxx.BRXM00 + "]");
    log_line("交易金额:[" + amount_text(TJyxx.JFJE00) + "]");
}

// One exchange of the order's own fields with the query (kind "2") or
// cancel (kind "3") address; the parsed reply, with the failure codes of a
// reply that cannot be read.
jkzldmf::Reply exchange(const std::vector<FieldRow>& order, bool cancel, std::string& reply) {
    // Kind "3" picks the cancel address and "2" the query address. The URL is also kept on TJyxx,
    // so later steps of the call see which address was used.
    TJyxx.UrlStr = Get_JKZLDMF_Url(TJyxx.serveraddr, TJyxx.JFBZ00, cancel ? "3" : "2");
    const std::vector<std::string> fields = jkzldmf::sent_fields(order);
    if (!jkzldmf::simulated()) {
        // The third argument follows the refund flag, not the cancel flag. A cancellation of a
        // refund therefore posts with "3", and a cancellation of a payment posts with "2".
        Exe_JKZLDMF_IdHTTP_Post(TJyxx.UrlStr, fields, is_refund() ? "3" : "2", reply);
    } else if (cancel) {
        reply = std::string(forms::JKZL_XML);
    } else if (is_refund()) {
        // The simulated answers of a query carry the state a query is read
        // for, as the query inside a payment has them.
        reply = std::string(TJyxx.PAY_Virtual_Query == "Y" ? forms::JKZL_XML_JYCX_TK_error
                                                           : forms::JKZL_XML_JYCX_TK);
    } else {
        reply = std::string(forms::JKZL_XML_JYCX_JK);
    }
    // The raw reply is logged before it is parsed, so an unreadable reply still leaves its text in
    // the log.
    log_line(std::string(cancel ? "健康之路撤销订单返回报文:" : "健康之路订单查询返回报文:") +
             reply);
    jkzldmf::Reply r = jkzldmf::read_reply(reply);
    // An unreadable reply is replaced by a fresh Reply carrying code "8888". Every field read
    // later (OrderId, TradeState and the rest) is then empty rather than half-parsed.
    if (!r.read) {
        r = jkzldmf::Reply{};
        r.RespCode = "8888";
        r.RespMessage = cancel ? "健康之路当面付解析撤销订单返回xml异常!"
                               : "健康之路当面付解析订单查询返回xml异常!";
    }
    return r;
}

// Turns a failing log write into false instead of passing the exception on. Query and cancel carry
// on either way, and only TJyxx.Update_Result shows the failure.
bool record(db::Query& log, std::string_view serial, std::string_view code, std::string_view kind,
            std::string_view reply, std::string_view state, std::string_view result,
            std::string_view message) {
    try {
        return Update_JKZLDMF_JYCX(log, serial, code, kind, TJyxx.BZ0000, reply, state, result,
                                   message);
    } catch (const std::exception&) {
        return false;
    }
}

// Order of steps: connectivity check, read the field rows, exchange, copy the parsed reply onto
// TJyxx, record the outcome as kind "5", write the returned fields back, then judge the answer.
// When the check fails it returns false with no exchange, leaving PReCode and PERRMSG as
// check_connectivity set them.
bool query(db::Query& rows, db::Query& log, const std::string& serial, text::Counted& PReCode,
           text::Counted& PERRMSG, std::string& PMsgMx0) {
    if (!jkzldmf::check_connectivity(PReCode, PERRMSG)) return false;
    std::string reply;
    const std::vector<FieldRow> order = order_rows(rows, serial);
    const jkzldmf::Reply r = exchange(order, false, reply);
    TJyxx.OutXmlStr_JYCX = reply;
    TJyxx.RespCode_JYCX = r.RespCode;
    TJyxx.RespMessage_JYCX = r.RespMessage;
    TJyxx.OrderId_JYCX = r.OrderId;
    TJyxx.TransactionId_JYCX = r.TransactionId;
    TJyxx.TradeResult = r.TradeResult;
    TJyxx.TradeState = r.TradeState;
    TJyxx.OrderState = r.OrderState;
    const bool refund = is_refund();
    // For a refund the header gets OrderState in place of the trade result, since a refund is
    // judged on OrderState below.
    TJyxx.Update_Result = record(log, serial, r.RespCode, "5", reply, r.TradeState,
                                 refund ? r.OrderState : r.TradeResult, r.RespMessage);
    jkzldmf::write_back(order, log, serial, reply);

    const std::string head =
        "查询状态:[" + r.RespCode + "->" + Get_JKZLDMF_PayMC(r.RespCode, "2") + "]";
    // A query that failed by its own code says nothing about the order.
    const bool answered = Get_JKZLDMF_PayZT(r.RespCode, "2") == "1";
    bool result = false;
    if (refund) {
        // A refund is true only when the query's own code counts as answered on table "2" and
        // OrderState gives "1" on table "6". Example: a readable reply whose code is not "1" on
        // table "2" gives false whatever OrderState says.
        result = answered && Get_JKZLDMF_PayZT(r.OrderState, "6") == "1";
        PERRMSG = head + " 退款状态:[" + r.OrderState + "->" +
                  Get_JKZLDMF_PayMC(r.OrderState, "6") + "]" + " 其它信息:[" + r.RespMessage + "]";
    } else {
        // A payment is judged on TradeResult against table "5". TradeState only feeds the message
        // and the contradiction check below.
        result = answered && Get_JKZLDMF_PayZT(r.TradeResult, "5") == "1";
        PERRMSG = head + " 交易状态:[" + r.TradeState + "->" +
                  Get_JKZLDMF_PayMC(r.TradeState, "4") + "]" + " 支付结果:[" + r.TradeResult +
                  "->" + Get_JKZLDMF_PayMC(r.TradeResult, "5") + "]" + " 其它信息:[" +
                  r.RespMessage + "]";
    }
    // PReCode and PERRMSG are set before the contradiction check and are then handed by reference
    // to hold_unresolved.
    PReCode = r.RespCode;
    PMsgMx0 = reply;
    // A "paid" that contradicts itself, or answers another order or amount,
    // leaves the order unresolved instead.
    if (result && !refund) {
        std::string contradiction;
        // An unpaid channel state (for example NOTPAY) is checked first. Only a "paid" that agrees
        // with itself has its order number, amount and echoed fields compared with what was sent.
        if (jkzldmf::unpaid_state(r.TradeState)) {
            contradiction = "订单查询应答自相矛盾:支付结果[" + r.TradeResult + "]渠道状态[" +
                            r.TradeState + "->" + Get_JKZLDMF_PayMC(r.TradeState, "4") + "]";
        } else {
            contradiction =
                paid_answer_mismatch(jkzldmf::answered_fields(order, serial, r, reply));
        }
        // Any non-empty contradiction text turns a true result into false and leaves the order to
        // hold_unresolved.
        if (!contradiction.empty()) {
            hold_unresolved(log, serial, contradiction, PReCode, PERRMSG);
            return false;
        }
    }
    return result;
}

// Same path as query, but only the response code is judged, on table "3". That judgement is kept
// in TJyxx.PAYZT0_DDCX and becomes the result.
bool cancel(db::Query& rows, db::Query& log, const std::string& serial, text::Counted& PReCode,
            text::Counted& PERRMSG, std::string& PMsgMx0) {
    if (!jkzldmf::check_connectivity(PReCode, PERRMSG)) return false;
    std::string reply;
    const std::vector<FieldRow> order = order_rows(rows, serial);
    const jkzldmf::Reply r = exchange(order, true, reply);
    TJyxx.OutXmlStr_DDCX = reply;
    TJyxx.RespCode_DDCX = r.RespCode;
    TJyxx.RespMessage_DDCX = r.RespMessage;
    TJyxx.OrderId_DDCX = r.OrderId;
    TJyxx.TransactionId_DDCX = r.TransactionId;
    TJyxx.PAYZT0_DDCX = Get_JKZLDMF_PayZT(r.RespCode, "3");
    // The outcome is recorded twice: as kind "6" on the cancelling order, and as kind "7" on the
    // trimmed TJyxx.CXDDH0 order it cancels. Update_Result is true only when both writes succeed.
    const bool order_recorded = record(log, serial, r.RespCode, "6", reply, "", "", r.RespMessage);
    const bool cancelled_recorded =
        record(log, text::Trim(TJyxx.CXDDH0), r.RespCode, "7", reply, "", "", r.RespMessage);
    TJyxx.Update_Result = order_recorded && cancelled_recorded;
    jkzldmf::write_back(order, log, serial, reply);
    PReCode = r.RespCode;
    PERRMSG = "撤销状态:[" + r.RespCode + "->" + Get_JKZLDMF_PayMC(r.RespCode, "3") + "]" +
              " 其它信息:[" + r.RespMessage + "]";
    PMsgMx0 = reply;
    return TJyxx.PAYZT0_DDCX == "1";
}

}  // namespace

// start_call clears the outputs and working values first, so nothing left on TJyxx by an earlier
// call reaches this one. log_begin and log_end bracket every line written in between.
bool Exe_JKZLDMF_PAY_JYCX(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                          std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                          std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    jkzldmf::start_call(AQuery02, serial, PReCode, PERRMSG, PMsgMx0);
    log_begin();
    log_header(serial, false);
    const bool result = query(AQuery00, AQuery01, serial, PReCode, PERRMSG, PMsgMx0);
    log_end();
    return result;
}

// Same order of steps as the query entry, with the cancel header and the cancel path.
bool Exe_JKZLDMF_PAY_DDCX(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                          std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                          std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    jkzldmf::start_call(AQuery02, serial, PReCode, PERRMSG, PMsgMx0);
    log_begin();
    log_header(serial, true);
    const bool result = cancel(AQuery00, AQuery01, serial, PReCode, PERRMSG, PMsgMx0);
    log_end();
    return result;
}

}  // namespace paxtide::channels
