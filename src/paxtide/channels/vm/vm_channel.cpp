#include "paxtide/channels/vm/vm_channel.h"

#include <cmath>
#include <vector>

#include "common/net_helpers.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/channels/vm/vm_exchange.h"
#include "paxtide/channels/vm/vm_reply.h"
#include "paxtide/channels/vm/vm_request.h"
#include "paxtide/channels/vm/vm_transport.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/payment_log.h"
#include "paxtide/hospital/refund_hold.h"

namespace paxtide::channels {
namespace vm {
namespace {

bool barcode() {
    return TJyxx.ZFFS00 == 24 || TJyxx.ZFFS00 == 25;
}

bool outpatient_refund_held() {
    return TJyxx.MZ_PAY_TKMSCS == "Y" && is_outpatient() && is_refund();
}

// Nothing of an earlier call may be taken for this one's answer.
void start_call(db::Query& general, text::Counted& PReCode, text::Counted& PERRMSG,
                std::string& PMsgMx0) {
    PReCode.clear();
    PERRMSG.clear();
    PMsgMx0.clear();
    TJyxx.respCode.clear();
    TJyxx.respMsg.clear();
    for (std::string* v :
         {&TJyxx.UrlStr, &TJyxx.outParams, &TJyxx.OutErrStr, &TJyxx.DLL_JYCX_In,
          &TJyxx.DLL_JYCX_Out, &TJyxx.OrderId, &TJyxx.TransactionId, &TJyxx.Dll_ReCode_DDCX,
          &TJyxx.Dll_ErrMsg_DDCX, &TJyxx.DLL_trade_status, &TJyxx.Dll_PTLSH0_DDCX,
          &TJyxx.Dll_QDLSH0_DDCX, &TJyxx.BZ0000, &TJyxx.FormState, &TJyxx.SFJYCX,
          &TJyxx.DMIPDZ}) {
        v->clear();
    }
    TJyxx.ZHDJZT = "N";
    // The exports name the interface before they call the channel.
    if (TJyxx.JKLXMC.empty()) TJyxx.JKLXMC = Get_JKLXMC(general, TJyxx.JKLXBH, 0);
}

// Without a configured terminal address the platform is told this machine's.
void record_terminal_address(db::Query& general, std::string_view serial) {
    if (!TJyxx.POS_IP.empty()) return;
    TJyxx.DMIPDZ = text::GetHostIP();
    if (!TJyxx.DMIPDZ.empty()) Update_BM_ZFRZMX_VALUE0(general, serial, "POSIP", TJyxx.DMIPDZ);
}

// Barcode methods reach the platform; other methods simulate unless the
// side's list leaves them out, when the payment detail decides.
std::string simulated_interaction(db::Query& general) {
    std::string flag = simulated_success_flag(TJyxx.ZFFS00, {24, 25});
    if (flag == "Y") {
        const std::string listed = listed_simulation();
        if (!listed.empty()) flag = listed;
    }
    if (flag == "N") flag = Get_SFMNJH(general);
    if (TJyxx.PAY_Virtual_Open == "Y") flag = "Y";
    return flag;
}

// The hospital's side of a refund before the platform hears of it. False
// when the refund must stop here.
bool hold_refund(db::Query& rows, db::Query& fields, std::string_view serial,
                 text::Counted& PReCode, text::Counted& PERRMSG) {
    if (!is_refund()) return true;
    if (outpatient_refund_held() &&
        !hold_outpatient_refund(fields, kChannel, serial, PReCode, PERRMSG)) {
        return false;
    }
    if (TJyxx.ZY_PAY_TKMSCS == "M" && is_inpatient()) {
        return hold_inpatient_refund(fields, rows, kChannel, serial,
                                     "Vomar院内优先退款返回值(0:失败 1:成功 2:不执行):", PReCode,
                                     PERRMSG);
    }
    return true;
}

// The order's fields it sent and expects back (FSLX00 "2"), each with the
// top-level member of the same name in `reply`.
std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           const std::string& reply) {
    return echoed_fields(order,
                         [&](const std::string& key) { return returned_member(reply, key); });
}

// The platform's reply to the payment or refund, or the canned one.
Answer exchange(const std::string& address) {
    if (TJyxx.SFMNJH != "N") {
        Answer canned;
        canned.sent = true;
        canned.reply = std::string(TJyxx.PAY_Virtual_Error == "Y" ? forms::VMPAY_Trading_Const_Error
                                                                  : forms::VMPAY_Trading_Const);
        return canned;
    }
    return get(address);
}

// The reply's code, message and serials into the context, and what the
// caller is given.
void read_payment_reply(const Answer& answer, text::Counted& PReCode, text::Counted& PERRMSG,
                        std::string& PMsgMx0) {
    std::string code, message;
    PMsgMx0 = answer.reply;
    if (answer.outcome_unknown) {
        // The platform's own word for an answer it cannot give yet: the
        // order query finds out.
        code = "unknown";
        message = "Vomar支付平台未应答,交易结果未知,转订单查询:" + answer.error;
        PMsgMx0 = message;
    } else if (text::Trim(answer.reply).empty()) {
        code = "error";
        message = text::NullValue(TJyxx.OutErrStr, "接口返回异常:接口未正确返回信息!");
        PMsgMx0 = message;
    } else if (const Reply r = read_reply(answer.reply); r.read) {
        code = r.result;
        message = r.faildes;
        TJyxx.OrderId = r.id;
        TJyxx.TransactionId = r.channel_id;
    } else {
        code = "9999";
        message = "院内支付解析返回报文异常!";
    }
    if (text::LowerCase(code) == "success" && message.empty()) message = "交易成功";
    TJyxx.respCode = code;
    TJyxx.respMsg = message;
    PReCode = code;
    PERRMSG = message;
    log_line("返回码(result):[" + code + "] 名称:[" + Get_VMPay_JKZTMC(code, "0") + "]" +
             " 返回信息(faildes):[" + message + "]" + " 平台流水号(id):[" + TJyxx.OrderId + "]" +
             " 渠道流水号(channel_id):[" + TJyxx.TransactionId + "]");
}

// A refund the platform refused gives the outpatient hold back.
void release_refund_hold(db::Query& fields, const std::string& serial,
                         const text::Counted& PReCode) {
    if (text::LowerCase(PReCode.str()) != "fail" || !outpatient_refund_held()) return;
    const std::string amount = amount_text(std::fabs(TJyxx.JFJE00));
    log_step(".开始.退款.解除冻结----------------------");
    log_line("接口返回码:[" + PReCode.str() + "]" +
             "(success：成功，fail:代表失败，unknown:状态不明确) 当状态为fail直接解冻 ");
    log_line("解冻->订单流水号:[" + serial + "] 金额:[" + amount + "]");
    SF_SF_PAY_TKDJJE_JD(fields, kChannel, serial, TJyxx.ERRMSG, TJyxx.JFJE00, TJyxx.JFBZ00,
                        TJyxx.ZFMXBH, TJyxx.ZFFS00, TJyxx.BRID00, TJyxx.MZZYBZ);
    log_step(".结束.退款.解除冻结----------------------");
    TJyxx.ZHDJZT = "M";
}

// What is left to tell after a failed refund: the hospital's refusal mark of
// a hospital-first discharge refund, and the amount still held.
void conclude_refund(db::Query& fields, const std::string& serial, bool result,
                     text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    if (PReCode.str() == "fail" && TJyxx.JKLXBH == 43 && is_inpatient() && is_refund()) {
        log_step(".开始.平台退款失败.更新院内优先退款标志----------------------");
        Exe_Update_TQTK00(fields, TJyxx.BRID00, serial, TJyxx.JFBZ00, "4");
        log_step(".结束.平台退款失败.更新院内优先退款标志----------------------");
    }
    if (!result && outpatient_refund_held() && TJyxx.ZHDJZT == "Y") {
        const std::string notice = "  提示信息:该笔交易失败,院内已冻结部分金额,请及时核对冲正!";
        PERRMSG = PERRMSG.str() + notice;
        PMsgMx0 += notice;
    }
}

bool pay_or_refund(db::Query& rows, db::Query& fields, db::Query& general,
                   const std::string& serial, text::Counted& PReCode, text::Counted& PERRMSG,
                   std::string& PMsgMx0) {
    record_terminal_address(general, serial);
    std::string address = payment_address(TJyxx.serveraddr, is_refund());
    set_log_context(serial, kTag, "交款", "退款");
    TJyxx.SFMNJH = simulated_interaction(general);

    log_begin();
    log_order_request(serial, true);
    log_line("请求url:" + address);
    const std::vector<FieldRow> order = order_rows(rows, serial);
    address += query_string(order, serial, TJyxx.JFJE00, field_key());
    TJyxx.UrlStr = address;
    log_line("请求报文:" + address);

    if (!hold_refund(rows, fields, serial, PReCode, PERRMSG)) return false;
    if (TJyxx.JKZXZTBZ != "Y") return false;

    const Answer answer = exchange(address);
    TJyxx.outParams = answer.reply;
    log_line("返回报文:" + answer.reply);
    log_line("返回报文(异常信息):" + TJyxx.OutErrStr);
    read_payment_reply(answer, PReCode, PERRMSG, PMsgMx0);

    log_step(".开始.更新院内日志表----------------------");
    Update_YN_ZFRZ00(rows, serial, PReCode.str(), PERRMSG.str(), address, answer.reply, "", "1");
    write_back(order, fields, serial, answer.reply);

    // The platform's word that the money moved must be about this order: a
    // payment answered for another serial or amount is neither booked nor
    // refused, and the order is left for the hospital to check. A refund's
    // reply is left unchecked, as the other HTTP platforms leave theirs.
    bool result = text::LowerCase(PReCode.str()) == "success";
    if (result && !is_refund() &&
        !accept_paid_answer(rows, serial, answered_fields(order, answer.reply), PReCode,
                            PERRMSG)) {
        log_step(".结束.更新院内日志表----------------------");
        return false;
    }
    const bool unknown = text::LowerCase(PReCode.str()) == "unknown";
    // A request the platform never received cannot have moved money: there
    // is nothing to wait for.
    TJyxx.SFJYCX = !result && answer.sent && (barcode() || unknown) ? "Y" : "N";
    if (TJyxx.SFJYCX == "Y") {
        bool open = false;
        result = query_order(fields, general, serial, PReCode, PERRMSG, PMsgMx0, open);
        // The query that says paid is held to the order as the payment reply
        // is.
        if (result && !is_refund() &&
            !accept_paid_answer(rows, serial, answered_fields(order, TJyxx.DLL_JYCX_Out),
                                PReCode, PERRMSG)) {
            result = false;
        }
        if (open) {
            // The platform cannot cancel an order: one it has not settled
            // stays to be settled against its records.
            PReCode = "unknown";
            leave_unresolved(rows, serial, kPlatform, PERRMSG);
            // The mark must outlive the caller's rollback of a failed call.
            if (TJyxx.COMMIT == "Y") ExecuteSQL(rows, "COMMIT");
        }
    }
    if (is_refund()) {
        release_refund_hold(fields, serial, PReCode);
        conclude_refund(fields, serial, result, PReCode, PERRMSG, PMsgMx0);
    }
    log_step(".结束.更新院内日志表----------------------");
    return result;
}

}  // namespace

void write_back(const std::vector<FieldRow>& order, db::Query& fields, std::string_view serial,
                std::string_view reply) {
    write_back_returned(order, fields, serial,
                        [&](const std::string& key) { return returned_member(reply, key); });
}

}  // namespace vm

bool Exe_YN_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    vm::start_call(AQuery02, PReCode, PERRMSG, PMsgMx0);
    const bool result =
        vm::pay_or_refund(AQuery00, AQuery01, AQuery02, serial, PReCode, PERRMSG, PMsgMx0);
    log_end();
    return result;
}

}  // namespace paxtide::channels
