/*
 * Maps the channels' platform state codes to display names (the *_JKZTMC and PayMC functions) or
 * to decision flags (PayZT and some kinds of the others), chosen by a kind text. Each function is
 * a chain of kind tests, and a kind it does not list falls to a fixed default at its end. Only
 * Get_JKZLDMF_PayZT reads the shared TJyxx context, so its answer for the same code changes with
 * the hospital and with the order's JFBZ00 and MZZYBZ.
 */
#include "paxtide/channels/state_tables.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <utility>

#include "common/text_helpers.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide::channels {
namespace {

using Names = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A linear scan where the first match wins; other is returned when no pair matches.
std::string name_of(std::string_view code, Names names, std::string_view other) {
    for (const auto& [c, name] : names) {
        if (code == c) return std::string(name);
    }
    return std::string(other);
}

bool one_of(std::string_view code, std::initializer_list<std::string_view> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string flag(bool on) {
    return on ? "1" : "0";
}

// A hospital whose platform answers every refund it accepted with its own
// codes: any answer counts as done there.
constexpr std::string_view kLenientRefundHospital = "407316";
// The code the channel gives a reply it could not read.
constexpr std::string_view kNoReadableReply = "9999";

}  // namespace

std::string Get_JKZLDMF_PayZT(std::string_view code, std::string_view kind) {
    // The code is trimmed and upper-cased, so " success " matches "SUCCESS"; PayMC only trims.
    const std::string c = text::UpperCase(text::Trim(code));
    // The site's rule covers the codes its platform returns; an empty code
    // or the library's own "no readable reply" is not an answer and is
    // queried like any unknown state.
    const bool platform_code = !c.empty() && c != kNoReadableReply;
    // With JFBZ00 not "0" and MZZYBZ "0", kind "1" code "-2" gives "1" at hospital 407316 and "0"
    // elsewhere. "9999" or an empty code gives "0" even there.
    const bool lenient = TJyxx.YYID00 == kLenientRefundHospital && platform_code;
    if (kind == "0") return flag(c == "SUCCESS");
    if (kind == "1") {
        // With JFBZ00 "0", only "10000" counts, whatever MZZYBZ holds.
        if (TJyxx.JFBZ00 == "0") return flag(c == "10000");
        if (TJyxx.MZZYBZ == "1") {
            if (one_of(c, {"10000", "0", "8"})) return "1";
            // This is the only kind "1" case that answers "2" rather than a 0/1 flag.
            if (c == "7") return "2";
            return flag(lenient);
        }
        if (c == "10000") return "1";
        if (one_of(c, {"0", "7", "8"})) return "0";
        return flag(lenient);
    }
    if (kind == "2" || kind == "3") return flag(c == "10000");
    if (kind == "4") return flag(c == "SUCCESS" || c == "TRADE_SUCCESS");
    if (kind == "5" || kind == "6") return flag(c == "1");
    if (kind == "8") {
        // Kind "8" answers "N" or "Y" instead of a flag. With JFBZ00 not "0", "N" comes for 10000,
        // 0, 7, 8 or any platform code at the lenient hospital. For example, code "-2" gives "Y"
        // elsewhere.
        if (TJyxx.JFBZ00 == "0") return c == "10000" ? "N" : "Y";
        return one_of(c, {"10000", "0", "7", "8"}) || lenient ? "N" : "Y";
    }
    // Any kind not listed, such as "7", gives "0".
    return "0";
}

std::string Get_JKZLDMF_PayMC(std::string_view code, std::string_view kind) {
    // The code is only trimmed: kind "0" with "success" names a failed connection.
    const std::string c = text::Trim(code);
    if (kind == "0") return c == "SUCCESS" ? "网络连接成功" : "网络连接失败";
    if (kind == "1") {
        return name_of(c,
                       {{"10000", "支付成功"},
                        {"0", "明确退款失败"},
                        {"-1", "支付失败"},
                        {"-2", "支付结果未知"},
                        {"-3", "系统异常,未知异常"},
                        {"7", "明确退款失败(余额不足的情况)"},
                        {"8", "明确退款失败(不在退款时间范围内)"}},
                       "未知状态位");
    }
    if (kind == "2") return c == "10000" ? "订单查询成功" : "订单查询失败";
    if (kind == "3") return c == "10000" ? "订单撤销成功" : "订单撤销失败";
    if (kind == "4") {
        return name_of(c,
                       {{"SUCCESS", "微信支付成功"},
                        {"REFUND", "微信传入退款"},
                        {"NOTPAY", "微信未支付"},
                        {"CLOSED", "微信已关闭"},
                        {"REVOKED", "微信已撤销(刷卡支付)"},
                        {"USERPAYING", "微信用户支付中"},
                        {"PAYERROR", "微信支付失败"},
                        {"WAIT_BUYER_PAY", "支付宝交易创建(等待买家付款)"},
                        {"TRADE_CLOSED", "支付宝未付款交易超时关闭或支付完成后全额退款"},
                        {"TRADE_SUCCESS", "支付宝交易支付成功"},
                        {"TRADE_FINISHED", "支付宝交易结束,不可退款"}},
                       "未知返回码");
    }
    if (kind == "5") {
        return name_of(c,
                       {{"1", "支付成功"},
                        {"-1", "等待用户支付或用户支付中"},
                        {"0", "未支付或支付失败"},
                        {"2", "订单关闭或退款或撤销"}},
                       "支付失败");
    }
    if (kind == "6") {
        return name_of(c, {{"1", "退款成功"}, {"0", "退款失败"}, {"-1", "未知状态"}},
                       "未定义退款查询状态");
    }
    return {};
}

std::string Get_YL_Pay_JKZTMC(std::string_view code, std::string_view kind) {
    // Kinds "0" to "2" compare the code untrimmed; only kind "6" trims and lower-cases it.
    if (kind == "0") return code == "00" ? "交易成功" : "交易失败";
    if (kind == "1") {
        // Exact and case-sensitive, as the platform writes its states.
        return name_of(code,
                       {{"succ", "充值成功"},
                        {"init", "初始化"},
                        {"ing", "等待"},
                        {"ext", "异常（需要打印失败凭条）"},
                        {"closed", "关闭"},
                        {"fail", "充值失败已退款"},
                        {"refund_success", "退款成功"},
                        {"refund_fail", "退款失败"}},
                       "未知");
    }
    if (kind == "2") return flag(code == "00");
    if (kind == "6") {
        const std::string c = text::LowerCase(text::Trim(code));
        // For example, " SUCC " gives "1" here, although kind "1" would name it "未知".
        return flag(c == "succ" || c == "refund_success");
    }
    return "未知状态名称";
}

std::string Get_VMPay_JKZTMC(std::string_view code, std::string_view kind) {
    if (kind == "0") {
        return name_of(code,
                       {{"success", "交易成功"}, {"fail", "交易失败"}, {"unknown", "状态不明确"}},
                       "未知错误");
    }
    if (kind == "1") {
        return name_of(code,
                       {{"0", "支付失败"},
                        {"1", "已支付"},
                        {"2", "等待支付"},
                        {"3", "已退款"},
                        {"4", "退款已受理"},
                        {"6", "交易撤销"}},
                       "未知");
    }
    // Kind "6" counts the paid, refunded and refund-accepted states (1, 3, 4) as done.
    if (kind == "6") return flag(one_of(code, {"1", "3", "4"}));
    // Kind "2" answers empty, unlike the default text at the end.
    if (kind == "2") return {};
    return "未知状态名称";
}

std::string Get_RB_Pay_JKZTMC(std::string_view code, std::string_view kind) {
    if (kind == "0") return code == "SUCCESS" ? "交易成功" : "交易失败";
    if (kind == "1") return {};
    if (kind == "2") {
        if (code == "SUCCESS") return "1";
        // Codes are compared exactly, so "success" in lower case gives "0".
        if (code == "USERPAYING") return "-1";
        return "0";
    }
    // Kind "6" compares exactly with the text 成功, not with a code.
    if (kind == "6") return flag(code == "成功");
    return "未知状态名称";
}

}  // namespace paxtide::channels
