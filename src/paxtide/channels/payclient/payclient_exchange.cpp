#include "paxtide/channels/payclient/payclient_exchange.h"

#include <string>

#include "common/text_helpers.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/channels/payclient/payclient_library.h"
#include "paxtide/channels/payclient/payclient_request.h"
#include "paxtide/channels/payclient/platform_result.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/payment_log.h"
#include "ui/prompts.h"

namespace paxtide {
namespace {

constexpr std::string_view kAccepted = "000000";
constexpr std::string_view kNewOutpatientFile = "门诊建档";

std::string dashes(std::size_t count) {
    return std::string(count, '-');
}

void log(const std::string& line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

void log_waiting() {
    log(dashes(54) + "等待交互" + dashes(54));
}

void log_reply() {
    log("返回信息:respCode=[" + TJyxx.respCode.str() + "]respMsg=[" + TJyxx.respMsg.str() + "]");
    log(text::Trim(TJyxx.outParams));
}

// The reply's code and message; a client that could not be called leaves
// no reply, and its reason is the message.
void take_reply(int32_t length, const text::Counted& reason) {
    const PayclientReply reply = parse_payclient_reply(TJyxx.outParams, length);
    TJyxx.respCode = reply.respCode;
    TJyxx.respMsg = reply.respMsg;
    if (length < 0 && TJyxx.respMsg.empty()) TJyxx.respMsg = reason;
}

// The line that says whose payment the exchange is about.
std::string order_line(std::string_view ADDLSH0) {
    std::string line = "订单流水号=[" + text::Trim(ADDLSH0) + "]接口名称=[" +
                       text::Trim(TJyxx.JKLXMC) + "]支付方式=[" + text::Trim(TJyxx.ZFFSMC) +
                       "]操作员=[" + text::Trim(TYgxx.ZWXM00);
    if (TJyxx.MZZYBZ == "1") {
        line += "]住院号=[" + text::Trim(TBrxx.ZYH000);
    } else {
        line += "]病人ID=[" + text::Trim(TBrxx.BRID00);
    }
    return line + "]病人姓名=[" + text::Trim(TBrxx.BRXM00) + "]";
}

// After a real payment that opens a new outpatient file or pays an admission
// deposit, the platform's result belongs on the payment document at once,
// whatever the caller said about committing: the money has moved.
void transfer_platform_result(db::Query& AQuery, db::Query& AQrycomm, db::Query& AQryUpdate,
                              double AJKLXBH, std::string_view ADDLSH0) {
    const bool new_file = TJyxx.ZYHGHH == kNewOutpatientFile && TJyxx.ZYGHID > 0 && AJKLXBH == 2;
    const bool deposit = TJyxx.JKLXBH == 21 && TJyxx.JFDJH0 > 0 && AJKLXBH != 0;
    if (!new_file && !deposit) return;
    const std::string side = new_file ? "门诊建档" : "住院建档";
    log(side + "修改缴费表的记录begin");
    ExecuteSQL(AQrycomm, "COMMIT");
    // The money has moved: a document that cannot take the result does not
    // undo the payment (the cashier would charge again), but it must not go
    // unnoticed either; the order's log row keeps the platform's result.
    if (!Exe_MZJDDJ_update(AQuery, AQrycomm, AQryUpdate, ADDLSH0,
                           new_file ? TJyxx.ZYGHID : TJyxx.JFDJH0, AJKLXBH)) {
        log(side + "修改缴费表的记录失败:订单流水号=[" + std::string(ADDLSH0) +
            "],请按支付日志补登缴费单");
        ui::message_box(side + "缴费单未能写入支付结果,请按订单流水号[" + std::string(ADDLSH0) +
                        "]补登");
    }
    ExecuteSQL(AQrycomm, "COMMIT");
    log(side + "修改缴费表的记录end");
}

}  // namespace

bool Exe_Payclient_Service(db::Query& AQuery, db::Query& /*AQrycomm*/, db::Query& /*AQryUpdate*/,
                           double AJKLXBH, text::Counted& AReCode, text::Counted& AErrmsg,
                           text::Counted& /*AErrStr*/) {
    TJyxx.respCode.clear();
    TJyxx.respMsg.clear();
    TJyxx.JSON_STR.clear();
    TJyxx.param.clear();
    TJyxx.extra.clear();
    TJyxx.JKLXMC = Get_JKLXMC(AQuery, AJKLXBH, 0);
    TJyxx.transType = Get_JKLXMC(AQuery, AJKLXBH, 1);

    TJyxx.JSON_STR = payclient_setup_request(TJyxx.transType);
    TJyxx.inParams = TJyxx.JSON_STR;

    log("▼" + dashes(54) + "设置服务begin" + dashes(62));
    log(text::Trim(TJyxx.inParams));
    log_waiting();

    const int32_t length = Exe_payTrans(TJyxx.inParams, AErrmsg, AJKLXBH);
    take_reply(length, AErrmsg);

    log_reply();
    log("▲" + dashes(54) + "设置服务end" + dashes(62));

    AReCode = TJyxx.respCode.str();
    return TJyxx.respCode == kAccepted;
}

bool Exe_Payclient_DLL(db::Query& AQuery, db::Query& AQrycomm, db::Query& AQryUpdate,
                       double AJKLXBH, std::string_view ADDLSH0, text::Counted& AReCode,
                       text::Counted& AErrmsg, text::Counted& AErrStr) {
    // The order serial may live in a field this exchange rewrites.
    const std::string order(ADDLSH0);
    TJyxx.respCode.clear();
    TJyxx.respMsg.clear();
    // A simulated or unrecorded exchange has no reply of its own; it must not
    // record the set-up's reply as the payment's.
    TJyxx.outParams.clear();
    TJyxx.inParams = Get_JSON(AQuery, order, AJKLXBH);
    TJyxx.JKLXMC = Get_JKLXMC(AQuery, AJKLXBH, 0);

    const std::string side = TJyxx.MZZYBZ == "1" ? "住院" : "门诊";
    log("▼" + dashes(54) + side + "begin" + dashes(62));
    log(order_line(order));
    log(TJyxx.inParams);
    log_waiting();

    if (!Exe_update(AQuery, order, "", TJyxx.inParams, "", AJKLXBH, 0)) {
        TJyxx.respCode = "999999";
        TJyxx.respMsg = "DLL执行修改日志表异常！";
    } else if (TJyxx.SFMNJH == "Y") {
        TJyxx.respCode = kAccepted;
        TJyxx.respMsg = "模拟支付成功";
    } else {
        const int32_t length = Exe_payTrans(TJyxx.inParams, AErrmsg, AJKLXBH);
        take_reply(length, AErrmsg);
    }

    log_reply();
    log("▲" + dashes(54) + side + "end" + dashes(62));

    TJyxx.result =
        Exe_update(AQuery, order, text::Trim(TJyxx.respCode.str()), text::Trim(TJyxx.outParams),
                   text::Trim(TJyxx.respMsg.str()), AJKLXBH, 1);
    // The platform's acceptance must answer this order: the fields it sent
    // and expects back are the reply's members of the same names.
    if (AJKLXBH != 0 && TJyxx.respCode == kAccepted && TJyxx.SFMNJH != "Y") {
        const std::vector<channels::AnsweredField> fields =
            channels::echoed_fields(order_rows(AQryUpdate, order), [](const std::string& key) {
                return text::Get_SuperJson_values(TJyxx.outParams, key);
            });
        text::Counted reason;
        if (!channels::accept_paid_answer(AQryUpdate, order, fields, TJyxx.respCode, reason)) {
            TJyxx.respMsg = reason;
        }
    }

    AReCode = TJyxx.respCode.str();
    AErrmsg = TJyxx.respMsg.str();
    AErrStr = text::Trim(TJyxx.outParams);

    if (TJyxx.respCode != kAccepted) return false;
    if (TJyxx.SFMNJH != "Y") transfer_platform_result(AQuery, AQrycomm, AQryUpdate, AJKLXBH, order);
    return true;
}

}  // namespace paxtide
