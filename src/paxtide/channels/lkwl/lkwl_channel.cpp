/*
 * Runs an LKWL barcode payment or refund for one order. Exe_LKWL_PAY clears everything left from
 * an earlier call, logs the request, then hands over to pay_or_refund. pay_or_refund builds the
 * XML document from the order's field rows and decides whether the call is simulated. It then
 * calls the hospital web service or takes a catalogue reply, and stores the reply's flag, message
 * and serials in TJyxx. It also records the exchange on the order header, writes back returned
 * fields, and holds a "paid" answer to the order's own number and amount. Logging uses paired
 * begin and end lines built from the dash helpers.
 */
#include "paxtide/channels/lkwl/lkwl_channel.h"

#include <cmath>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/lkwl/lkwl_exchange.h"
#include "paxtide/channels/lkwl/lkwl_reply.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/channels/reply_xml.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {
namespace lkwl {

std::string dashes_54() {
    return std::string(54, '-');
}

std::string dashes_62() {
    return std::string(62, '-');
}

// A section line is 54 dashes, the word, and 54 more dashes; the begin and end lines use 54 dashes
// before and 62 after.
void section(std::string_view word) {
    log_line(dashes_54() + std::string(word) + dashes_54());
}

// Only SoapError is turned into an Answer; the error text goes to `error`, and the log names the
// operation.
Answer call_service(std::string_view url, std::string_view operation, std::string_view document) {
    Answer answer;
    try {
        answer.reply = soap_call(WSFromHospitalSoap, url, operation, document);
    } catch (const SoapError& e) {
        answer.error = e.what();
        answer.outcome_unknown = e.outcome_unknown();
        log_line("调用" + std::string(kPlatform) + "服务[" + std::string(operation) +
                 "]异常:" + answer.error);
    }
    return answer;
}

namespace {

std::string side_word() {
    return is_inpatient() ? "住院院内" : "门诊院内";
}

// Nothing of an earlier call may be taken for this one's answer.
void start_call(text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    PReCode.clear();
    PERRMSG.clear();
    PMsgMx0.clear();
    // These context fields feed the log, the header record and the reply checks below, so stale
    // values would be taken for this call's answer.
    for (std::string* v : {&TJyxx.XmlStr, &TJyxx.OutXmlStr, &TJyxx.IsSuccess, &TJyxx.IsSuccess_mc,
                           &TJyxx.MessageStr, &TJyxx.TradeNo, &TJyxx.OpenUserID}) {
        v->clear();
    }
}

void log_request(const std::string& serial) {
    log_line("▼" + dashes_54() + side_word() + "begin" + dashes_62());
    // Inpatients are named by their admission number, and outpatients by patient ID.
    const std::string who = is_inpatient() ? "]住院号=[" + text::Trim(TJyxx.ZYHGHH.str())
                                            : "]病人ID=[" + text::FloatTostr_bd(TJyxx.BRID00);
    log_line("订单流水号=[" + serial + "]接口名称=[" + TJyxx.JKLXMC + "]支付方式=[" +
             TJyxx.ZFFSMC + "]操作员=[" + text::Trim(TJyxx.CZYXM0.str()) + who + "]病人姓名=[" +
             TBrxx.BRXM00 + "]交易金额=[" + amount_text(TJyxx.JFJE00) + "]");
    log_line(text::Trim(TJyxx.inParams));
    section("院内整理数据");
}

// The platform handles the barcode methods; every other method, and every
// method while the hospital simulates its platforms, takes the catalogue's
// reply without a call.
std::string simulated_interaction() {
    std::string flag = simulated_success_flag(TJyxx.ZFFS00, {24, 25});
    // PAY_Virtual_Open "Y" forces simulation whatever the payment method.
    if (TJyxx.PAY_Virtual_Open == "Y") flag = "Y";
    return flag;
}

Answer exchange(const std::string& document) {
    // In simulation, PAY_Virtual_Error "Y" gives the catalogue's refusal, and otherwise its
    // success reply.
    if (TJyxx.SFMNJH == "Y") {
        Answer canned;
        canned.reply = std::string(simulated_reply(TJyxx.PAY_Virtual_Error));
        return canned;
    }
    // The operation follows the direction: the refund operation for a refund, the pay operation
    // otherwise.
    return call_service(TJyxx.serveraddr,
                        is_refund() ? "FWC_IF_Barcode_Pay_Refund" : "FWC_IF_Barcode_Pay", document);
}

// The reply's flag, message and serials into the context.
void read_payment_reply(const std::string& reply) {
    if (!text::Trim(reply).empty()) {
        if (const Reply r = read_reply(reply); r.read) {
            TJyxx.IsSuccess = r.IsSuccess;
            TJyxx.MessageStr = r.Message;
            TJyxx.TradeNo = r.TradeNo;
            TJyxx.OpenUserID = r.OpenUserID;
        } else {
            // A reply that is not XML gets code "99" so that it cannot pass as a success.
            TJyxx.IsSuccess = "99";
            TJyxx.MessageStr = "解析返回xml异常";
        }
    } else {
        // No flag is no payment; the cashier is told so in words.
        TJyxx.MessageStr = std::string(kPlatform) + "返回报文为空,交易未成功!";
    }
    // An empty reply leaves IsSuccess empty (start_call cleared it), so its name is the failure
    // text.
    TJyxx.IsSuccess_mc = success_name(TJyxx.IsSuccess);
}

void write_back(const std::vector<FieldRow>& order, db::Query& fields, std::string_view serial,
                std::string_view reply) {
    for (const FieldRow& row : order) {
        // Only rows marked as returned are looked up, by their ZDBM00 element name; empty values
        // are logged but not written.
        if (!is_returned(row)) continue;
        const std::string value = reply_element_text(reply, row.ZDBM00);
        log_line("[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + value);
        if (!value.empty()) Update_ZFRZMX_JKFHZ0(fields, serial, row.ZDBM00, value);
    }
}

// A call that brought no reply: recorded on the order with the transport's
// words. One the platform may have carried out is neither paid nor failed.
void conclude_without_reply(db::Query& log, const std::string& serial, const Answer& answer,
                            text::Counted& PReCode, text::Counted& PERRMSG,
                            std::string& PMsgMx0) {
    PMsgMx0 = answer.error;
    // With the outcome unknown, the header gets an empty code, and hold_unresolved sets PReCode
    // and PERRMSG and leaves the order open.
    if (answer.outcome_unknown) {
        Update_YN_ZFRZ00(log, serial, "", answer.error, TJyxx.XmlStr, answer.error, "", "");
        hold_unresolved(log, serial,
                        std::string(kPlatform) + "已收到请求但未应答,交易结果未知(" +
                            answer.error + ")",
                        PReCode, PERRMSG);
        return;
    }
    // A call known not to have reached the platform ends with code "99" and the transport's words.
    PReCode = "99";
    PERRMSG = "调用" + std::string(kPlatform) + "服务失败:" + answer.error;
    Update_YN_ZFRZ00(log, serial, PReCode.str(), PERRMSG.str(), TJyxx.XmlStr, answer.error, "",
                     "");
}

bool pay_or_refund(db::Query& rows, db::Query& fields, const std::string& serial,
                   text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    // The rows are read once and reused for the document, the write-back and the paid-answer
    // check.
    const std::vector<FieldRow> order = order_rows(rows, serial);
    TJyxx.XmlStr = lkwl_order_document(order);
    log_line(TJyxx.XmlStr);
    TJyxx.SFMNJH = simulated_interaction();
    log_line("是否本地模拟交互(Y:是 N:否):[" + TJyxx.SFMNJH + "]");
    section("等待交互");

    const Answer answer = exchange(TJyxx.XmlStr);
    // Any error means no reply was read, so the reply path below is skipped entirely.
    if (!answer.error.empty()) {
        TJyxx.OutXmlStr = answer.error;
        conclude_without_reply(rows, serial, answer, PReCode, PERRMSG, PMsgMx0);
        return false;
    }
    TJyxx.OutXmlStr = answer.reply;
    read_payment_reply(answer.reply);
    PReCode = TJyxx.IsSuccess;
    PERRMSG = TJyxx.MessageStr;
    PMsgMx0 = answer.reply;
    section("解析返回xml");
    log_line("订单流水号:[" + serial + "] 是否成功(IsSuccess):[" + TJyxx.IsSuccess + "] 结果:[" +
             TJyxx.IsSuccess_mc + "]消息(Message):[" + TJyxx.MessageStr +
             "]渠道流水号(TradeNo)=[" + TJyxx.TradeNo + "]平台流水号(OpenUserID)=[" +
             TJyxx.OpenUserID + "]");
    section("接口返回");
    log_line(answer.reply);

    // The header is written before the paid-answer check, so the raw reply is kept even when the
    // answer is then held.
    Update_YN_ZFRZ00(rows, serial, TJyxx.IsSuccess, TJyxx.MessageStr, TJyxx.XmlStr, answer.reply,
                     "", "");
    write_back(order, fields, serial, answer.reply);

    // The platform's word that the money moved must be about this order: a
    // payment answered for another order or amount is neither booked nor
    // refused, and the order is left for the hospital to check.
    if (TJyxx.IsSuccess == "1" && !is_refund() &&
        !accept_paid_answer(rows, serial, answered_fields(order, answer.reply), PReCode,
                            PERRMSG)) {
        return false;
    }
    return true;
}

}  // namespace

// Any value other than "Y" gives the success reply.
std::string_view simulated_reply(std::string_view failure_switch) {
    return failure_switch == "Y" ? forms::LKWL_Xml_Error : forms::LKWL_Xml;
}

std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           std::string_view reply) {
    // The reply's OutTradeNo and TotalAmount, and the returned fields, are read from the reply by
    // element name and compared with what the order sent.
    return carried_and_echoed_fields(order, {"OutTradeNo", "TotalAmount"},
                                     [&](const std::string& key) {
                                         return reply_element_text(reply, key);
                                     });
}

}  // namespace lkwl

