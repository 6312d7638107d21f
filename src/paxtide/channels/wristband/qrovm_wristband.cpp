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

constexpr std::string_view kName = "QroVomar腕带付床头卡";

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
    const std::string serial(ADDLSH0);
    const std::vector<FieldRow> order =
        wristband::start_call("QroVomar", AQuery00, serial, respCode, RespMessag, PMsgMx0);
    const std::string request = request_of(wristband::sent_rows(order));
    log_line("请求报文:" + request);
    step(".结束.整理报文数据");
    step(".开始.接口交互");

    std::string reply;
    wristband::ReplyCode r;
    if (TJyxx.SFMNJH == "Y") {
        reply = std::string(forms::QROVM_WDFCTK_Const);
    } else {
        try {
            reply = soap_call(WlzfWsPort, TJyxx.UrlStr, "unifyExteriorPort", request);
        } catch (const SoapError& e) {
            // The vendor was not reached or refused the call: nothing was
            // issued, and the reason is what is kept of the exchange.
            reply = e.what();
            r = {false, "9999", std::string(kName) + "调用服务异常:" + reply};
        }
    }
    log_line(std::string(kName) + "接口返回报文:" + reply);
    if (r.code.empty())
        r = wristband::judge(reply, wristband::read_json_reply(reply, "code", "msg"), kName);
    wristband::finish_call(kName, AQuery01, serial, order, r, reply, respCode, RespMessag, PMsgMx0,
                           [&](const FieldRow& row) {
                               return r.read ? wristband::json_member(reply, row.ZDBM00) : "";
                           });
    return r.code == "200";
}

}  // namespace paxtide::channels
