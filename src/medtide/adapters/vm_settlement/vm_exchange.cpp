/*
 * Posts the VM settlement request over HTTP to either the multi-point or the mobile service. Both
 * run one flow, and a Service record selects the element names, the log lines and whether arrears
 * are read. Each entry point clears the outcome and the context texts, builds the call's title,
 * and runs settle inside guarded, which turns an exception into a failed call with code "-1".
 * settle builds the request XML and exchanges it, or takes the simulated reply. It then stores the
 * reply, code and message in the database and context, writes the returned items, and succeeds
 * only on code "0".
 */
#include "medtide/adapters/vm_settlement/vm_exchange.h"

#include <string>

#include "common/number_text.h"
#include "common/secret_mask.h"
#include "medtide/adapters/ectoken/voucher_token.h"
#include "medtide/adapters/insurer_http.h"
#include "medtide/adapters/simulated_xml_replies.h"
#include "medtide/adapters/vendor_call_log.h"
#include "medtide/adapters/vm_settlement/vm_request.h"
#include "medtide/adapters/xml_service_answer.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/insurance_parameters.h"
#include "medtide/hospital/message_items.h"
#include "medtide/hospital/message_store.h"

namespace medtide::adapters::vm_settlement {
namespace {

constexpr std::string_view kTransportFailure = "http访问异常,原因:";

// What tells the two services apart.
struct Service {
    std::string_view platform;
    std::string_view code_element;
    std::string_view message_element;
    bool mobile;  // the mobile service: its own log lines, no arrears
};
constexpr Service kMultiPoint{kVmPlatform, "result", "msg", false};
constexpr Service kMobile{kVmMobilePlatform, "code", "message", true};

// The reply of the service, or in simulation the built-in one; empty with
// the failure's text when the exchange failed.
struct Exchange {
    std::string reply;
    std::string failure;
};

Exchange exchange(const Service& service, const std::string& url, const std::string& request,
                  long timeout_ms, double interface_number) {
    // In simulation no request is posted, and the built-in reply counts as a successful exchange.
    if (TJkxx.SFBDMNCS == "Y") {
        log_vendor_line("本地模拟交互,不调用服务");
        return {service.mobile ? simulated_mobile_reply(interface_number)
                               : simulated_xml_reply(interface_number),
                {}};
    }
    log_vendor_line("调用地址:[" + url + "] 超时:[" + std::to_string(timeout_ms) + "]毫秒");
    if (service.mobile) log_vendor_line("移动结算.调用HTTP.开始执行Post方法");
    InsurerReply posted = insurer_post(url, request, kXmlContentType, timeout_ms);
    if (service.mobile) log_vendor_line("移动结算.调用HTTP.结束执行Post方法");
    // A failed post returns an empty reply; settle then uses the failure text as its message.
    if (!posted.ok) {
        std::string failure = std::string(kTransportFailure) + posted.error;
        log_vendor_line(service.mobile ? "移动结算.调用HTTP.异常:" + failure : failure);
        return {{}, std::move(failure)};
    }
    return {std::move(posted.body), {}};
}

bool settle(const Service& service, db::Query& q, db::Query& upd, std::string_view order_view,
            double interface_number, const std::string& title, const std::string& token,
            const std::string& url, long timeout_ms, VendorOutcome& out) {
    // Side and commit are read once and passed to every database update of this call.
    const std::string side = TJkxx.MZZYBZ;
    const std::string commit = TJkxx.COMMIT;
    const std::string order(order_view);
    const std::string request = Get_VM_RequestXml(q, order, token);
    TJkxx.vendor_request = request;

    if (service.mobile) log_vendor_line("移动结算.调用HTTP.开始");
    Exchange ex = exchange(service, url, request, timeout_ms, interface_number);
    if (service.mobile) log_vendor_line("移动结算.调用HTTP.结束");
    // Status "1" marks only a transport failure. A simulated reply or a received body gives "0",
    // even an empty body.
    TJkxx.vendor_status = ex.failure.empty() ? "0" : "1";
    TJkxx.vendor_reply = ex.reply;
    // An empty reply covers both a failed post and a service that answered with nothing. The
    // second case gets its own text; both fail with code "1".
    if (ex.reply.empty()) {
        const std::string message =
            ex.failure.empty() ? std::string(kTransportFailure) + "服务返回的报文为空" : ex.failure;
        log_vendor_line(title + ".失败:[1]" + message);
        return out.fail("1", message);
    }

    // The raw reply is stored before it is parsed, so it is kept even when it is not valid XML.
    Update_YBJK00_JKCS(upd, side, commit, "1", ex.reply, order);
    const XmlServiceAnswer answer(ex.reply);
    const std::string code = answer.element(service.code_element);
    std::string message = answer.element(service.message_element);
    if (!answer.readable()) {
        // No code: the call fails; the message says why.
        message = "返回报文不是有效的XML:" + answer.problem();
    } else if (code.empty() && message.empty()) {
        message = "返回报文中没有" + std::string(service.code_element) + "元素";
    }
    TJkxx.vendor_code = code;
    TJkxx.vendor_message = message;
    out.MsgStr = ex.reply;
    out.ReCode = code;
    out.ERRMSG = message;
    Update_YBJK00_JKFHXX(upd, side, commit, message, code, order);
    ItemSelection returned;
    returned.kinds = kReturnedKinds;
    // Each returned-kind item whose code names an element in the reply gets that element's text.
    // An element that is empty or absent is skipped, so no value is written for it.
    for (const MessageItem& item : read_message_items(q, side, order, returned)) {
        const std::string value = answer.element(item.code);
        if (!value.empty()) Update_YBFSZX_JKFHZ0(upd, side, commit, value, item.code, order);
    }

    if (service.mobile) {
        log_vendor_line("移动结算.返回结果:code(0:成功 非0:失败):[" + code + "] 错误信息:[" +
                        message + "]");
    } else {
        // Only the multi-point service reports arrears. The value is read from the qfje00 element,
        // then logged with the result.
        TJkxx.QFJE00 = text::strToFloat_bd(answer.element("qfje00"));
        log_vendor_line("执行通用交易接口返回结果:result(0:成功 非0:失败):[" + code +
                        "] 欠费金额:[" + text::FloatTostr_bd(TJkxx.QFJE00) + "] 错误信息:[" +
                        message + "]");
    }
    // Success needs the code to be exactly "0"; "00" or " 0" fail, and the message is copied into
    // ErrStr.
    const bool ok = code == "0";
    if (!ok) out.ErrStr = message;
    log_vendor_line(title + ".结束");
    return ok;
}

// Runs one call, turning a database error into a failed call.
template <typename Call>
bool guarded(const std::string& title, VendorOutcome& out, Call&& call) {
    // Only std::exception is caught; anything else propagates to the caller. out is passed by
    // value but holds references, so fail writes reach the caller's strings.
    try {
        return call();
    } catch (const std::exception& e) {
        log_vendor_line(title + ".异常:" + e.what());
        return out.fail("-1", e.what());
    }
}

}  // namespace

bool Exe_VM_DDJS_HTTP_Post(db::Query& AQuery, db::Query& AQryUpdate, std::string_view ADDLSH0,
                           double AJKLXBH, VendorOutcome out) {
    out.clear();
    clear_vendor_texts();
    // Arrears are reset so that a call failing before a reply arrives reports 0.
    TJkxx.QFJE00 = 0;
    const std::string title = call_title(kMultiPoint.platform, ADDLSH0, AJKLXBH);
    log_vendor_line(title + ".开始");
    return guarded(title, out, [&] {
        std::string token;
        // A token is fetched only for an order with a DDLSH0_In; otherwise settle gets an empty
        // token.
        if (!TJkxx.DDLSH0_In.empty()) {
            token = ectoken::Get_ECTOKEN(AQuery, TJkxx.DDLSH0_In, ectoken::kVoucherSettlementKind);
            // The token settles against the patient's account: the log says
            // whether one was found, never what it is.
            log_vendor_line("获取凭证结算token:" +
                            std::string(token.empty() ? "" : text::kSecretMask));
        }
        // A ReadTimeout of zero or below falls back to kDefaultReadTimeout.
        const long timeout =
            TJkxx.ReadTimeout > 0 ? static_cast<long>(TJkxx.ReadTimeout) : kDefaultReadTimeout;
        return settle(kMultiPoint, AQuery, AQryUpdate, ADDLSH0, AJKLXBH, title, token,
                      Get_VM_Url(TJkxx.chargeaddress, AJKLXBH), timeout, out);
    });
}

bool Exe_VM_YDJS_HTTP_Post(db::Query& AQuery, db::Query& AQryUpdate, std::string_view ADDLSH0,
                           double AJKLXBH, VendorOutcome out) {
    out.clear();
    clear_vendor_texts();
    const std::string title = call_title(kMobile.platform, ADDLSH0, AJKLXBH);
    log_vendor_line(title + ".开始");
    return guarded(title, out, [&] {
        // The mobile service uses serveraddr as given, a fixed timeout and no token.
        return settle(kMobile, AQuery, AQryUpdate, ADDLSH0, AJKLXBH, title, {}, TJkxx.serveraddr,
                      kMobileReadTimeoutMs, out);
    });
}

}  // namespace medtide::adapters::vm_settlement