std::string lkwl_order_document(const std::vector<FieldRow>& order) {
    std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<xml>\r\n<head>\r\n";
    for (const FieldRow& row : order) {
        // Only rows whose FSLX00 is "0" or "2" go into the head; each row's trimmed XML000 is
        // inserted as it stands, followed by CR LF.
        if (row.FSLX00 != "0" && row.FSLX00 != "2") continue;
        document += text::Trim(row.XML000) + "\r\n";
    }
    document += "</head>\r\n<body></body>\r\n<sign></sign>\r\n</xml>\r\n";
    return document;
}

std::string Get_LKWL_XML(db::Query& AQuery, std::string_view ADDLSH0) {
    return lkwl_order_document(order_rows(AQuery, ADDLSH0));
}

// The third query is not used; the result is pay_or_refund's, and the end line is always logged.
bool Exe_LKWL_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query&, std::string_view ADDLSH0,
                  text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    lkwl::start_call(PReCode, PERRMSG, PMsgMx0);
    lkwl::log_request(serial);
    const bool result = lkwl::pay_or_refund(AQuery00, AQuery01, serial, PReCode, PERRMSG, PMsgMx0);
    log_line("▲" + lkwl::dashes_54() + lkwl::side_word() + "end" + lkwl::dashes_62());
    return result;
}

}  // namespace paxtide::channels
