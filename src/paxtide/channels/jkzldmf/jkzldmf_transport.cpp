/*
 * Builds the JKZLDMF platform's addresses, sends its form POSTs and connectivity GET, and fetches
 * the refund gateway's access token, all driven by the shared context TJyxx. Get_JKZLDMF_Url picks
 * a built address for a kind and direction, and a configured address of the patient's side
 * replaces it when one is set. Exe_JKZLDMF_IdHTTP_Post first clears TJyxx.AccessToken, fetches a
 * new token only for gateway refund calls, and then posts. The token request sends a MIME base64
 * blob of the application ID, secret, organisation and current time, and logs the gateway's reply
 * with the token masked.
 */
#include "paxtide/channels/jkzldmf/jkzldmf_transport.h"

#include <cstdlib>

#include "common/text_helpers.h"
#include "paxtide/channels/form_post.h"
#include "paxtide/channels/jkzldmf/jkzldmf_reply.h"
#include "paxtide/channels/peer_settings.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/hospital/payment_log.h"
#include "platform/clock.h"
#include "platform/http_client.h"

namespace paxtide::channels {
namespace {

// The configured replacement of address kind n (0..6), by side.
const std::string& configured_url(int n) {
    // n must be 0..6, since both arrays have exactly seven entries and nothing checks the index;
    // MZZYBZ "1" picks the inpatient (ZY) set and anything else the outpatient (MZ) set.
    const bool inpatient = TJyxx.MZZYBZ == "1";
    const std::string* mz[] = {&TJyxx.JKZL_MZ_00, &TJyxx.JKZL_MZ_01, &TJyxx.JKZL_MZ_02,
                               &TJyxx.JKZL_MZ_03, &TJyxx.JKZL_MZ_04, &TJyxx.JKZL_MZ_05,
                               &TJyxx.JKZL_MZ_06};
    const std::string* zy[] = {&TJyxx.JKZL_ZY_00, &TJyxx.JKZL_ZY_01, &TJyxx.JKZL_ZY_02,
                               &TJyxx.JKZL_ZY_03, &TJyxx.JKZL_ZY_04, &TJyxx.JKZL_ZY_05,
                               &TJyxx.JKZL_ZY_06};
    return inpatient ? *zy[n] : *mz[n];
}

// The configured address wins only when it is not blank after trimming; otherwise the built one
// stands.
std::string or_configured(std::string built, int n) {
    const std::string configured = text::Trim(configured_url(n));
    return configured.empty() ? built : configured;
}

void log(std::string_view line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

}  // namespace

std::string Get_JKZLDMF_Url(std::string_view ABaseUrl, std::string_view AJFBZ00,
                            std::string_view AKind) {
    const std::string base(ABaseUrl);
    // Refund is JFBZ00 "1", and the gateway is used only for refunds when JKZLXTKJK is "Y".
    const bool refund = AJFBZ00 == "1";
    const bool gateway = refund && TJyxx.JKZLXTKJK == "Y";
    if (AKind == "0") return or_configured(base + "/Hos-faceToface/pay/ping.do", 0);
    if (AKind == "1") {
        if (!refund) return or_configured(base + "/Hos-faceToface/pay/payFaceToFace.do", 1);
        if (!gateway) return or_configured(base + "/Hos-faceToface/pay/refundHisOrder.do", 2);
        return or_configured(
            TJyxx.serveraddr_tk + "/refund/wsgw/order/orderApi/OrderIsCancel/call.do", 6);
    }
    // The gateway's order-state query has no configured replacement: slot 6 belongs to the gateway
    // cancel of kind "1".
    if (AKind == "2") {
        if (!refund) return or_configured(base + "/Hos-faceToface/pay/orderDetail.do", 3);
        if (!gateway) return or_configured(base + "/Hos-faceToface/pay/queryRefundOrder.do", 5);
        return TJyxx.serveraddr_tk + "/refund/wsgw/order/orderApi/QueryOrderState/call.do";
    }
    if (AKind == "3") return or_configured(base + "/Hos-faceToface/pay/reverseOrder.do", 4);
    // The token address is built from serveraddr_tk with the gateway and from the base address
    // without it, and no setting replaces it.
    if (AKind == "4") {
        return (gateway ? TJyxx.serveraddr_tk : base) + "/refund/refund/getToken.do";
    }
    // An unknown kind gives an empty address.
    return {};
}

void Exe_JKZLDMF_IdHTTP_Post(std::string_view AUrlStr, const std::vector<std::string>& ADataList,
                             std::string_view AFWLX00, std::string& AOutStr) {
    // Cleared first, so that no token from an earlier call can travel with this one.
    TJyxx.AccessToken.clear();
    const bool gateway_call = AUrlStr.find("QueryOrderState") != std::string_view::npos ||
                              AUrlStr.find("OrderIsCancel") != std::string_view::npos;
    // A token is fetched only for a refund-direction call with the gateway on, and only when the
    // call kind is "1" or "3" or the address names a gateway operation.
    if (TJyxx.JKZLXTKJK == "Y" && TJyxx.JFBZ00 == "1" &&
        (AFWLX00 == "1" || AFWLX00 == "3" || gateway_call)) {
        Get_JKZLDMF_AccessToken(TJyxx.AccessToken);
    }
    platform::HttpHeaders token;
    // The Access_Token header is sent only when a token was actually obtained.
    if (!TJyxx.AccessToken.empty()) token.emplace_back("Access_Token", TJyxx.AccessToken);
    const platform::HttpResponse response =
        post_form(AUrlStr, ADataList, jkzldmf_timeout_ms(), token);
    // On a transport failure the operator's message text becomes AOutStr, so callers parse it as
    // if it were a reply.
    if (!response.ok) {
        const std::string message = "连接服务失败!,错误信息:" + response.error;
        host_message_box(message, "调用接口Post异常!");
        log("调用接口Post异常:" + response.error);
        AOutStr = message;
        return;
    }
    AOutStr = response.body;
}

void Exe_JKZLDMF_Service(std::string_view AUrlStr, std::string& AOutStr) {
    // The GET blocks for up to the time-out, so the host's pending writes are committed first.
    commit_before_wait();
    const platform::HttpResponse response = platform::http_send({.url = std::string(AUrlStr),
                                                                 .timeout_ms = jkzldmf_timeout_ms(),
                                                                 .ca_file = jkzldmf_ca_file()});
    AOutStr = response.ok ? response.body : response.error;
}

std::string jkzldmf_ca_file() {
    return platform::ca_file_setting();
}

long jkzldmf_timeout_ms() {
    return timeout_setting_ms("PAXTIDE_JKZLDMF_TIMEOUT_MS", 30000);
}

void Get_JKZLDMF_AccessToken(std::string& AAccessToken) {
    AAccessToken.clear();
    // With the gateway off, the token stays empty and nothing is sent.
    if (TJyxx.JKZLXTKJK != "Y") return;
    // orgCode holds comma-separated items, and ReturnIndexEh items 1, 2 and 3 are taken as
    // application ID, secret and organisation.
    const std::string app_id = text::Trim(text::ReturnIndexEh(TJyxx.orgCode, ",", 1));
    const std::string secret = text::Trim(text::ReturnIndexEh(TJyxx.orgCode, ",", 2));
    const std::string org = text::Trim(text::ReturnIndexEh(TJyxx.orgCode, ",", 3));
    const std::string time =
        platform::format_datetime(platform::clock().now(), "yyyy-mm-dd hh:nn:ss");
    // The encrypt field is base64_mime of "appid,secret,org,time", and it is kept on TJyxx.
    TJyxx.encrypt = base64_mime(app_id + "," + secret + "," + org + "," + time);
    TJyxx.AccessToken_url = Get_JKZLDMF_Url(TJyxx.serveraddr, TJyxx.JFBZ00, "4");

    log("--------------------------------------获取AccessToken信息.开始----------------------------"
        "------");
    log("获取AccessToken请求地址:" + TJyxx.AccessToken_url);
    log("Token_appid(应用ID)=" + app_id);
    log("Token_orgCode(机构ID)=" + org);
    log("Token_time(时间)=" + time);
    const platform::HttpResponse response =
        post_form(TJyxx.AccessToken_url,
                  {"encrypt=" + TJyxx.encrypt, "orgCode=" + org, "appId=" + app_id},
                  jkzldmf_timeout_ms());
    // On failure the token stays empty (it was cleared on entry) and only the operator is told,
    // with no log line of the reply.
    if (!response.ok) {
        host_message_box("获取AccessToken信息异常:" + response.error, "获取Token错误");
    } else {
        const jkzldmf::TokenReply reply = jkzldmf::read_token_reply(response.body);
        AAccessToken = reply.access_token;
        log("获取AccessToken接口返回JSON串:" + reply.logged);
    }
    log("--------------------------------------获取AccessToken信息.结束----------------------------"
        "------");
}

// Standard base64 alphabet and padding, with a CR LF before the 77th character of each line; for
// example, "abc" gives "YWJj" and "a" gives "YQ==".
std::string base64_mime(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t line = 0;
    auto put = [&](char c) {
        if (line == 76) {
            out += "\r\n";
            line = 0;
        }
        out += c;
        ++line;
    };
    std::size_t i = 0;
    // Whole three-byte groups each give four characters; the loop stops while one or two bytes
    // remain.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        put(kAlphabet[v >> 18 & 63]);
        put(kAlphabet[v >> 12 & 63]);
        put(kAlphabet[v >> 6 & 63]);
        put(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and "==", and two leftover bytes give three
    // characters and "=".
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        put(kAlphabet[v >> 18 & 63]);
        put(kAlphabet[v >> 12 & 63]);
        put(rest == 2 ? kAlphabet[v >> 6 & 63] : '=');
        put('=');
    }
    return out;
}

}  // namespace paxtide::channels
