// The VM channel's order queries: the final query after the polling form,
// the stand-alone query and what both keep on the order's log header.
#include <exception>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/polling_episode.h"
#include "paxtide/channels/query_outcome_log.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/channels/vm/vm_channel.h"
#include "paxtide/channels/vm/vm_exchange.h"
#include "paxtide/channels/vm/vm_reply.h"
#include "paxtide/channels/vm/vm_request.h"
#include "paxtide/channels/vm/vm_transport.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {
namespace vm {
namespace {

// Gives the display name of a status through the lookup's mode "1". The log line and the
// stand-alone query's summary both use it.
std::string status_name(std::string_view status) {
    return Get_VMPay_JKZTMC(status, "1");
}

// A status counts as finished only when the lookup with mode "6" gives "1". Both queries decide
// success by this test, and Update_VMPay_JYCX applies the same test for its verdict.
bool finished(std::string_view status) {
    return Get_VMPay_JKZTMC(status, "6") == "1";
}

// The final query's reply, or the canned one under simulation.
Answer final_query_reply(const std::string& address) {
    // Simulation here follows PAY_Virtual_Open alone, and PAY_Virtual_Query picks the error reply
    // over the normal one.
    if (TJyxx.PAY_Virtual_Open == "Y") {
        Answer canned;
        canned.reply = std::string(TJyxx.PAY_Virtual_Query == "Y"
                                       ? forms::VMPAY_Trading_Const_JK_JYCX_Error
                                       : forms::VMPAY_Trading_Const_JK_JYCX);
        return canned;
    }
    return get(address);
}

// The query reply's serials: the refund's own names, or the payment's.
void read_serials(const Reply& r, bool refund) {
    // A refund query names its serials out_trade_no and trade_no, and a payment query names them
    // id and channel_id. Both end up in the same two context fields.
    TJyxx.Dll_PTLSH0_DDCX = refund ? r.out_trade_no : r.id;
    TJyxx.Dll_QDLSH0_DDCX = refund ? r.trade_no : r.channel_id;
}

// Builds the query address, shows the polling form until it returns, asks once and records
// whatever came back before deciding. `answered` separates a readable reply from an empty or
// unparseable one, and that feeds `open`.
bool final_query(db::Query& log, db::Query& fields, const std::string& serial,
                 text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0,
                 bool& open) {
    const bool refund = is_refund();
    log_step(".开始.整理订单查询报文----------------------");
    TJyxx.DLL_JYCX_In = Get_VMPay_JYCX(log, serial);
    log_line("订单查询请求url:" + TJyxx.DLL_JYCX_In);
    log_step(".结束.整理订单查询报文----------------------");

    log_step(".开始.弹出订单查询等待页面----------------------");
    // The form gets the context's channel code when one is set, otherwise VMPAY.
    const std::string channel = TJyxx.ZFQDBM.empty() ? std::string(kChannel) : TJyxx.ZFQDBM;
    wait_for_outcome(serial, {.channel = channel, .request = TJyxx.DLL_JYCX_In});
    log_step(".结束.弹出订单查询等待页面----------------------");

    log_step(".开始.订单查询.接口交互----------------------");
    const Answer answer = final_query_reply(TJyxx.DLL_JYCX_In);
    log_line("订单查询.返回报文:" + answer.reply);
    log_line("订单查询.返回报文(异常信息):" + TJyxx.OutErrStr);
    log_step(".结束.订单查询.接口交互----------------------");

    log_step(".开始.订单查询.解析返回报文----------------------");
    std::string reply = answer.reply;
    bool answered = true;
    // An empty reply replaces the caller's code and message with "error" and the transport's error
    // text. That text is also stored as the reply.
    if (text::Trim(reply).empty()) {
        answered = false;
        TJyxx.Dll_ReCode_DDCX = "error";
        TJyxx.DLL_trade_status = "error";
        TJyxx.Dll_ErrMsg_DDCX =
            text::NullValue(text::Trim(TJyxx.OutErrStr), "接口返回异常:接口未正确返回信息!");
        TJyxx.Dll_PTLSH0_DDCX.clear();
        TJyxx.Dll_QDLSH0_DDCX.clear();
        reply = TJyxx.Dll_ErrMsg_DDCX;
        PReCode = "error";
        PERRMSG = TJyxx.Dll_ErrMsg_DDCX;
        PMsgMx0 = PERRMSG.str();
    } else if (const Reply r = read_reply(reply); r.read) {
        TJyxx.Dll_ReCode_DDCX = r.result;
        TJyxx.Dll_ErrMsg_DDCX = r.faildes;
        TJyxx.DLL_trade_status = r.status;
        read_serials(r, refund);
        // Only non-empty serials are written to the order's returned rows, so a reply without them
        // keeps what the payment reply wrote.
        if (!TJyxx.Dll_PTLSH0_DDCX.empty())
            Update_ZFRZMX_JKFHZ0(fields, serial, "id", TJyxx.Dll_PTLSH0_DDCX);
        if (!TJyxx.Dll_QDLSH0_DDCX.empty())
            Update_ZFRZMX_JKFHZ0(fields, serial, "channel_id", TJyxx.Dll_QDLSH0_DDCX);
    } else {
        answered = false;
        TJyxx.Dll_ReCode_DDCX = "9999";
        TJyxx.Dll_ErrMsg_DDCX = "院内支付解析返回报文异常!";
        TJyxx.DLL_trade_status.clear();
        TJyxx.Dll_PTLSH0_DDCX.clear();
        TJyxx.Dll_QDLSH0_DDCX.clear();
    }
    // DLL_JYCX_Out holds the reply, or the error text for an empty one. The payment path checks
    // its answered fields against this value.
    TJyxx.DLL_JYCX_Out = reply;
    TJyxx.DLL_trade_Name = status_name(TJyxx.DLL_trade_status);
    // The remark kept on the header looks like result:success|id:A1|channel_id:C9|status:S, with
    // the values as read. Cleared serials leave empty slots.
    TJyxx.BZ0000 = "result:" + TJyxx.Dll_ReCode_DDCX + "|" + "id:" + TJyxx.Dll_PTLSH0_DDCX + "|" +
                   "channel_id:" + TJyxx.Dll_QDLSH0_DDCX + "|status:" + TJyxx.DLL_trade_status;
    Update_VMPay_JYCX(log, serial, TJyxx.Dll_ReCode_DDCX, TJyxx.Dll_ErrMsg_DDCX,
                      TJyxx.DLL_trade_status, "", reply, TJyxx.BZ0000, "2");
    log_line("订单查询.返回结果(result):[" + TJyxx.Dll_ReCode_DDCX + "]" +
             Get_VMPay_JKZTMC(TJyxx.Dll_ReCode_DDCX, "0") + " 支付平台状态(status):[" +
             TJyxx.DLL_trade_status + "]" + TJyxx.DLL_trade_Name +
             (refund ? " 平台流水号(out_trade_no):[" : " 平台流水号(id):[") +
             TJyxx.Dll_PTLSH0_DDCX + "]" +
             (refund ? " 渠道流水号(trade_no):[" : " 渠道流水号(channel_id):[") +
             TJyxx.Dll_QDLSH0_DDCX + "]" + " 错误信息(faildes):[" + TJyxx.Dll_ErrMsg_DDCX + "]");
    log_step(".结束.订单查询.解析返回报文----------------------");

    // A finished status wins even when result is not success. PERRMSG becomes the code's name and
    // PMsgMx0 the query reply.
    if (finished(TJyxx.DLL_trade_status)) {
        PReCode = "success";
        PERRMSG = Get_VMPay_JKZTMC(TJyxx.Dll_ReCode_DDCX, "0");
        PMsgMx0 = reply;
        return true;
    }
    // Only a status that says the money did not and will not move settles
    // the order as failed; anything else leaves it to be settled.
    open = !answered || !definitely_not_done(TJyxx.DLL_trade_status);
    return false;
}

}  // namespace

// Only "0" and "6" are final; every other status, the empty one included, leaves the order open.
bool definitely_not_done(std::string_view status) {
    return status == "0" || status == "6";
}

bool query_order(db::Query& log, db::Query& general, const std::string& serial,
                 text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0,
                 bool& open) {
    (void)general;
    // Reset first, so that a false return with open still false means the platform settled the
    // order as not done.
    open = false;
    log_step(".开始.订单查询----------------------");
    bool result = false;
    try {
        // The same query both records the header and writes the returned fields.
        result = final_query(log, log, serial, PReCode, PERRMSG, PMsgMx0, open);
    } catch (const std::exception& e) {
        log_line("订单查询异常:" + std::string(e.what()));
        PReCode = "9999";
        PERRMSG = "订单查询异常！";
        PMsgMx0 = PERRMSG.str();
        open = true;
        result = false;
    }
    log_step(".结束.订单查询----------------------");
    return result;
}

}  // namespace vm

