#include "paxtide/channels/yh/yh_channel.h"

#include <exception>
#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/channels/payclient/payclient_library.h"
#include "paxtide/channels/payclient/payclient_request.h"
#include "paxtide/channels/yh/yh_reply.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {
namespace yh {
namespace {

constexpr std::string_view kTag = ".易惠支付平台";
constexpr std::string_view kPlatform = "易惠支付平台";
constexpr std::string_view kAccepted = "000000";
// How much of a canned reply is read.
constexpr int kCannedLength = 1000;

// One step's exchange with the platform client, or its canned stand-in.
struct Exchange {
    std::string reply;
    int length = kCannedLength;
    bool reached = false;  // the client was handed the request
};

// The list of methods that only simulate, when the side has one, decides;
// otherwise the export's decision stands. PAY_Virtual_Open simulates all.
void decide_simulation() {
    std::size_t position = 0;
    const std::string listed = listed_simulation(&position);
    if (!listed.empty()) TJyxx.SFMNJH = listed;
    if (TJyxx.PAY_Virtual_Open == "Y") TJyxx.SFMNJH = "Y";
    log_line("是否本地模拟(Y:是 N:否):[" + TJyxx.SFMNJH + "]ZFFS00:[" +
             text::FloatTostr_bd(TJyxx.ZFFS00) + "]MZMLZFFS:[" +
             text::Trim(is_outpatient() ? TJyxx.MZMLZFFS : TJyxx.ZYMLZFFS) + "]pos:[" +
             std::to_string(position) + "]");
}

// respCode and respMsg of the reply into the context. False when the reply
// says nothing readable.
bool take_reply(const Exchange& e) {
    const Reply r = read_reply(e.reply, e.length);
    if (!r.read) return false;
    TJyxx.respCode = r.respCode;
    TJyxx.respMsg = r.respMsg;
    return true;
}

Exchange canned(std::string_view reply) {
    return {std::string(reply), kCannedLength, false};
}

// The set-up of the platform client. False (the outputs saying why) when
// the client was not set up: the trade is not sent.
bool set_up(db::Query& query, std::string_view serial, text::Counted& AReCode,
            text::Counted& AErrmsg, std::string& AMsgMx0) {
    log_step(".开始.设置服务----------------------");
    log_step(".开始.设置服务.整理报文----------------------");
    const std::string request = Get_JSON(query, serial, 0);
    TJyxx.InJosnStr = request;
    log_line(request);
    log_step(".结束.设置服务.整理报文----------------------");

    log_step(".开始.设置服务.接口交互----------------------");
    Exchange e;
    if (TJyxx.SFJYSZFW != "Y" || TJyxx.SFMNJH == "Y") {
        // A hospital whose client is set up once and for all, or a
        // simulated exchange: nothing to hand the client.
        e = canned(forms::YHPAY_Service_Const);
    } else {
        e.reached = true;
        e.length = Exe_YH_PAY_Service(request, TJyxx.respCode, TJyxx.respMsg, e.reply);
    }
    TJyxx.OutJosnStr = e.reply;
    log_line(e.reply);
    log_step(".结束.设置服务.接口交互----------------------");

    log_step(".开始.设置服务.解析报文----------------------");
    if (!take_reply(e)) {
        TJyxx.respCode = "9999";
        if (TJyxx.respMsg.empty()) TJyxx.respMsg = "设置服务.解析报文异常！";
    }
    log_line("设置服务.返回信息:respCode=[" + TJyxx.respCode.str() + "]respMsg=[" +
             TJyxx.respMsg.str() + "]");
    log_step(".结束.设置服务.解析报文----------------------");
    log_step(".结束.设置服务----------------------");

    if (text::Trim(TJyxx.respCode.str()) == kAccepted) return true;
    AReCode = TJyxx.respCode.str();
    AErrmsg = "设置服务失败:" + TJyxx.respMsg.str();
    AMsgMx0 = e.reply;
    log_line(AErrmsg.str());
    return false;
}

// An order whose trade the client took without a readable answer: the
// platform may have carried it out. Marked unresolved, the mark kept past
// the caller's rollback when the library may commit.
void leave_open(db::Query& query, std::string_view serial, text::Counted& AReCode,
                text::Counted& AErrmsg) {
    leave_unresolved(query, serial, kPlatform, AErrmsg);
    AReCode = std::string(kUnresolvedCode);
    if (TJyxx.COMMIT == "Y") ExecuteSQL(query, "COMMIT");
}

bool trade(db::Query& query, const std::string& serial, double AJKLXBH, bool& sent,
           text::Counted& AReCode, text::Counted& AErrmsg, std::string& AMsgMx0) {
    TJyxx.respCode.clear();
    TJyxx.respMsg.clear();
    log_step(".开始.交易支付----------------------");
    log_step(".开始.交易支付.整理报文----------------------");
    const std::string request = Get_JSON(query, serial, AJKLXBH);
    TJyxx.InJosnStr = request;
    log_line(request);
    log_step(".结束.交易支付.整理报文----------------------");
    // An order whose request is not on record is not sent: nobody could
    // tell afterwards what the platform was asked.
    if (!Exe_update(query, serial, "", request, "", AJKLXBH, 0)) {
        AReCode = "999999";
        AErrmsg = "DLL执行修改日志表异常！";
        log_line(AErrmsg.str());
        return false;
    }

    log_step(".开始.交易支付.接口交互----------------------");
    Exchange e;
    if (TJyxx.SFMNJH != "Y") {
        sent = true;
        e.length = yh_trading_exchange(request, TJyxx.respCode, TJyxx.respMsg, e.reply, e.reached);
    } else {
        e = canned(forms::YHPAY_Trading_Const);
    }
    TJyxx.OutJosnStr = e.reply;
    log_line(e.reply);
    log_step(".结束.交易支付.接口交互----------------------");

    log_step(".开始.交易支付.解析报文----------------------");
    const bool readable = take_reply(e);
    if (!readable) {
        TJyxx.respCode = "9999";
        // The client's own reason, when it gave one, says more.
        TJyxx.respMsg = text::NullValue(TJyxx.respMsg.str(), "交易支付.解析报文异常！");
    }
    const std::string code = text::Trim(TJyxx.respCode.str());
    Exe_update(query, serial, code, e.reply, text::Trim(TJyxx.respMsg.str()), AJKLXBH, 1);
    log_line("交易支付.返回信息:respCode=[" + TJyxx.respCode.str() + "]respMsg=[" +
             TJyxx.respMsg.str() + "]");
    log_step(".结束.交易支付.解析报文----------------------");
    log_step(".结束.交易支付----------------------");

    AReCode = TJyxx.respCode.str();
    AErrmsg = TJyxx.respMsg.str();
    AMsgMx0 = e.reply;
    if (!readable && e.reached) {
        leave_open(query, serial, AReCode, AErrmsg);
        return false;
    }
    if (code != kAccepted) return false;
    if (TJyxx.SFMNJH == "Y") return true;
    // The platform's word that the money moved must be about this order.
    return accept_paid_answer(query, serial,
                              echoed_fields(order_rows(query, serial),
                                            [&](const std::string& key) {
                                                return text::Get_SuperJson_values(e.reply, key);
                                            }),
                              AReCode, AErrmsg);
}

}  // namespace
}  // namespace yh

