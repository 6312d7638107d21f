/*
 * Runs one payment or refund exchange with the JKZLDMF HTTP platform for an order whose fields are
 * already logged. Exe_JKZLDMF_PAY opens the call and its log lines, then pay_or_refund checks
 * connectivity, builds the form fields from the order's rows, prepares the hospital's side of a
 * refund, and posts (or takes a canned reply when simulated). It then reads the reply and writes
 * the returned fields back. When the first reply's code leaves the outcome open, query_order asks
 * the platform again, and a payment it does not show as made is cancelled. Results travel through
 * the global TJyxx context and the PReCode, PERRMSG and PMsgMx0 outputs.
 */
#include "paxtide/channels/jkzldmf/jkzldmf_channel.h"

#include <cmath>
#include <exception>
#include <vector>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/jkzldmf/jkzldmf_channel_parts.h"
#include "paxtide/channels/jkzldmf/jkzldmf_transport.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/channels/polling_episode.h"
#include "paxtide/channels/refund_steps.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"
#include "paxtide/hospital/payment_log.h"
#include "paxtide/hospital/refund_hold.h"

namespace paxtide::channels {
namespace {

using jkzldmf::kChannel;
using jkzldmf::simulated;

std::string flag_text(bool b) {
    return b ? "true" : "false";
}

// The log header update of a query or cancellation; its failure is logged
// with the outcome rather than ending the call, whose money has already
// moved.
bool record_outcome(db::Query& log, std::string_view serial, std::string_view code,
                    std::string_view kind, std::string_view remark, std::string_view reply,
                    std::string_view state, std::string_view result, std::string_view message) {
    try {
        return Update_JKZLDMF_JYCX(log, serial, code, kind, remark, reply, state, result, message);
    } catch (const std::exception&) {
        // Any std::exception, database errors included, becomes a false Update_Result instead of
        // leaving the exchange.
        return false;
    }
}

// The hospital's side of a refund before the platform hears of it: the
// amount is held, or refunded inside the hospital first. False when the
// refund must stop here.
bool prepare_refund(db::Query& log, db::Query& general, const std::string& serial,
                    text::Counted& PReCode, text::Counted& PERRMSG) {
    // Only the first character of MZ_PAY_TKMSCS selects the outpatient mode. An empty value gives
    // '\0', which matches no branch. The inpatient mode is compared whole from ZY_PAY_TKMSCS.
    const char mode = TJyxx.MZ_PAY_TKMSCS.empty() ? '\0' : TJyxx.MZ_PAY_TKMSCS.front();
    if (mode == 'Y' && is_outpatient()) {
        return hold_outpatient_refund(log, kChannel, serial, PReCode, PERRMSG);
    } else if (mode == 'M' && is_outpatient()) {
        // Mode "M" refunds inside the hospital first through the host's stored procedure. A result
        // of 0 stops the refund with "0" as PReCode, and any other result goes on to the platform.
        TJyxx.YNTKMS_Result = Exe_MZ_ZY_PAY_Refund_Mode(host_object(), "1", "JKZLPAY|院内优先退款",
                                                        TJyxx.YNTKMS_Errmsg);
        if (TJyxx.YNTKMS_Result == 0) {
            PReCode = text::FloatTostr_bd(TJyxx.YNTKMS_Result);
            PERRMSG = "健康之路院内优先退款异常:返回码:" + TJyxx.YNTKMS_Errmsg.str();
            return false;
        }
    } else if (TJyxx.ZY_PAY_TKMSCS == "M" && is_inpatient()) {
        return hold_inpatient_refund(log, general, kChannel, serial,
                                     "健康之路院内优先退款返回值(0:失败 1:成功 2:不执行):", PReCode,
                                     PERRMSG);
    }
    // Other combinations, such as an outpatient refund with an empty mode, need no preparation and
    // let the refund go on.
    return true;
}

// A refund the platform definitely refused gives the held amount back.
void release_refund(db::Query& log, const std::string& serial) {
    log_step(".开始.明确错误解冻----------------------");
    // Only mode "Y" held an amount, so only it is released. The step lines are logged for every
    // refund the first reply refused.
    if (!TJyxx.MZ_PAY_TKMSCS.empty() && TJyxx.MZ_PAY_TKMSCS.front() == 'Y' && is_outpatient()) {
        SF_SF_PAY_TKDJJE_JD(log, kChannel, serial, TJyxx.ERRMSG, TJyxx.JFJE00, TJyxx.JFBZ00,
                            TJyxx.ZFMXBH, TJyxx.ZFFS00, TJyxx.BRID00, TJyxx.MZZYBZ);
    }
    log_step(".结束.明确错误解冻----------------------");
}

// The order query after a reply that left the outcome open: the polling
// form, then one final query that decides. A query whose own code is not
// the platform's success code decides nothing ("not done"); one that answers
// "paid" for another order or amount, or with a channel state that says the
// payment did not happen, leaves the order unresolved.
QueryOutcome query_order(db::Query& log, db::Query& general, const std::string& serial,
                         const std::vector<FieldRow>& order, text::Counted& PReCode,
                         text::Counted& PERRMSG, std::string& PMsgMx0) {
    const bool refund = is_refund();
    log_step(".开始.订单查询----------------------");
    // Kind "2" selects the query URL in both directions. The post's own kind below is "3" for a
    // refund and "2" for a payment.
    TJyxx.UrlStr = Get_JKZLDMF_Url(TJyxx.serveraddr, TJyxx.JFBZ00, "2");
    if (refund) jkzldmf::read_refunded_payment(general, serial);
    const std::vector<std::string> fields = jkzldmf::order_fields(serial, false);
    // The polling wait comes first, and the final query below runs whatever the wait saw.
    wait_for_outcome(serial, {.channel = kChannel, .url = TJyxx.UrlStr, .fields = fields});

    std::string reply;
    if (!simulated()) {
        Exe_JKZLDMF_IdHTTP_Post(TJyxx.UrlStr, fields, refund ? "3" : "2", reply);
    } else if (refund) {
        reply = std::string(TJyxx.PAY_Virtual_Query == "Y" ? forms::JKZL_XML_JYCX_TK_error
                                                           : forms::JKZL_XML_JYCX_TK);
    } else {
        reply = std::string(forms::JKZL_XML_JYCX_JK);
    }
    TJyxx.OutXmlStr_JYCX = reply;
    log_line("健康之路订单查询返回报文:" + reply);

    jkzldmf::Reply r = jkzldmf::read_reply(reply);
    // An unreadable reply becomes a blank reply with code 8888 and a parse message. The code then
    // goes through Get_JKZLDMF_PayZT like any platform code.
    if (!r.read) {
        r = jkzldmf::Reply{};
        r.RespCode = "8888";
        r.RespMessage = "健康之路当面付解析订单查询返回xml异常!";
    }
    TJyxx.RespCode_JYCX = r.RespCode;
    TJyxx.RespMessage_JYCX = r.RespMessage;
    TJyxx.OrderId_JYCX = r.OrderId;
    TJyxx.TransactionId_JYCX = r.TransactionId;
    TJyxx.PAYZT0_JYCX = Get_JKZLDMF_PayZT(r.RespCode, "2");
    TJyxx.PAYMC0_JYCX = Get_JKZLDMF_PayMC(r.RespCode, "2");
    PMsgMx0 = reply;

    // Only an answer the platform itself calls successful can say "done".
    const bool answered = TJyxx.PAYZT0_JYCX == "1";
    bool result = false;
    std::string contradiction;
    if (refund) {
        TJyxx.OrderState = r.OrderState;
        TJyxx.BZ0000 += "->退款查询:" + r.RespCode + "|" + r.OrderState + "|";
        TJyxx.PAYZT0_TKCXZT = Get_JKZLDMF_PayZT(r.OrderState, "6");
        // A refund is done only when the query's own code and the refund's order state (table "6")
        // both map to "1". A successful query with a state mapping elsewhere gives not_done, with
        // the state as PReCode.
        result = answered && TJyxx.PAYZT0_TKCXZT == "1";
        if (!result) {
            PReCode = r.OrderState;
            PERRMSG =
                "退款订单查询失败:" +
                (r.RespMessage.empty() ? Get_JKZLDMF_PayMC(r.OrderState, "6") : r.RespMessage);
        } else {
            PReCode = "10000";
            PERRMSG = r.RespMessage;
        }
        // Kind "4" records the refund query. Its failure only lowers Update_Result, and the
        // outcome stands.
        TJyxx.Update_Result = record_outcome(log, serial, r.RespCode, "4", TJyxx.BZ0000, reply, "",
                                             r.OrderState, r.RespMessage);
        log_line("查询退款订单.更新院内日志表BM_ZFRZ00:成功标志:[" +
                 flag_text(TJyxx.Update_Result) + "]HIS订单流水号:[" + serial + "]");
    } else {
        TJyxx.TradeResult = r.TradeResult;
        TJyxx.TradeState = r.TradeState;
        TJyxx.BZ0000 += "->交款查询:" + r.RespCode + "|" + r.TradeResult + "|" + r.TradeState;
        TJyxx.PAYZT0_ZFJG = Get_JKZLDMF_PayZT(r.TradeResult, "5");
        TJyxx.PAYMC0_ZFJG = Get_JKZLDMF_PayMC(r.TradeResult, "5");
        TJyxx.PAYZT0_QDZT = Get_JKZLDMF_PayZT(r.TradeState, "4");
        TJyxx.PAYMC0_QDZT = Get_JKZLDMF_PayMC(r.TradeState, "4");
        // A payment is done when the query succeeded and the trade result (table "5") maps to "1".
        // The channel state (table "4") only serves to catch contradictions below.
        result = answered && TJyxx.PAYZT0_ZFJG == "1";
        // Two cases become a contradiction: a paid result with an unpaid channel state, or a paid
        // answer whose fields do not match the order or amount. Either marks the order unresolved
        // instead of done.
        if (result && jkzldmf::unpaid_state(r.TradeState)) {
            contradiction = "订单查询应答自相矛盾:支付结果[" + r.TradeResult + "]渠道状态[" +
                            r.TradeState + "->" + TJyxx.PAYMC0_QDZT + "]";
        } else if (result) {
            contradiction = paid_answer_mismatch(jkzldmf::answered_fields(order, serial, r, reply));
        }
        if (!result) {
            PReCode = r.TradeResult;
            PERRMSG =
                "交款订单查询失败:" + (r.RespMessage.empty() ? TJyxx.PAYMC0_ZFJG : r.RespMessage);
        } else {
            PReCode = "10000";
            PERRMSG = r.RespMessage;
        }
        TJyxx.Update_Result = record_outcome(log, serial, r.RespCode, "2", TJyxx.BZ0000, reply,
                                             r.TradeState, r.TradeResult, r.RespMessage);
        // The query may name the order where the payment reply did not: the
        // order's returned serials and a later cancellation use them.
        if (!r.OrderId.empty()) {
            Update_ZFRZMX_JKFHZ0(log, serial, "OrderId", r.OrderId);
            TJyxx.OrderId = r.OrderId;
        }
        if (!r.TransactionId.empty()) {
            Update_ZFRZMX_JKFHZ0(log, serial, "TransactionId", r.TransactionId);
            TJyxx.TransactionId = r.TransactionId;
        }
        log_line("查询订单更新院内日志表BM_ZFRZ00:成功标志:[" + flag_text(TJyxx.Update_Result) +
                 "]HIS订单流水号:[" + serial + "]");
    }
    QueryOutcome outcome = result ? QueryOutcome::done : QueryOutcome::not_done;
    // A contradiction turns even a done query into unresolved, so pay_or_refund neither counts it
    // as success nor cancels it.
    if (!contradiction.empty()) {
        hold_unresolved(log, serial, contradiction, PReCode, PERRMSG);
        outcome = QueryOutcome::unresolved;
    }
    log_step(".结束.订单查询----------------------");
    return outcome;
}

// A payment the query did not show as made is cancelled on the platform, so
// that the payer is not charged later for an order the hospital gave up. The
// call fails either way.
void cancel_payment(db::Query& log, const std::string& serial, text::Counted& PReCode,
                    text::Counted& PERRMSG, std::string& PMsgMx0) {
    log_step(".开始.撤销订单----------------------");
    // Kind "3" selects the cancellation URL, and the post below uses kind "4".
    TJyxx.UrlStr = Get_JKZLDMF_Url(TJyxx.serveraddr, TJyxx.JFBZ00, "3");
    const std::vector<std::string> fields = jkzldmf::order_fields(serial, true);
    std::string reply;
    if (!simulated()) {
        Exe_JKZLDMF_IdHTTP_Post(TJyxx.UrlStr, fields, "4", reply);
    } else {
        reply = std::string(forms::JKZL_XML);
    }
    TJyxx.OutXmlStr_DDCX = reply;
    log_line("健康之路撤销订单返回报文:" + reply);

    jkzldmf::Reply r = jkzldmf::read_reply(reply);
    if (!r.read) {
        r = jkzldmf::Reply{};
        r.RespCode = "8888";
        r.RespMessage = "健康之路当面付解析撤销订单返回xml异常!";
    }
    TJyxx.RespCode_DDCX = r.RespCode;
    TJyxx.RespMessage_DDCX = r.RespMessage;
    TJyxx.OrderId_DDCX = r.OrderId;
    TJyxx.TransactionId_DDCX = r.TransactionId;
    TJyxx.BZ0000 += "->撤销订单:" + r.RespCode;
    TJyxx.PAYZT0_DDCX = Get_JKZLDMF_PayZT(r.RespCode, "3");
    PReCode = r.RespCode;
    // PReCode carries the platform's code either way. The success text quotes the OrderId and
    // TransactionId kept from the payment reply or the query, and asks the cashier to check that
    // the money came back.
    if (TJyxx.PAYZT0_DDCX != "1") {
        PERRMSG = "撤销订单失败:" + r.RespMessage;
    } else {
        PERRMSG = "撤销订单成功:平台流水号:[" + TJyxx.OrderId + "] 渠道流水号:[" +
                  TJyxx.TransactionId + "] 交易金额:[" + amount_text(TJyxx.JFJE00) + "]," +
                  "请核对该笔金额是否已退回病人实际账户!";
    }
    PMsgMx0 = reply;
    // Kind "3" records the cancellation, with no channel state or trade result stored.
    TJyxx.Update_Result =
        record_outcome(log, serial, r.RespCode, "3", TJyxx.BZ0000, reply, "", "", r.RespMessage);
    log_line("撤销订单更新院内日志表BM_ZFRZ00:成功标志:[" + flag_text(TJyxx.Update_Result) +
             "]HIS订单流水号:[" + serial + "]");
    log_step(".结束.撤销订单----------------------");
}

bool pay_or_refund(db::Query& rows, db::Query& log, db::Query& general, const std::string& serial,
                   text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    // When the platform cannot be reached, nothing is recorded as sent and no refund is prepared.
    if (!jkzldmf::check_connectivity(PReCode, PERRMSG)) return false;

    TJyxx.UrlStr = Get_JKZLDMF_Url(TJyxx.serveraddr, TJyxx.JFBZ00, "1");
    log_step(".开始.整理发送报文----------------------");
    const std::vector<FieldRow> order = order_rows(rows, serial);
    const std::vector<std::string> fields = jkzldmf::sent_fields(order);
    log_step(".结束.整理发送报文----------------------");
    // The request is recorded on the log header before refund preparation, so a stop during
    // preparation still leaves the request stored.
    Update_YN_ZFRZ00(log, serial, "", "", TJyxx.InXmlStr, "", "", "100");

    if (is_refund() && !prepare_refund(log, general, serial, PReCode, PERRMSG)) return false;
    // JKZXZTBZ may already be "N", for example after a failed inpatient hold. Any value but "Y"
    // ends the call here with PReCode and PERRMSG as they stand.
    if (TJyxx.JKZXZTBZ != "Y") return false;

    std::string reply;
    if (!simulated()) {
        // The execution flag moves to "3" just before the real post and to "2" after a failed
        // reply. A simulated exchange never sets "3".
        Exe_Update_ZXZTBZ(log, serial, TJyxx.MZZYBZ, TJyxx.JFBZ00, "3");
        Exe_JKZLDMF_IdHTTP_Post(TJyxx.UrlStr, fields, TJyxx.JFBZ00, reply);
    } else if (TJyxx.PAY_Virtual_Error != "Y") {
        // Barcode methods 24 and 25 get their own canned reply. PAY_Virtual_Error "Y" forces the
        // error reply instead.
        const bool barcode = TJyxx.ZFFS00 == 24 || TJyxx.ZFFS00 == 25;
        reply = std::string(barcode ? forms::JKZL_XML_WXZFB : forms::JKZL_XML);
    } else {
        reply = std::string(forms::JKZL_XML_Error);
    }
    TJyxx.OutXmlStr = reply;
    log_line("健康之路接口返回报文:" + reply);
    Update_YN_ZFRZ00(log, serial, "", "", "", reply, "", "101");

    jkzldmf::Reply r;
    // An empty reply gets code 9999 without parsing. An unparsable one also gets 9999 with its own
    // message, and both are then mapped like a platform code.
    if (text::Trim(reply).empty()) {
        r.RespCode = "9999";
        r.RespMessage = "健康之路当面付返回报文为空!";
    } else {
        r = jkzldmf::read_reply(reply);
        if (!r.read) {
            r = jkzldmf::Reply{};
            r.RespCode = "9999";
            r.RespMessage = "健康之路当面付解析返回xml异常!";
        }
    }
    TJyxx.respCode = r.RespCode;
    TJyxx.RespMessage = r.RespMessage;
    TJyxx.OrderId = r.OrderId;
    TJyxx.TransactionId = r.TransactionId;
    PReCode = r.RespCode;
    PERRMSG = r.RespMessage;
    PMsgMx0 = reply;
    TJyxx.BZ0000 += "->接口交互:" + r.RespCode;
    TJyxx.PAYZT0_Refund = Get_JKZLDMF_PayZT(r.RespCode, "1");
    TJyxx.PAYMC0_Refund = Get_JKZLDMF_PayMC(r.RespCode, "1");
    Update_YN_ZFRZ00(log, serial, PReCode.str(), PERRMSG.str(), "", "", TJyxx.BZ0000, "102");
    log_line("接口返回明细:返回码(RespCode):[" + r.RespCode + "][" + TJyxx.PAYMC0_Refund + "]" +
             " 返回信息(RespMessage):[" + r.RespMessage + "]" + " 平台流水号(OrderId):[" +
             r.OrderId + "]" + " 渠道流水号(TransactionId):[" + r.TransactionId + "]");

    if (TJyxx.PAYZT0_Refund != "1") {
        Exe_Update_ZXZTBZ(log, serial, TJyxx.MZZYBZ, TJyxx.JFBZ00, "2");
    }
    // write_back runs for every reply, successful or not, so whatever a failed reply returned is
    // kept as well.
    jkzldmf::write_back(order, log, serial, reply);

    bool result = TJyxx.PAYZT0_Refund == "1";
    // Only a refund the first reply refused is released. A refund later decided by the query keeps
    // its hold.
    if (!result && is_refund()) release_refund(log, serial);
    // A payment the platform calls made must be this order's payment.
    if (result && !is_refund() &&
        !accept_paid_answer(log, serial, jkzldmf::answered_fields(order, serial, r, reply),
                            PReCode, PERRMSG)) {
        return false;
    }

    // Table "8" says, from the first reply's code, whether the outcome is still open. "Y" hands
    // the decision to the query, whose outcome replaces the first answer.
    TJyxx.PAY_QueryState = Get_JKZLDMF_PayZT(r.RespCode, "8");
    if (TJyxx.PAY_QueryState == "Y") {
        const QueryOutcome outcome =
            query_order(log, general, serial, order, PReCode, PERRMSG, PMsgMx0);
        // Only done counts as success. Unresolved and not_done both fail the call, and only a
        // not_done payment is cancelled.
        result = outcome == QueryOutcome::done;
        // An unresolved order is left as it stands for the hospital to
        // check: cancelling it would decide what nobody knows.
        if (outcome == QueryOutcome::not_done && !is_refund()) {
            cancel_payment(log, serial, PReCode, PERRMSG, PMsgMx0);
        }
    }
    return result;
}

}  // namespace

bool Exe_JKZLDMF_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                     std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                     std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    jkzldmf::start_call(AQuery02, serial, PReCode, PERRMSG, PMsgMx0);
    // The opening line follows start_call. log_end is written on either return value of
    // pay_or_refund, but an exception skips it.
    log_begin();
    const bool result =
        pay_or_refund(AQuery00, AQuery01, AQuery02, serial, PReCode, PERRMSG, PMsgMx0);
    log_end();
    return result;
}

}  // namespace paxtide::channels
