// The YHKJ wristband vendor (易惠科技), reached through the platform client
// payclient.dll: the client is set up with the inpatient application pair,
// then asked for the wristband code of the order's sent rows.
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/payclient/payclient_library.h"
#include "paxtide/channels/payclient/payclient_request.h"
#include "paxtide/channels/wristband/wristband_reply.h"
#include "paxtide/channels/wristband/wristband_steps.h"
#include "paxtide/channels/wristband/wristband_vendors.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"

namespace paxtide::channels {
namespace {

constexpr std::string_view kName = "易惠腕带付床头卡";
constexpr std::string_view kUnreadable = "易惠腕带付床头卡解析返回异常!";
// The length a canned reply is read with, as the client's result would give.
constexpr int32_t kCannedLength = 10000;

void step(std::string_view label) {
    wristband::log_step("易惠科技", label);
}

// One exchange with the client (or the canned reply): the reply, read up to
// the length the client gave. A client that threw ends the vendor call.
wristband::ReplyCode exchange(PayclientSession& client, const std::string& request,
                              std::string_view canned, std::string& reply) {
    int32_t length = kCannedLength;
    if (TJyxx.SFMNJH == "Y") {
        reply = std::string(canned);
    } else {
        const std::optional<int32_t> result = client.trans(request, reply);
        if (!result) throw std::runtime_error("payTrans");
        length = *result;
    }
    wristband::ReplyCode r;
    if (length > 0) {
        r = wristband::read_json_reply(text::gbk_cut(reply, static_cast<std::size_t>(length)),
                                       "respCode", "respMsg");
    }
    if (!r.read) r.message = std::string(kUnreadable);
    return r;
}

// The trade request: transType and param, one string member per sent row.
std::string trade_request(const std::vector<const FieldRow*>& sent) {
    nlohmann::ordered_json param = nlohmann::ordered_json::object();
    for (const FieldRow* row : sent) param[row->ZDBM00] = text::Trim(row->VALUE0);
    nlohmann::ordered_json request;
    request["transType"] = "portal.wb.getWristbandCode";
    request["param"] = param;
    return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool set_up_and_trade(PayclientSession& client, db::Query& rows, db::Query& log,
                      const std::string& serial, text::Counted& respCode, text::Counted& RespMessag,
                      std::string& PMsgMx0) {
    step(".开始.整理服务报文");
    const std::string setup =
        side_service_setup_request(TJyxx.appid_ZY, TJyxx.appsecret_ZY, std::nullopt);
    log_line("设置服务请求报文:" + mask_secrets(setup));
    step(".结束.整理服务报文");
    step(".设置服务.等待交互");
    std::string reply;
    wristband::ReplyCode r = exchange(client, setup, forms::YHPAY_Service_Const, reply);
    step(".设置服务.解析报文");
    log_line(std::string(kName) + "设置服务接口返回值:RespCode:[" + r.code + "] RespMessage:[" +
             r.message + "]");
    respCode = r.code;
    RespMessag = r.message;
    PMsgMx0 = reply;
    if (r.code != "000000") {
        respCode = "-1";
        RespMessag = "调用" + payclient_file_name() + "设置服务失败!";
        return false;
    }

    step(".开始.整理交易报文");
    const std::vector<FieldRow> order = order_rows(rows, serial);
    const std::string request = trade_request(wristband::sent_rows(order));
    log_line("交易请求报文:" + request);
    step(".结束.整理交易报文");
    step(".交易.等待交互");
    r = exchange(client, request, forms::YHKJ_WDFCTK_Const, reply);
    step(".交易.解析报文");
    const std::string param = text::Get_SuperJson_values(reply, "param");
    // The key and the address the wristband carries are in the reply's
    // param; anything else the vendor returns stands at its top level.
    wristband::finish_call(kName, log, serial, order, r, reply, respCode, RespMessag, PMsgMx0,
                           [&](const FieldRow& row) {
                               const std::string key = text::LowerCase(row.ZDBM00);
                               if (!param.empty() && (key == "url" || key == "key")) {
                                   return wristband::json_member(param, key);
                               }
                               return wristband::json_member(reply, row.ZDBM00);
                           });
    return r.code == "000000";
}

}  // namespace

bool Exe_YHKJ_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query&, double,
                     std::string_view ADDLSH0, text::Counted& respCode, text::Counted& RespMessag,
                     std::string& PMsgMx0) {
    respCode.clear();
    RespMessag.clear();
    PMsgMx0.clear();
    const std::string file = payclient_file_name();
    // A client that is there but cannot be loaded is raised to the caller.
    PayclientSession client;
    if (client.state() == PayclientSession::State::missing) {
        RespMessag = "未找到" + file + "请拷贝该文件到应用程序目录下!";
        PMsgMx0 = RespMessag.str();
        log_line(PMsgMx0);
        return false;
    }
    if (client.state() == PayclientSession::State::no_entry) {
        respCode = "-1";
        RespMessag = "在" + file + "动态库中,未找到payTrans函数！";
        log_line(RespMessag.str());
        return false;
    }
    try {
        return set_up_and_trade(client, AQuery00, AQuery01, std::string(ADDLSH0), respCode,
                                RespMessag, PMsgMx0);
    } catch (const std::exception& e) {
        log_line("易惠腕带付床头卡异常:" + std::string(e.what()));
        respCode = "-1";
        RespMessag = "加载" + file + "失败！";
        return false;
    }
}

}  // namespace paxtide::channels
