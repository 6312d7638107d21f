// The YL channel's final order query after the polling form, and what it
// keeps on the order's log header.
#include <exception>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/polling_episode.h"
#include "paxtide/channels/query_outcome_log.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/channels/yl/yl_channel.h"
#include "paxtide/channels/yl/yl_exchange.h"
#include "paxtide/channels/yl/yl_reply.h"
#include "paxtide/channels/yl/yl_request.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {
namespace yl {
namespace {

// The final query's reply, or the canned one under simulation.
Answer final_query_reply(const std::string& request) {
    if (TJyxx.PAY_Virtual_Open == "Y") {
        return canned(TJyxx.PAY_Virtual_Query == "Y" ? forms::QROF_Xml_Const_Error
                                                     : forms::QROF_Xml_Const_Success);
    }
    return call_library(request);
}

// A trade state that says the order did not and will not move money: the
// payment closed or failed (and was given back), the refund refused.
bool definitely_not_done(std::string_view state) {
    const std::string s = text::LowerCase(state);
    return is_refund() ? s == "refund_fail" : s == "closed" || s == "fail";
}

// What the query's answer decides. The platform's success code is its word
// that the money moved, unless the trade state it names says otherwise; a
// query that failed by its own code is no paid answer, whatever state it
// names.
QueryOutcome judge(bool answered) {
    if (!answered) return QueryOutcome::unresolved;
    const std::string& state = TJyxx.DLL_trade_status;
    if (TJyxx.RespCode_JYCX == kSuccess) {
        return state.empty() || Get_YL_Pay_JKZTMC(state, "6") == "1" ? QueryOutcome::done
                                                                     : QueryOutcome::unresolved;
    }
    return definitely_not_done(state) ? QueryOutcome::not_done : QueryOutcome::unresolved;
}

QueryOutcome final_query(db::Query& log, db::Query& fields, db::Query& general,
                         const std::vector<FieldRow>& order, const std::string& serial,
                         text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    log_step(".开始.整理订单查询报文----------------------");
    TJyxx.InXmlStr_JYCX = Get_YL_PAY_XML_DDCX(general, serial);
    log_line(TJyxx.InXmlStr_JYCX);
    log_step(".结束.整理订单查询报文----------------------");

    log_step(".开始.弹出订单查询等待页面----------------------");
    const std::string channel = TJyxx.ZFQDBM.empty() ? std::string(kChannel) : TJyxx.ZFQDBM;
    wait_for_outcome(serial, {.channel = channel,
                              .request = TJyxx.InXmlStr_JYCX,
                              .platform_serial = TJyxx.PTLSH0,
                              .channel_serial = TJyxx.QDLSH0});
    log_step(".结束.弹出订单查询等待页面----------------------");

    log_step(".开始.订单查询交互----------------------");
    log_step(".开始.执行Dll查询订单----------------------");
    const Answer answer = final_query_reply(TJyxx.InXmlStr_JYCX);
    log_line("订单查询.Dll执行状态(0:成功-1:失败):[" + std::to_string(answer.result) +
             "] 返回信息:[" + answer.error + "]");
    log_line(answer.reply);
    log_step(".结束.执行Dll查询订单----------------------");
    log_step(".结束.订单查询交互----------------------");

    TJyxx.OutXmlStr_JYCX = answer.reply;
    const Reply r = read_reply(answer.reply);
    const bool answered = answer.code != "-9999" && r.read && r.answered;
    if (r.read) {
        TJyxx.RespCode_JYCX = r.result;
        TJyxx.DLL_trade_status = r.trade_status;
        TJyxx.Dll_ErrMsg_DDCX = r.errmsg;
        TJyxx.Dll_PTLSH0_DDCX = r.out_trade_no;
        TJyxx.Dll_QDLSH0_DDCX = r.trade_no;
    }
    if (!answered) {
        // Why the query says nothing, for the cashier and the log header.
        TJyxx.Dll_ErrMsg_DDCX =
            text::NullValue(answer.error, text::Trim(answer.reply).empty()
                                              ? "异常:执行医联DLL[pay_client.dll]返回报文为空值!"
                                              : "解析返回xml异常");
    }
    TJyxx.DLL_trade_Name = Get_YL_Pay_JKZTMC(TJyxx.DLL_trade_status, "1");
    TJyxx.BZ0000 = "result:" + TJyxx.RespCode_JYCX + "|trade_status:" + TJyxx.DLL_trade_status +
                   "|out_trade_no:" + TJyxx.Dll_PTLSH0_DDCX + "|trade_no:" + TJyxx.Dll_QDLSH0_DDCX;
    Update_YL_Pay_JYCX(log, serial, TJyxx.respCode.str(), TJyxx.respMsg.str(),
                       TJyxx.DLL_trade_status, "", answer.reply, TJyxx.BZ0000, "2");
    if (!TJyxx.Dll_PTLSH0_DDCX.empty())
        Update_ZFRZMX_JKFHZ0(fields, serial, "out_trade_no", TJyxx.Dll_PTLSH0_DDCX);
    if (!TJyxx.Dll_QDLSH0_DDCX.empty())
        Update_ZFRZMX_JKFHZ0(fields, serial, "trade_no", TJyxx.Dll_QDLSH0_DDCX);
    log_line("订单查询.查询结果(result):[" + TJyxx.RespCode_JYCX + "]" +
             "交易状态(trade_status):[" + TJyxx.DLL_trade_status + "]" + TJyxx.DLL_trade_Name +
             " 平台流水号(out_trade_no):[" + TJyxx.Dll_PTLSH0_DDCX + "]" +
             " 渠道流水号(trade_no):[" + TJyxx.Dll_QDLSH0_DDCX + "]");

    PMsgMx0 = answer.reply;
    const QueryOutcome outcome = judge(answered);
    if (outcome == QueryOutcome::done) {
        PReCode = std::string(kSuccess);
        PERRMSG = "订单查询状态成功";
        // The query that says paid is held to the order as the payment
        // reply is.
        if (!is_refund() && !accept_paid_answer(log, serial, answered_fields(order, answer.reply),
                                                PReCode, PERRMSG)) {
            return QueryOutcome::unresolved;
        }
        return QueryOutcome::done;
    }
    PReCode = text::gbk_cut(TJyxx.DLL_trade_status, 200);
    PERRMSG =
        "订单查询失败!" + text::gbk_cut(TJyxx.respMsg.str() + "|" + TJyxx.Dll_ErrMsg_DDCX, 200);
    if (outcome == QueryOutcome::not_done) {
        // The platform has nothing to cancel: the order failed on its side.
        log_step(".开始.订单撤销----------------------");
        log_step(".结束.订单撤销----------------------");
        return outcome;
    }
    // Still open, contradictory or unanswered: the platform cannot cancel
    // it, so it stays to be settled against the platform's records.
    leave_unresolved(log, serial, kPlatform, PERRMSG);
    PReCode = std::string(kUnresolvedCode);
    return outcome;
}

}  // namespace

bool query_order(db::Query& log, db::Query& fields, db::Query& general,
                 const std::vector<FieldRow>& order, const std::string& serial,
                 text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    log_step(".开始.订单查询----------------------");
    QueryOutcome outcome = QueryOutcome::unresolved;
    try {
        outcome = final_query(log, fields, general, order, serial, PReCode, PERRMSG, PMsgMx0);
    } catch (const std::exception& e) {
        // The payment was sent: whatever failed here, its outcome is open.
        log_line("订单查询异常:" + std::string(e.what()));
        PERRMSG = "订单查询异常！" + std::string(e.what());
        PMsgMx0 = PERRMSG.str();
        leave_unresolved(log, serial, kPlatform, PERRMSG);
        PReCode = std::string(kUnresolvedCode);
        outcome = QueryOutcome::unresolved;
    }
    // The mark must outlive the caller's rollback of a failed call.
    if (outcome == QueryOutcome::unresolved && TJyxx.COMMIT == "Y") ExecuteSQL(log, "COMMIT");
    log_step(".结束.订单查询----------------------");
    return outcome == QueryOutcome::done;
}

}  // namespace yl

std::string Get_YL_PAY_XML_DDCX(db::Query& AQuery, std::string_view ADDLSH0) {
    return yl::query_document(order_rows(AQuery, ADDLSH0), ADDLSH0, TJyxx.JFBZ00,
                              is_inpatient() ? TJyxx.appid_ZY : TJyxx.appid);
}

bool Update_YL_Pay_JYCX(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view ARespCode,
                        std::string_view ArespMsg, std::string_view ATradeResult,
                        std::string_view /*ATradeState*/, std::string_view AoutData,
                        std::string_view ABZ0000, std::string_view AUPLX00) {
    (void)ArespMsg;
    const bool done = Get_YL_Pay_JKZTMC(ATradeResult, "6") == "1";
    return write_query_columns(AQryUpdate, ADDLSH0, AUPLX00,
                               {.reply = AoutData,
                                .remark = ABZ0000,
                                .code = ARespCode,
                                .code_name = Get_YL_Pay_JKZTMC(ARespCode, "0"),
                                .result = ATradeResult,
                                .result_name = Get_YL_Pay_JKZTMC(ATradeResult, "1"),
                                .verdict_code = done ? "00" : "99",
                                .verdict_message = done ? "交易成功" : "交易失败"});
}

}  // namespace paxtide::channels
