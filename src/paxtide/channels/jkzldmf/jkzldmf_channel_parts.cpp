/*
 * Builds and checks the JKZLDMF exchanges shared by payment, query and cancellation. start_call
 * resets the caller's outputs and the working values on the shared TJyxx record and loads the
 * hospital id and simulation flag; check_connectivity then decides whether an exchange happens at
 * all. Request fields come either from the order's stored field rows (sent_fields) or straight
 * from TJyxx (order_fields, which for a refund query needs read_refunded_payment first). After a
 * reply, write_back stores the returned fields, while answered_fields and unpaid_state serve to
 * test a reply that says paid.
 */
#include "paxtide/channels/jkzldmf/jkzldmf_channel_parts.h"

#include <cmath>
#include <utility>

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/jkzldmf/jkzldmf_channel.h"
#include "paxtide/channels/jkzldmf/jkzldmf_transport.h"
#include "paxtide/channels/query_outcome_log.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/payment_log.h"
#include "paxtide/hospital/refunded_payment.h"

namespace paxtide::channels::jkzldmf {
namespace {

// Each field is logged as it is added, so the log lists the fields in the order they are sent.
void add_field(std::vector<std::string>& fields, std::string_view description, std::string_view key,
               const std::string& value) {
    const std::string field = std::string(key) + "=" + value;
    log_line("[" + std::string(description) + "]:" + field);
    fields.push_back(field);
}

// The platform's payment-type code of a method: the scene codes differ when
// the hospital's platform runs system "9.0".
std::string payment_charge_type(double method) {
    // Example: method 24 gives "9" on system "9.0" and "3" otherwise, and method 8 gives "2"
    // either way. Any other method gives an empty code, which is still added as "cargeType=".
    const bool scene = TJyxx.XTDM00 == "9.0";
    if (method == 24) return scene ? "9" : "3";
    if (method == 25) return scene ? "10" : "1";
    if (method == 8) return "2";
    return {};
}

// A refund of a payment the patient made in the hospital's own app is typed
// apart from the barcode payments.
std::string refund_charge_type(double method) {
    // The app case holds when TJyxx.JKLXBH_ORD is 50000, or when TJyxx.TK_YCZYXM equals the text
    // compared for that method. Otherwise the payment codes apply.
    const bool from_app = TJyxx.JKLXBH_ORD == 50000;
    if (method == 24 && (from_app || TJyxx.TK_YCZYXM == "掌医微信")) return "5";
    if (method == 25 && (from_app || TJyxx.TK_YCZYXM == "掌医支付宝")) return "4";
    return payment_charge_type(method);
}

}  // namespace

bool simulated() {
    return TJyxx.SFMNJH == "Y";
}

void start_call(db::Query& general, std::string_view serial, text::Counted& PReCode,
                text::Counted& PERRMSG, std::string& PMsgMx0) {
    // Everything is cleared before anything can fail, so a call that stops at the connectivity
    // check returns no reply from an earlier call.
    PReCode.clear();
    PERRMSG.clear();
    PMsgMx0.clear();
    TJyxx.InXmlStr.clear();
    TJyxx.BZ0000.clear();
    TJyxx.PAYZT0.clear();
    for (std::string* v :
         {&TJyxx.OutXmlStr, &TJyxx.OutXmlStr_JYCX, &TJyxx.OutXmlStr_DDCX, &TJyxx.RespMessage,
          &TJyxx.OrderId, &TJyxx.TransactionId, &TJyxx.TradeResult, &TJyxx.TradeState,
          &TJyxx.OrderState, &TJyxx.OrderId_Ord, &TJyxx.TransactionId_Ord, &TJyxx.FKTM00_Ord,
          &TJyxx.TK_YCZYXM}) {
        v->clear();
    }
    // Resetting these to 0 keeps refund_charge_type from seeing a previous call's app payment
    // until the refunded payment is read again.
    TJyxx.JKLXBH_ORD = 0;
    TJyxx.ZFFS00_ORD = 0;
    TJyxx.YYID00 = Get_YYID00(general);
    // The simulation flag is read from the database on each call, so simulated() reflects this
    // call only once start_call has run.
    TJyxx.SFMNJH = Get_SFMNJH(general);
    set_log_context(serial, ".健康之路当面付", "交款", "退款");
}

bool check_connectivity(text::Counted& PReCode, text::Counted& PERRMSG) {
    const std::string url = Get_JKZLDMF_Url(TJyxx.serveraddr, TJyxx.JFBZ00, "0");
    // A simulated call never contacts the platform and takes "success" as its answer, judged on
    // table "0" like a real one. A real answer is trimmed before it is judged.
    std::string answer = "success";
    if (!simulated()) {
        Exe_JKZLDMF_Service(url, answer);
        answer = text::Trim(answer);
    }
    TJyxx.Service = answer;
    // TJyxx.BZ0000 keeps the connectivity answer, and the query and cancellation pass it on as the
    // remark of their log header.
    TJyxx.BZ0000 = "网络连接:" + answer;
    TJyxx.PAYZT0_Service = Get_JKZLDMF_PayZT(answer, "0");
    log_line("网络连接URL:[" + url + "]");
    log_line("网络连接测试结果:[" + answer + "][" + Get_JKZLDMF_PayMC(answer, "0") + "]");
    // Only state "1" on table "0" lets the call go on. Any other answer becomes both the return
    // code and part of the message.
    if (TJyxx.PAYZT0_Service == "1") return true;
    PReCode = answer;
    PERRMSG = "健康之路当面付连接网络异常:返回码:" + answer;
    return false;
}

std::vector<std::string> sent_fields(const std::vector<FieldRow>& order) {
    std::vector<std::string> fields;
    std::string recorded;
    for (const FieldRow& row : order) {
        // Only rows of kind "0" or "2" are sent. The value sent is trimmed, while TJyxx.InXmlStr
        // is built from each row's XML000 as stored, joined with "&" and with no leading
        // separator.
        if (row.FSLX00 != "0" && row.FSLX00 != "2") continue;
        fields.push_back(row.ZDBM00 + "=" + text::Trim(row.VALUE0));
        if (!recorded.empty()) recorded += "&";
        recorded += row.XML000;
        log_line("[" + row.ZDSM00 + "]:" + row.XML000);
    }
    TJyxx.InXmlStr = recorded;
    return fields;
}

void read_refunded_payment(db::Query& general, std::string_view serial) {
    load_refunded_payment(general);
    log_line("原交款HIS订单流水号(DDLSH0):" + text::Trim(TJyxx.TKDDH0.str()));
    log_line("原交款平台流水号(OrderId):" + TJyxx.OrderId_Ord);
    log_line("原交款渠道流水号(TransactionId):" + TJyxx.TransactionId_Ord);
    log_line("原付款条码(FKTM00):" + TJyxx.FKTM00_Ord);
    log_line("申请退款HIS订单流水号(DDLSH0):" + std::string(serial));
}

std::vector<std::string> order_fields(std::string_view serial, bool cancel) {
    // A cancellation always uses the order's own OrderId, TransactionId, hisOrderId and authCode,
    // even for a refund. Only a refund query switches to the refunded payment's ids and sends
    // hisRefundId.
    const bool refund = is_refund() && !cancel;
    const double method = TJyxx.ZFFS00;
    std::vector<std::string> fields;
    std::string channel;
    if (method == 24) channel = TJyxx.WXSMFS;
    if (method == 25) channel = TJyxx.ZFBSMFS;
    add_field(fields, "渠道ID", "channelId", channel);
    std::string sign = is_inpatient() ? TJyxx.appid_ZY : TJyxx.appid;
    // Inpatients use appid_ZY. An empty app id is replaced by the literal "Sign", so the field is
    // never sent empty.
    if (sign.empty()) sign = "Sign";
    add_field(fields, "签名", "sign", sign);
    add_field(fields, "支付类型", "cargeType",
              refund ? refund_charge_type(method) : payment_charge_type(method));
    add_field(fields, "平台流水号", "orderId", refund ? TJyxx.OrderId_Ord : TJyxx.OrderId);
    add_field(fields, "渠道流水号", "transactionId",
              refund ? TJyxx.TransactionId_Ord : TJyxx.TransactionId);
    if (refund) {
        add_field(fields, "HIS退款流水号", "hisRefundId", std::string(serial));
    } else {
        add_field(fields, "HIS订单流水号", "hisOrderId", std::string(serial));
        add_field(fields, "付款条码", "authCode", text::Trim(TJyxx.FKTM00.str()));
    }
    // Operator id and name are sent only with a cancellation.
    if (cancel) {
        add_field(fields, "操作员ID", "operatorId", text::FloatTostr_bd(TJyxx.CZY000));
        add_field(fields, "操作员姓名", "operatorName", text::Trim(TJyxx.CZYXM0.str()));
    }
    add_field(fields, "返回格式", "format", "xml");
    return fields;
}

void write_back(const std::vector<FieldRow>& order, db::Query& log, std::string_view serial,
                const std::string& xml) {
    log_step(".开始.循环解析返回报文----------------------");
    for (const FieldRow& row : order) {
        // Rows the reply does not return are skipped. Each returned row is written with whatever
        // reply_element gives for its key.
        if (!is_returned(row)) continue;
        const std::string value = reply_element(xml, row.ZDBM00);
        Update_ZFRZMX_JKFHZ0(log, serial, row.ZDBM00, value);
        log_line("[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + value);
    }
    log_step(".结束.循环解析返回报文----------------------");
}

std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           std::string_view serial, const Reply& reply,
                                           const std::string& xml) {
    // The order number and amount compared are the ones actually sent, when the rows carry them.
    // Otherwise the serial and the absolute TJyxx.JFJE00 stand in. Example: JFJE00 -12.5 with no
    // totalFee row gives amount_text(12.5).
    std::string sent_number = sent_value(order, "hisOrderId");
    if (sent_number.empty()) sent_number = std::string(serial);
    std::string sent_amount = sent_value(order, "totalFee");
    if (sent_amount.empty()) sent_amount = amount_text(std::fabs(TJyxx.JFJE00));
    std::vector<AnsweredField> fields = {{"HisOrderId", sent_number, reply.HisOrderId}};
    // A query order may name no amount of its own: the amount it queries is
    // the platform's to tell.
    if (std::fabs(text::strToFloat_bd(sent_amount)) >= 0.005) {
        fields.push_back({"TotalFee", sent_amount, reply.TotalFee});
    }
    for (AnsweredField& f : echoed_fields(
             order, [&](const std::string& key) { return reply_element(xml, key); })) {
        fields.push_back(std::move(f));
    }
    return fields;
}

bool unpaid_state(std::string_view TradeState) {
    // The state is trimmed and upper-cased before matching, so " notpay " counts as NOTPAY. An
    // empty state matches nothing and is not unpaid.
    const std::string state = text::UpperCase(text::Trim(TradeState));
    for (std::string_view s : {"NOTPAY", "CLOSED", "REVOKED", "USERPAYING", "PAYERROR", "REFUND",
                               "WAIT_BUYER_PAY", "TRADE_CLOSED"}) {
        if (state == s) return true;
    }
    return false;
}

}  // namespace paxtide::channels::jkzldmf

namespace paxtide::channels {

bool Update_JKZLDMF_JYCX(db::Query& AQuery, std::string_view ADDLSH0, std::string_view ARespCode,
                         std::string_view AUPLX00, std::string_view ABZ0000,
                         std::string_view AOutXml, std::string_view ATradeState,
                         std::string_view ATradeResult, std::string_view ARespMessage) {
    // The names map the response code on table "2", the trade result on "5" and the trade state on
    // "4". Together with "10000" they go to write_query_outcome, which picks the columns by
    // AUPLX00.
    static constexpr OutcomeNames kNames{
        [](std::string_view c) { return Get_JKZLDMF_PayMC(c, "2"); },
        [](std::string_view r) { return Get_JKZLDMF_PayMC(r, "5"); },
        [](std::string_view s) { return Get_JKZLDMF_PayMC(s, "4"); },
        "10000",
    };
    return write_query_outcome(AQuery, kNames, ADDLSH0, ARespCode, AUPLX00, ABZ0000, AOutXml,
                               ATradeState, ATradeResult, ARespMessage);
}

}  // namespace paxtide::channels