bool Exe_YH_PAY(db::Query& AQuery, std::string_view ADDLSH0, double AJKLXBH, text::Counted& AReCode,
                text::Counted& AErrmsg, std::string& AMsgMx0) {
    const std::string serial(ADDLSH0);
    AReCode.clear();
    AErrmsg.clear();
    AMsgMx0.clear();
    TJyxx.respCode.clear();
    TJyxx.respMsg.clear();
    TJyxx.InJosnStr.clear();
    TJyxx.OutJosnStr.clear();
    set_log_context(serial, yh::kTag, "交款", "退款");
    bool sent = false;
    bool result = false;
    try {
        log_begin();
        log_order_request(serial, false);
        yh::decide_simulation();
        result = yh::set_up(AQuery, serial, AReCode, AErrmsg, AMsgMx0) &&
                 yh::trade(AQuery, serial, AJKLXBH, sent, AReCode, AErrmsg, AMsgMx0);
    } catch (const std::exception& e) {
        result = false;
        AReCode = "9999";
        AErrmsg = "易惠支付平台交易异常:" + std::string(e.what());
        log_line(AErrmsg.str());
        // A trade handed to the client may have been carried out.
        if (sent) {
            try {
                yh::leave_open(AQuery, serial, AReCode, AErrmsg);
            } catch (const std::exception& again) {
                log_line("订单结果未明,标记失败:" + std::string(again.what()));
            }
        }
    }
    log_end();
    return result;
}

}  // namespace paxtide::channels
