// The stand-alone query of an LKWL order through the hospital web service:
// the transaction query export's letter "P".
#include "common/message_dialog.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/lkwl/lkwl_channel.h"
#include "paxtide/channels/lkwl/lkwl_exchange.h"
#include "paxtide/channels/lkwl/lkwl_reply.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide::channels {
namespace {

// The platform takes the query unsigned: its sign stays empty. The values
// come from the caller and the settings: escaped, so that none of them can
// change the document.
std::string query_document(const OrderQuery& query) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><xml>  <head>      <AccessToken>" +
           text::xml_escape(query.AAppID) + "</AccessToken>" + "      <TradeNo>" +
           text::xml_escape(query.AQDLSH0) + "</TradeNo>" + "      <OutTradeNo>" +
           text::xml_escape(query.ADDLSH0) + "</OutTradeNo>" + "      <PayType>" +
           text::xml_escape(query.APayType) + "</PayType>" + "  </head>" + "  <body></body>" +
           "  <sign></sign>" + "</xml>";
}

}  // namespace

bool Exe_LKWL_PAY_JYCX(db::Query&, const OrderQuery& query, text::Counted& AReCode,
                       text::Counted& AERRMSG) {
    using namespace lkwl;
    const std::string serial(query.ADDLSH0);
    log_line("▼" + dashes_54() + "交易查询begin" + dashes_62());
    log_line("订单流水号=[" + serial + "]平台流水号=[" + std::string(query.APTLSH0) +
             "]渠道流水号=[" + std::string(query.AQDLSH0) + "]其它参数=[" +
             std::string(query.AInData) + "]");
    section("院内整理数据");
    const std::string request = query_document(query);
    log_line(request);
    section("等待交互");

    Answer answer;
    if (TJyxx.PAY_Virtual_Open == "Y") {
        answer.reply = std::string(simulated_reply(TJyxx.PAY_Virtual_Query));
    } else {
        answer = call_service(query.AUrlStr, "FWC_IF_Barcode_Pay_Query", request);
    }
    section("接口返回");
    log_line(answer.error.empty() ? answer.reply : answer.error);

    // A query moves no money: a call that failed only leaves the question
    // open, and the cashier is told why.
    std::string code, message;
    if (!answer.error.empty()) {
        code = "99";
        message = "调用" + std::string(kPlatform) + "订单查询服务失败:" + answer.error;
    } else if (text::Trim(answer.reply).empty()) {
        message = std::string(kPlatform) + "订单查询返回报文为空!";
    } else if (const Reply r = read_reply(answer.reply); r.read) {
        code = r.IsSuccess;
        message = r.Message;
    } else {
        code = "99";
        message = "解析返回xml异常";
    }
    section("解析返回xml");
    log_line("订单流水号=[" + serial + "] 是否成功(IsSuccess)=[" + code + "] 结果:[" +
             success_name(code) + "] 消息(Message)=[" + message + "]");
    AReCode = code;
    AERRMSG = message;
    if (query.ASFXSJG == "Y") {
        dialogs::ShowMsgBox("订单查询结果:",
                            "订单流水号:[" + serial + "] 标志:[" + code + "] 结果:[" +
                                success_name(code) + "] 返回信息:[" + message + "] 类型:[" +
                                std::string(query.APayType) + "]",
                            answer.error.empty() ? answer.reply : answer.error, false);
    }
    log_line("▲" + dashes_54() + "交易查询end" + dashes_62());
    return false;
}

}  // namespace paxtide::channels
