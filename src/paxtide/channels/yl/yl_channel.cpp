#include "paxtide/channels/yl/yl_channel.h"

#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/reply_xml.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/channels/yl/yl_client.h"
#include "paxtide/channels/yl/yl_exchange.h"
#include "paxtide/channels/yl/yl_reply.h"
#include "paxtide/channels/yl/yl_request.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/forms/simulation_replies.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {
namespace yl {
namespace {

bool barcode() {
    return TJyxx.ZFFS00 == 24 || TJyxx.ZFFS00 == 25;
}

// Nothing of an earlier call may be taken for this one's answer.
void start_call(text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    PReCode.clear();
    PERRMSG.clear();
    PMsgMx0.clear();
    TJyxx.respCode.clear();
    TJyxx.respMsg.clear();
    for (std::string* v :
         {&TJyxx.Dll_ReCode, &TJyxx.Dll_ErrMsg, &TJyxx.InXmlStr, &TJyxx.OutXmlStr,
          &TJyxx.InXmlStr_JYCX, &TJyxx.OutXmlStr_JYCX, &TJyxx.BZ0000, &TJyxx.PTLSH0, &TJyxx.QDLSH0,
          &TJyxx.RespCode_JYCX, &TJyxx.DLL_trade_status, &TJyxx.DLL_trade_Name,
          &TJyxx.Dll_ErrMsg_DDCX, &TJyxx.Dll_PTLSH0_DDCX, &TJyxx.Dll_QDLSH0_DDCX, &TJyxx.FormState,
          &TJyxx.SFJYCX}) {
        v->clear();
    }
}

// The hospital's side of an inpatient refund before the platform hears of
// it. False when the refund must stop here.
bool hold_refund(db::Query& rows, db::Query& fields, std::string_view serial,
                 text::Counted& PReCode, text::Counted& PERRMSG) {
    if (!is_refund() || !is_inpatient() || TJyxx.ZY_PAY_TKMSCS != "M") return true;
    return hold_inpatient_refund(fields, rows, kChannel, serial,
                                 "医联院内优先退款返回值(0:失败 1:成功 2:不执行):", PReCode,
                                 PERRMSG);
}

// The library's answer to the payment or refund, or the canned one.
Answer exchange(const std::string& request) {
    if (TJyxx.SFMNJH != "N") {
        return canned(TJyxx.PAY_Virtual_Error == "Y" ? forms::QROF_Xml_Const_Error
                                                     : forms::QROF_Xml_Const_Success);
    }
    return call_library(request);
}

// The reply's code, message and serials into the context. True when the
// library took the request but its answer says nothing readable (it failed
// inside, answered nothing or answered something that is not the
// platform's reply): the platform may have carried it out all the same.
bool read_payment_reply(const Answer& answer) {
    std::string code, message;
    bool unknown = false;
    const Reply r = read_reply(answer.reply);
    if (answer.code == "-9999") {
        code = "9999";
        message = answer.error;
        unknown = true;
    } else if (text::Trim(answer.reply).empty()) {
        code = "9999";
        message = text::NullValue(answer.error, "异常:执行医联DLL[pay_client.dll]返回报文为空值!");
        unknown = true;
    } else if (!r.read || !r.answered) {
        code = "9999";
        message = "解析返回xml异常";
        unknown = true;
    } else {
        code = r.result;
        message = r.errmsg;
        TJyxx.PTLSH0 = r.out_trade_no;
        TJyxx.QDLSH0 = r.trade_no;
    }
    TJyxx.respCode = code;
    TJyxx.respMsg = message;
    return unknown;
}

bool pay_or_refund(db::Query& rows, db::Query& fields, db::Query& general,
                   const std::string& serial, text::Counted& PReCode, text::Counted& PERRMSG,
                   std::string& PMsgMx0) {
    set_log_context(serial, kTag, "交款", "退款");
    TJyxx.SFMNJH = Get_SFMNJH(general);
    log_begin();
    log_order_request(serial, false);

    log_step(".开始.整理报文数据----------------------");
    const std::vector<FieldRow> order = order_rows(rows, serial);
    TJyxx.InXmlStr = payment_document(order);
    log_line(TJyxx.InXmlStr);
    log_step(".结束.整理报文数据----------------------");

    if (!hold_refund(rows, fields, serial, PReCode, PERRMSG)) return false;
    if (TJyxx.JKZXZTBZ != "Y") return false;
    if (TJyxx.PAY_Virtual_Open == "Y") TJyxx.SFMNJH = "Y";

    log_step(".开始.执行Dll(pay_client.dll)----------------------");
    const Answer answer = exchange(TJyxx.InXmlStr);
    TJyxx.Dll_ReCode = answer.code;
    TJyxx.Dll_ErrMsg = answer.error;
    TJyxx.OutXmlStr = answer.reply;
    log_line("Dll执行状态(0:成功-1:失败):[" + std::to_string(answer.result) + "] 返回信息:[" +
             answer.error + "]");
    log_line(answer.reply);
    log_step(".结束.执行Dll(pay_client.dll)----------------------");
    log_step(".开始.解析返回报文----------------------");

    if (answer.code == "-9999" && !answer.reached) {
        // The library was never called: nothing reached the platform.
        const std::string message = "接口调用失败 返回信息:[" + answer.error + "]";
        log_line(message);
        host_message_box(message);
        TJyxx.JKZXZTBZ = "N";
        PReCode = answer.code;
        PERRMSG = message;
        Update_YN_ZFRZ00(rows, serial, answer.code, message, TJyxx.InXmlStr, "", "", "1");
        return false;
    }

    const bool unknown = read_payment_reply(answer);
    PReCode = text::gbk_cut(TJyxx.respCode.str(), 200);
    PERRMSG = text::gbk_cut(TJyxx.respMsg.str(), 200);
    PMsgMx0 = answer.reply;
    Update_YN_ZFRZ00(rows, serial, TJyxx.respCode.str(), TJyxx.respMsg.str(), TJyxx.InXmlStr,
                     answer.reply, "", "1");
    log_line("交易状态(result)(00:交易成功 其他:交易失败):[" + TJyxx.respCode.str() + "]" +
             " 交易结果(errmsg):[" + TJyxx.respMsg.str() + "]" + " 平台流水号(out_trade_no):[" +
             TJyxx.PTLSH0 + "]" + " 渠道流水号(trade_no):[" + TJyxx.QDLSH0 + "]");
    log_step(".开始.循环解析返回报文----------------------");
    write_back_returned(order, fields, serial, [&](const std::string& key) {
        return reply_element_text(answer.reply, key);
    });
    log_step(".结束.循环解析返回报文----------------------");

    if (Get_YL_Pay_JKZTMC(TJyxx.respCode.str(), "2") == "1") {
        TJyxx.SFJYCX = "N";
        // The platform's word that the money moved must be about this order.
        return accept_paid_answer(rows, serial, answered_fields(order, answer.reply), PReCode,
                                  PERRMSG);
    }
    // A barcode payer may still be paying; a request the library took and
    // never answered may have been carried out. Either is asked after.
    TJyxx.SFJYCX = barcode() || unknown ? "Y" : "N";
    if (TJyxx.SFJYCX != "Y") return false;
    return query_order(rows, fields, general, order, serial, PReCode, PERRMSG, PMsgMx0);
}

}  // namespace

Answer call_library(const std::string& request) {
    Answer a;
    a.result = Exe_YL_pay_client_Dll(request, a.reply, a.code, a.error, &a.reached);
    return a;
}

Answer canned(std::string_view reply) {
    Answer a;
    a.result = 0;
    a.code = "0";
    a.reached = true;
    a.reply = std::string(reply);
    return a;
}

std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           const std::string& reply) {
    return echoed_fields(order,
                         [&](const std::string& key) { return reply_element_text(reply, key); });
}

}  // namespace yl

std::string Get_YL_PAY_XML(db::Query& AQuery, std::string_view ADDLSH0) {
    return yl::payment_document(order_rows(AQuery, ADDLSH0));
}

bool Exe_YL_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    yl::start_call(PReCode, PERRMSG, PMsgMx0);
    const bool result =
        yl::pay_or_refund(AQuery00, AQuery01, AQuery02, serial, PReCode, PERRMSG, PMsgMx0);
    log_end();
    return result;
}

}  // namespace paxtide::channels