// For example, serial "A 1" gives the query address followed by system_id=A+1&userid= and the
// encoded appid. The AQuery argument is not read.
std::string Get_VMPay_JYCX(db::Query& /*AQuery*/, std::string_view ADDLSH0) {
    return vm::query_address(TJyxx.serveraddr, is_refund()) + "system_id=" +
           vm::form_encoded(ADDLSH0) + "&" + "userid=" + vm::form_encoded(TJyxx.appid);
}

// The verdict code is "success" only when ATradeResult passes the mode "6" lookup, whatever
// ARespCode says. ATradeState is not read.
bool Update_VMPay_JYCX(db::Query& AQryUpdate, std::string_view ADDLSH0,
                       std::string_view ARespCode, std::string_view ArespMsg,
                       std::string_view ATradeResult, std::string_view /*ATradeState*/,
                       std::string_view AoutData, std::string_view ABZ0000,
                       std::string_view AUPLX00) {
    const bool done = Get_VMPay_JKZTMC(ATradeResult, "6") == "1";
    const std::string code_name = Get_VMPay_JKZTMC(ARespCode, "0");
    const std::string result_name = Get_VMPay_JKZTMC(ATradeResult, "1");
    return write_query_columns(AQryUpdate, ADDLSH0, AUPLX00,
                               {.reply = AoutData,
                                .remark = ABZ0000,
                                .code = ARespCode,
                                .code_name = code_name,
                                .result = ATradeResult,
                                .result_name = result_name,
                                .verdict_code = done ? "success" : "fail",
                                .verdict_message = ArespMsg});
}

