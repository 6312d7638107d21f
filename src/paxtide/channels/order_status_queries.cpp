// The query styles of the polling form: how each platform is asked for the
// order's state, how its reply is read into the shared parsed values, what
// the memo and the log show, and when the waiting stops. The form declares
// them (forms/polling_form.h) and calls the one of its channel; they live
// here, with the channels, because each asks its platform through the
// channel's own transport.
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "common/gbk.h"
#include "common/json_nesting.h"
#include "common/net_helpers.h"
#include "common/text_helpers.h"
#include "paxtide/channels/jkzldmf/jkzldmf_transport.h"
#include "paxtide/channels/soap/soap_client.h"
#include "paxtide/channels/state_tables.h"
#include "paxtide/channels/yl/yl_client.h"
#include "paxtide/channels/yl/yl_reply.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/polling_form.h"
#include "paxtide/forms/simulation_replies.h"

namespace paxtide::forms {
namespace {

// When PAY_Virtual_Open is "Y", each query style uses a canned reply instead of calling its
// platform.
bool simulated() {
    return TJyxx.PAY_Virtual_Open == "Y";
}

// True only when the text parses as UTF-8 XML with a root element; an empty text or a transport
// error's message gives false.
bool load_xml(pugi::xml_document& doc, const std::string& text) {
    return doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8) &&
           doc.document_element();
}

// The trimmed text of the first element of that name anywhere in the
// document; empty when there is none.
std::string element(const pugi::xml_document& doc, std::string_view name) {
    const pugi::xml_node node = doc.find_node(
        [name](pugi::xml_node n) { return n.type() == pugi::node_element && name == n.name(); });
    return text::Trim(node.text().get());
}

// Empties all eleven shared parsed values, codes and names alike, so an unreadable reply shows
// blanks instead of an earlier round's values.
void clear_parsed() {
    for (std::string* v :
         {&Pay_JYCX_RespCode_Str, &Pay_JYCX_RespCode_MC, &Pay_JYCX_RespMessage_Str,
          &Pay_JYCX_TradeResult_Str, &Pay_JYCX_TradeResult_MC, &Pay_JYCX_TradeState_Str,
          &Pay_JYCX_TradeState_MC, &Pay_JYCX_OrderId_Str, &Pay_JYCX_TransactionId_Str,
          &Pay_JYCX_OrderState_Str, &Pay_JYCX_OrderState_MC}) {
        v->clear();
    }
}

}  // namespace

