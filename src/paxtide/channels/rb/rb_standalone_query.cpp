// The stand-alone query of an RB order by its platform serial, through the
// hospital web service: the transaction query export's letter "B".
#include "common/message_dialog.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/rb/rb_channel.h"
#include "paxtide/channels/rb/rb_reply.h"
#include "paxtide/channels/soap/soap_client.h"
#include "paxtide/channels/state_tables.h"

namespace paxtide::channels {
namespace {

// The lines around the query: 54 dashes before the word, 62 after.
const std::string kDashes54(54, '-');
const std::string kDashes62(62, '-');

// The platform takes the query unsigned: its sign stays empty.
std::string query_document(const OrderQuery& query) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><request>  <hospital_id>" +
           text::xml_escape(query.AAppID) + "</hospital_id>" + "  <trade_no>" +
           text::xml_escape(query.APTLSH0) + "</trade_no>" + "  <biz_id></biz_id>" +
           "  <sign></sign>" + "</request>";
}

}  // namespace

bool Exe_RB_PAY_JYCX(db::Query&, const OrderQuery& query, text::Counted& AReCode,
                     text::Counted& AERRMSG) {
    log_line("▼" + kDashes54 + "交易查询begin" + kDashes62);
    const std::string request = query_document(query);
    log_line("订单流水号:[" + std::string(query.ADDLSH0) + "] 平台流水号:[" +
             std::string(query.APTLSH0) + "] 服务地址:[" + std::string(query.AUrlStr) + "]");
    log_line("请求报文:" + request);
    std::string reply, code, message;
    try {
        reply = soap_call(WSFromHospitalSoap, query.AUrlStr, "FWC_IF_Barcode_Pay_Query", request);
        const rb::QueryReply r = rb::read_query_reply(reply);
        code = r.read ? r.result : "99";
        message = r.read ? r.Message : "解析返回xml异常";
    } catch (const SoapError& e) {
        reply = e.what();
        code = "99";
        message = "调用订单查询服务失败:" + reply;
    }
    log_line("返回报文:" + reply);
    log_line("返回结果:result=[" + code + "] Message=[" + message + "]");
    AReCode = code;
    AERRMSG = message;
    if (query.ASFXSJG == "Y") {
        dialogs::ShowMsgBox("订单查询结果:",
                            "订单流水号:[" + std::string(query.ADDLSH0) + "] 标志:[" + code +
                                "] 结果:[" + Get_RB_Pay_JKZTMC(code, "0") + "] 返回信息:[" +
                                message + "]",
                            reply, false);
    }
    log_line("▲" + kDashes54 + "交易查询end" + kDashes62);
    return false;
}

}  // namespace paxtide::channels
