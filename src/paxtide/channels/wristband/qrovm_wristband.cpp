// The QROVM wristband vendor (QroVomar): the order's sent rows as a JSON
// object through the vendor's SOAP service WlzfWsPort.unifyExteriorPort at
// the configured address, its JSON reply's members written back.
#include <nlohmann/json.hpp>
#include <vector>

#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/soap/soap_client.h"
#include "paxtide/channels/wristband/wristband_reply.h"
#include "paxtide/channels/wristband/wristband_steps.h"
#include "paxtide/channels/wristband/wristband_vendors.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"

namespace paxtide::channels {
namespace {

void step(std::string_view label) {
    wristband::log_step("QroVomar", label);
}

// One string member per sent row, compact, every character outside ASCII
// as a \u escape.
std::string request_of(const std::vector<const FieldRow*>& sent) {
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    for (const FieldRow* row : sent) request[text::Trim(row->ZDBM00)] = text::Trim(row->VALUE0);
    return request.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool Exe_QROVM_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query&, double,
                      std::string_view ADDLSH0, text::Counted& respCode, text::Counted& RespMessag,
                      std::string& PMsgMx0) {
    respCode.clear();
    RespMessag.clear();
    PMsgMx0.clear();
    const std::string serial(ADDLSH0);
    TJyxx.UrlStr = TJyxx.serveraddr;
    step(".开始.整理报文数据");
    wristband::log_plain("[请求服务地址]:" + TJyxx.UrlStr);
    const std::vector<FieldRow> order = order_rows(AQuery00, serial);
    const std::string request = request_of(wristband::sent_rows(order));
    log_line("请求报文:" + request);
    step(".结束.整理报文数据");
    step(".开始.接口交互");

    std::string reply, failure;
    if (TJyxx.SFMNJH == "Y") {
        reply = std::string(forms::QROVM_WDFCTK_Const);
    } else {
        try {
            reply = soap_call(WlzfWsPort, TJyxx.UrlStr, "unifyExteriorPort", request);
        } catch (const SoapError& e) {
            failure = e.what();
        }
    }
    log_line("QroVomar腕带付床头卡接口返回报文:" + (failure.empty() ? reply : failure));

    wristband::ReplyCode r;
    if (!failure.empty()) {
        // The vendor was not reached or refused the call: nothing was issued.
        r.code = "9999";
        r.message = "QroVomar腕带付床头卡调用服务异常:" + failure;
    } else if (text::Trim(reply).empty()) {
        r.code = "9999";
        r.message = "QroVomar腕带付床头卡返回报文为空!";
    } else if (r = wristband::read_json_reply(reply, "code", "msg"); !r.read) {
        r.code = "9999";
        r.message = "QroVomar腕带付床头卡解析返回xml异常!";
    } else if (r.message.empty()) {
        r.message = reply;
    }
    TJyxx.respCode = r.code;
    TJyxx.RespMessage = r.message;
    respCode = r.code;
    RespMessag = r.message;
    PMsgMx0 = failure.empty() ? reply : failure;
    log_line("QroVomar腕带付床头卡接口返回值:RespCode:[" + r.code + "] RespMessage:[" + r.message +
             "]");
    wristband::record(
        AQuery01, serial, order, r.code, r.message, PMsgMx0,
        [&](const FieldRow& row) { return wristband::json_member(reply, row.ZDBM00); });
    return r.code == "200";
}

}  // namespace paxtide::channels