// Posts the prepared query list with "3" for a refund and "2" for a payment; `n` is the round
// number and appears only in the log.
void TFrmPayWaiting::query_jkzldmf(const std::string& n) {
    std::string reply;
    if (!simulated()) {
        channels::Exe_JKZLDMF_IdHTTP_Post(FPay_JYCX_UrlStr, FPay_JYCX_DataList,
                                          refund() ? "3" : "2", reply);
    } else {
        reply = std::string(refund() ? JKZL_XML_JYCX_TK : JKZL_XML_JYCX_JK);
    }
    Pay_JYCX_OutStr_DDCX = reply;
    log_only("查询订单接口返回值:" + reply);
    log_only("解析-->循环订单查询返回报文:次数[" + n + "]");

    // A reply that is not XML (a transport error's text) leaves the values
    // of the last readable one.
    pugi::xml_document doc;
    if (load_xml(doc, reply)) {
        // Fields are read by name from the raw reply text; a refund reads OrderState, a payment
        // TradeResult and TradeState, and the other direction's values are left as they were.
        Pay_JYCX_RespCode_Str = text::getElementValueFromXML(reply, "RespCode");
        Pay_JYCX_RespMessage_Str = text::getElementValueFromXML(reply, "RespMessage");
        Pay_JYCX_OrderId_Str = text::getElementValueFromXML(reply, "OrderId");
        Pay_JYCX_TransactionId_Str = text::getElementValueFromXML(reply, "TransactionId");
        if (refund()) {
            Pay_JYCX_OrderState_Str = text::getElementValueFromXML(reply, "OrderState");
        } else {
            Pay_JYCX_TradeResult_Str = text::getElementValueFromXML(reply, "TradeResult");
            Pay_JYCX_TradeState_Str = text::getElementValueFromXML(reply, "TradeState");
        }
    }
    // Names are looked up every round from whatever codes the values now hold, even after an
    // unreadable reply; the second argument picks the code set of each lookup.
    Pay_JYCX_RespCode_MC = channels::Get_JKZLDMF_PayMC(Pay_JYCX_RespCode_Str, "2");
    Pay_JYCX_OrderState_MC = channels::Get_JKZLDMF_PayMC(Pay_JYCX_OrderState_Str, "6");
    Pay_JYCX_TradeResult_MC = channels::Get_JKZLDMF_PayMC(Pay_JYCX_TradeResult_Str, "5");
    Pay_JYCX_TradeState_MC = channels::Get_JKZLDMF_PayMC(Pay_JYCX_TradeState_Str, "4");

    note("查询状态:" + Pay_JYCX_RespCode_Str + "->" + Pay_JYCX_RespCode_MC);
    if (refund()) {
        note("退款状态:" + Pay_JYCX_OrderState_Str + "->" + Pay_JYCX_OrderState_MC);
    } else {
        note("支付状态:" + Pay_JYCX_TradeResult_Str + "->" + Pay_JYCX_TradeResult_MC);
        note("渠道状态:" + Pay_JYCX_TradeState_Str + "->" + Pay_JYCX_TradeState_MC);
    }
    note("返回信息:" + Pay_JYCX_RespMessage_Str);

    // A pay stops at any answer but "still waiting": the channel's own final
    // query decides.
    const bool done = refund() ? channels::Get_JKZLDMF_PayZT(Pay_JYCX_OrderState_Str, "6") == "1"
                               : Pay_JYCX_TradeResult_Str != "-1";
    // A refund stops only when its order state maps to "1" in set "6"; a payment whose TradeResult
    // is "-1" keeps polling, and any other value closes the form with mrOk.
    if (done) stop(ui::mrOk);
}

// Calls the YL client with the prepared request; JYCX_Result keeps its return, JYCX_ReCode and
// JYCX_ErrMsg its outputs; simulation forces 0 and the canned success XML.
void TFrmPayWaiting::query_yl(const std::string& n) {
    log_only("请求报文:" + FPay_JYCX_DDCXStr);
    std::string reply;
    if (!simulated()) {
        JYCX_Result =
            channels::Exe_YL_pay_client_Dll(FPay_JYCX_DDCXStr, reply, JYCX_ReCode, JYCX_ErrMsg);
    } else {
        JYCX_Result = 0;
        reply = std::string(QROF_Xml_Const_Success);
    }
    JYCX_OutXmlStr = reply;
    Pay_JYCX_OutStr_DDCX = reply;
    log_only("返回报文:" + reply);
    log_only("解析-->循环订单查询返回报文:次数[" + n + "]");

    // An unreadable reply clears every parsed value here, unlike the JKZLDMF style, which keeps
    // the last readable ones.
    if (const channels::yl::Reply r = channels::yl::read_reply(reply); r.read) {
        Pay_JYCX_RespCode_Str = r.result;
        // This name comes from no table: "00" is 成功 and every other code 失败.
        Pay_JYCX_RespCode_MC = Pay_JYCX_RespCode_Str == "00" ? "成功" : "失败";
        Pay_JYCX_TradeResult_Str = r.trade_status;
        Pay_JYCX_TradeResult_MC = channels::Get_YL_Pay_JKZTMC(Pay_JYCX_TradeResult_Str, "1");
        Pay_JYCX_OrderId_Str = r.out_trade_no;
        Pay_JYCX_TransactionId_Str = r.trade_no;
    } else {
        clear_parsed();
    }

    Memo_CXRZ.add_line("结果:" + Pay_JYCX_RespCode_Str + "->" + Pay_JYCX_RespCode_MC);
    Memo_CXRZ.add_line("交易状态:" + Pay_JYCX_TradeResult_Str + "->" + Pay_JYCX_TradeResult_MC);
    log_only("结果(result):" + Pay_JYCX_RespCode_Str + "->" + Pay_JYCX_RespCode_MC);
    log_only("交易状态(trade_status):" + Pay_JYCX_TradeResult_Str + "->" + Pay_JYCX_TradeResult_MC);
    log_only("平台流水号(out_trade_no):" + Pay_JYCX_OrderId_Str);
    log_only("渠道流水号(trade_no):" + Pay_JYCX_TransactionId_Str);

    // Result "00" stops at once; otherwise a payment stops unless its status, lowercased, is "ing"
    // (so "ING" keeps waiting), and a refund stops when its status maps to "1" in set "6".
    bool done = Pay_JYCX_RespCode_Str == "00";
    if (!done && !refund()) done = text::LowerCase(Pay_JYCX_TradeResult_Str) != "ing";
    if (!done && refund()) done = channels::Get_YL_Pay_JKZTMC(Pay_JYCX_TradeResult_Str, "6") == "1";
    if (done) stop(ui::mrOk);
}