// Sends the order's sent rows to the query address, reads the reply into the context and writes it
// to the log three ways. It never polls and never marks the order unresolved.
bool Exe_YN_PAY_DDCX(db::Query& AQuery00, db::Query& AQuery02, std::string_view ADDLSH0,
                     text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    const bool refund = is_refund();
    PReCode.clear();
    PERRMSG.clear();
    PMsgMx0.clear();
    TJyxx.respCode.clear();
    TJyxx.respMsg.clear();
    TJyxx.DLL_trade_status.clear();
    TJyxx.OutErrStr.clear();
    TJyxx.JKLXMC = TJyxx.MKLXMC;
    std::string address = vm::query_address(TJyxx.serveraddr, refund);
    set_log_context(serial, vm::kTag, "交款", "退款");
    if (is_outpatient()) {
        // The stand-alone query names itself where the side stands.
        const std::size_t side = TJyxx.LogTem.rfind(".门诊.");
        if (side != std::string::npos) TJyxx.LogTem.insert(side + 7, ".订单查询");
    }
    // Simulation here uses only the method flag and PAY_Virtual_Open, without the listed
    // simulation or Get_SFMNJH that the payment path consults.
    TJyxx.SFMNJH = simulated_success_flag(TJyxx.ZFFS00, {24, 25});
    if (TJyxx.PAY_Virtual_Open == "Y") TJyxx.SFMNJH = "Y";

    log_begin();
    const std::vector<FieldRow> order = order_rows(AQuery00, serial);
    address += vm::query_string(order, serial, TJyxx.JFJE00, vm::field_key());
    log_line("请求报文:" + address);

    vm::Answer answer;
    if (TJyxx.SFMNJH != "N") {
        const bool error = TJyxx.PAY_Virtual_Error == "Y";
        answer.reply = std::string(refund ? (error ? forms::VMPAY_Trading_Const_TK_JYCX_Error
                                                   : forms::VMPAY_Trading_Const_TK_JYCX)
                                          : (error ? forms::VMPAY_Trading_Const_JK_JYCX_Error
                                                   : forms::VMPAY_Trading_Const_JK_JYCX));
    } else {
        answer = vm::get(address);
    }
    log_line("返回报文:" + answer.reply);

    // An empty reply clears the payment serials and leaves DLL_trade_status empty from the reset
    // above, so the call returns false.
    if (text::Trim(answer.reply).empty()) {
        TJyxx.respCode = "error";
        TJyxx.respMsg = text::NullValue(text::Trim(TJyxx.OutErrStr), "接口未返回报文!");
        TJyxx.OrderId.clear();
        TJyxx.TransactionId.clear();
    } else if (const vm::Reply r = vm::read_reply(answer.reply); r.read) {
        TJyxx.respCode = r.result;
        TJyxx.respMsg = r.faildes;
        TJyxx.DLL_trade_status = r.status;
        // A refund query fills the query serials and leaves OrderId and TransactionId as they
        // were; a payment query does the reverse.
        if (refund) {
            TJyxx.Dll_PTLSH0_DDCX = r.out_trade_no;
            TJyxx.Dll_QDLSH0_DDCX = r.trade_no;
        } else {
            TJyxx.OrderId = r.id;
            TJyxx.TransactionId = r.channel_id;
        }
    } else {
        // For an unreadable reply the status stays empty, so the result is false.
        TJyxx.respCode = "9999";
        TJyxx.respMsg = "院内支付订单查询解析返回报文异常!";
    }
    const std::string code = TJyxx.respCode.str();
    const std::string status = TJyxx.DLL_trade_status;
    PReCode = code;
    PERRMSG = "接口返回状态:(成功:success 失败:fail):[" + code + "] 订单状态:[" + status + "(" +
              vm::status_name(status) + ")]" + " 提示信息:[" + TJyxx.respMsg.str() + "]";
    PMsgMx0 = answer.reply;
    log_line(PERRMSG.str());

    // The log row gets the code and message, the returned rows get the reply's members, and the
    // header gets the outcome with AUPLX00 "5", the variant without a remark.
    Update_YN_ZFRZ00(AQuery00, serial, code, TJyxx.respMsg.str(), address, answer.reply, "", "1");
    vm::write_back(order, AQuery02, serial, answer.reply);
    Update_VMPay_JYCX(AQuery00, serial, code, TJyxx.respMsg.str(), status, "", answer.reply, "",
                      "5");
    log_end();
    // Both tests must pass. For example, code "SUCCESS" (compared in lower case) with a status
    // that is not finished returns false.
    return text::LowerCase(code) == "success" && vm::finished(status);
}

}  // namespace paxtide::channels