// Fetches the prepared request as a URL; the transport's error text lands in TJyxx.OutErrStr and
// is logged beside the reply.
void TFrmPayWaiting::query_vm(const std::string& n) {
    log_only("请求报文:" + FPay_JYCX_DDCXStr);
    std::string reply;
    if (!simulated()) {
        reply = text::IdHTTPGet(FPay_JYCX_DDCXStr, TJyxx.OutErrStr);
    } else {
        // The query reply of a payment serves both directions.
        reply = std::string(VMPAY_Trading_Const_JK_JYCX);
    }
    Pay_JYCX_OutStr_DDCX = reply;
    log_only("订单查询.返回报文(异常信息):" + TJyxx.OutErrStr);
    log_only("订单查询.返回报文:" + reply);
    log_only("解析-->循环订单查询返回报文:次数[" + n + "]");

    bool parsed = false;
    // A reply nested past anything a platform sends is not read: copying it
    // would recurse once per level.
    if (!text::Trim(reply).empty() && text::json_nesting_within(reply)) {
        try {
            // Malformed JSON throws and is caught below, which clears the values; a top-level
            // array or scalar is not an object and is cleared the same way.
            const auto doc = nlohmann::json::parse(reply);
            if (doc.is_object()) {
                // A member is read only when the reply names it.
                auto read = [&](const char* name, std::string& into) {
                    // The presence test is a plain text search for the quoted name, so a name
                    // found only nested or as a value still counts and yields an empty value; a
                    // name absent from the text leaves the target unchanged.
                    if (reply.find("\"" + std::string(name) + "\"") == std::string::npos) return;
                    const auto it = doc.find(name);
                    std::string value;
                    if (it != doc.end() && !it->is_null()) {
                        // Non-string members are kept as their JSON text, e.g. number 0 becomes
                        // "0", then trimmed and cut by gbk_cut to 50.
                        value = it->is_string() ? it->get<std::string>() : it->dump();
                    }
                    into = text::gbk_cut(text::Trim(value), 50);
                };
                read("result", Pay_JYCX_RespCode_Str);
                read("faildes", Pay_JYCX_RespMessage_Str);
                read("status", Pay_JYCX_TradeState_Str);
                // Refund and payment replies name the order and transaction serials differently
                // but fill the same two shared values.
                read(refund() ? "out_trade_no" : "id", Pay_JYCX_OrderId_Str);
                read(refund() ? "trade_no" : "channel_id", Pay_JYCX_TransactionId_Str);
                parsed = true;
            }
        } catch (const nlohmann::json::exception&) {
            parsed = false;
        }
    }
    if (!parsed) clear_parsed();
    // Names are looked up from set "0" for the result and set "1" for the status.
    Pay_JYCX_RespCode_MC = channels::Get_VMPay_JKZTMC(Pay_JYCX_RespCode_Str, "0");
    Pay_JYCX_TradeState_MC = channels::Get_VMPay_JKZTMC(Pay_JYCX_TradeState_Str, "1");

    note("返回结果(result):" + Pay_JYCX_RespCode_Str + "->" + Pay_JYCX_RespCode_MC);
    note("平台状态(status):" + Pay_JYCX_TradeState_Str + "->" + Pay_JYCX_TradeState_MC);
    note("错误信息(faildes):" + Pay_JYCX_RespMessage_Str);
    if (refund()) {
        note("平台流水号(out_trade_no):" + Pay_JYCX_OrderId_Str);
        note("渠道流水号(trade_no):" + Pay_JYCX_TransactionId_Str);
    } else {
        note("平台流水号(id):" + Pay_JYCX_OrderId_Str);
        note("渠道流水号(channel_id):" + Pay_JYCX_TransactionId_Str);
    }
    // Both directions stop on the same test: the status maps to "1" in set "6".
    if (channels::Get_VMPay_JKZTMC(Pay_JYCX_TradeState_Str, "6") == "1") stop(ui::mrOk);
}

void TFrmPayWaiting::query_rb(const std::string& n) {
    log_only("请求报文:" + FPay_JYCX_DDCXStr);
    std::string reply;
    if (!simulated()) {
        // The SOAP method is qryRefund for a refund and qryPayStatus for a payment; a thrown
        // std::exception is logged and the round proceeds with an empty reply, which clears the
        // values.
        try {
            reply = channels::soap_call(channels::IWindowPayWebServiceV2, TJyxx.serveraddr,
                                        refund() ? "qryRefund" : "qryPayStatus", FPay_JYCX_DDCXStr);
        } catch (const std::exception& e) {
            log_only("订单查询异常:" + std::string(e.what()));
            reply.clear();
        }
    } else {
        reply = std::string(RBPAY_Xml_Const_Success);
    }
    Pay_JYCX_OutStr_DDCX = reply;
    log_only("返回报文" + reply);
    log_only("解析-->循环订单查询返回报文:次数[" + n + "]");

    pugi::xml_document doc;
    if (!text::Trim(reply).empty() && load_xml(doc, reply)) {
        // element() searches the whole document, so these names are found however deeply the
        // envelope nests them.
        Pay_JYCX_RespCode_Str = element(doc, "code");
        Pay_JYCX_RespCode_MC = element(doc, "code_message");
        // The trade state takes the same code_message text as the result's name.
        Pay_JYCX_TradeState_Str = Pay_JYCX_RespCode_MC;
        Pay_JYCX_RespMessage_Str = element(doc, "message");
        Pay_JYCX_TransactionId_Str = element(doc, "wt_trade_no");
        Pay_JYCX_OrderId_Str = element(doc, "trade_no");
    } else {
        clear_parsed();
    }

    note("返回结果(Code):" + Pay_JYCX_RespCode_Str + "->" + Pay_JYCX_RespCode_MC);
    note("平台状态(code_message):" + Pay_JYCX_RespCode_MC + "->");
    note("错误信息(message):" + Pay_JYCX_RespMessage_Str);
    note("渠道流水号(wt_trade_no):" + Pay_JYCX_TransactionId_Str);
    note("平台流水号(trade_no):" + Pay_JYCX_OrderId_Str);

    const std::string state = channels::Get_RB_Pay_JKZTMC(Pay_JYCX_RespCode_Str, "2");
    // The code is mapped through set "2"; a refund stops only on "1", a payment on anything but
    // "-1".
    if (refund() ? state == "1" : state != "-1") stop(ui::mrOk);
}

}  // namespace paxtide::forms
