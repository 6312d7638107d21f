/*
 * Carries one order's payment or refund over the YJPAY channel. pay sends the message built from
 * the order's rows through YjPayClient.dll, or a virtual or simulated path, and reads the order
 * status with AnalysisBackJson, which also keeps FAllStatus, Ferrorcode, FMessage, FpayOrderId and
 * FDecidingReply. A waiting status opens the polling form, which calls payQuery; payQueryLast then
 * queries once more, and a payment still undecided is closed. A success must match the order's
 * sent values before BM_YJZFLS records it, and a held outpatient refund is released only on a
 * definite outcome.
 */
#include "paxtide/channels/yjpay/yjpay_channel.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/channels/refund_steps.h"
#include "paxtide/channels/vendor_library.h"
#include "paxtide/channels/yjpay/yjpay_reply.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/forms/polling_form.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/payment_log.h"
#include "paxtide/hospital/refund_hold.h"
#include "platform/clock.h"
#include "platform/host_folder.h"

namespace paxtide::channels {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kChannel = "YJPAY";
// The errorcode of an accepted call; the order's own outcome is the entity's status.
constexpr std::string_view kSucceededCode = "0000";

using yjpay::member_text;

std::string compact(const json& message) {
    // The vendor library takes ASCII only: everything else as \u escapes.
    return message.dump(-1, ' ', true);
}

// An exact, case-sensitive match; an empty list matches nothing.
bool key_in(const std::string& key, std::initializer_list<std::string_view> keys) {
    for (const std::string_view k : keys) {
        if (key == k) return true;
    }
    return false;
}

// Only "0" is a payment; any other JFBZ00, empty included, is worded as a refund, e.g. "交款" +
// "成功".
std::string direction_word() {
    return TJyxx.JFBZ00 == "0" ? "交款" : "退款";
}

}  // namespace

TYJPay::TYJPay(db::Query& AQuery00, std::string_view ADDLSH0, db::Query& AQuery02,
               db::Query& AQuery01)
    : TPayObject(AQuery00, ADDLSH0, AQuery02, AQuery01) {}

TYJPay::~TYJPay() = default;

// Exe_Pay_Waiting hands the form shared_from_this, so the channel must be owned by a shared_ptr,
// as Create makes it.
std::shared_ptr<TYJPay> TYJPay::Create(db::Query& AQuery00, std::string_view ADDLSH0,
                                       db::Query& AQuery02, db::Query& AQuery01) {
    return std::make_shared<TYJPay>(AQuery00, ADDLSH0, AQuery02, AQuery01);
}

// ---- messages --------------------------------------------------------------

std::string TYJPay::Get_JSON_Send() {
    // Rows are sorted by group: "main" rows become top-level members, "param" rows go under
    // "param", "extra" rows under "param"."extra", and other groups are dropped. Values are
    // trimmed, and a later row with the same group and key overwrites an earlier one. Example:
    // main service=X, param amount=1 and extra a=b give
    // {"service":"X","param":{"amount":"1","extra":{"a":"b"}}}. Any exception yields an empty
    // message.
    try {
        json extra = json::object();
        json param = json::object();
        json top = json::object();
        bool has_extra = false;
        for (const FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
            const std::string value = text::Trim(row.VALUE0);
            if (row.CSLXMC == "extra") {
                extra[row.ZDBM00] = value;
                has_extra = true;
            } else if (row.CSLXMC == "param") {
                param[row.ZDBM00] = value;
            } else if (row.CSLXMC == "main") {
                top[row.ZDBM00] = value;
            }
        }
        // "extra" is attached only when an extra row was seen, so a plain order sends none.
        if (has_extra) param["extra"] = extra;
        top["param"] = param;
        return compact(top);
    } catch (const std::exception&) {
        return {};
    }
}

namespace {

// A query or close message: the chosen "param" keys (from group "param", or
// from any group), the main keys reqKey and resKey, and the service name.
std::string order_message(const std::vector<FieldRow>& rows,
                          std::initializer_list<std::string_view> param_keys, bool any_group,
                          const std::string* pay_order_id, std::string_view service) {
    json param = json::object();
    json top = json::object();
    for (const FieldRow& row : rows) {
        const std::string value = text::Trim(row.VALUE0);
        // With any_group false only "param" rows count; with it true a listed key is taken from
        // whichever group holds it, "main" included.
        if ((any_group || row.CSLXMC == "param") && key_in(row.ZDBM00, param_keys)) {
            param[row.ZDBM00] = value;
        }
        if (row.CSLXMC == "main" && key_in(row.ZDBM00, {"reqKey", "resKey"})) {
            top[row.ZDBM00] = value;
        }
    }
    // Added after the rows: pay and close messages carry the platform order id last stored by
    // AnalysisBackJson, which is still empty if no reply named one.
    if (pay_order_id != nullptr) param["payOrderId"] = *pay_order_id;
    top["param"] = param;
    top["service"] = std::string(service);
    return compact(top);
}

}  // namespace

std::string TYJPay::get_queryPayOrder_Json() {
    try {
        return order_message(order_rows(*FQuery00, FDDLSH0),
                             {"mchId", "appId", "mchOrderNo", "timeStamp"}, false, &FpayOrderId,
                             "queryPayOrder");
    } catch (const std::exception&) {
        return {};
    }
}

// Refund query: the listed keys from any group, and no payOrderId.
std::string TYJPay::get_queryRefundOrder_Json() {
    try {
        return order_message(order_rows(*FQuery00, FDDLSH0),
                             {"mchId", "appId", "mchRefundNo", "refundOrderId", "timeStamp"}, true,
                             nullptr, "queryRefundOrder");
    } catch (const std::exception&) {
        return {};
    }
}

std::string TYJPay::get_closeOrder_Json() {
    try {
        return order_message(order_rows(*FQuery00, FDDLSH0),
                             {"mchId", "appId", "mchOrderNo", "timeStamp"}, false, &FpayOrderId,
                             "closeOrder");
    } catch (const std::exception&) {
        return {};
    }
}

// ---- the payment -----------------------------------------------------------

bool TYJPay::pay(std::string_view ADDLSH0, text::Counted& PReCode, std::string& PMsgMx0,
                 text::Counted& PERRMSG) {
    // Each call resets the outputs and the per-order trade fields, so nothing from an earlier
    // order carries over.
    FDDLSH0 = std::string(ADDLSH0);
    PReCode.clear();
    PERRMSG.clear();
    PMsgMx0.clear();
    TJyxx.InXmlStr.clear();
    TJyxx.BZ0000.clear();
    TJyxx.PAYZT0.clear();
    TJyxx.YYID00 = Get_YYID00(*FQuery02);
    set_log_context(FDDLSH0, ".易家支付", "交款", "退款");
    // When SFMNJH comes out "Y", the library is skipped and get_AnalogData supplies a success
    // reply.
    TJyxx.SFMNJH = simulated_success_flag(TJyxx.ZFFS00, {24, 25});
    log_begin();

    // Refund preparation: the money is held, or refunded inside the hospital
    // first, before the vendor hears of the refund.
    if (is_refund()) {
        // Outpatient mode "Y": the refund amount is held first; a failed hold ends the refund
        // before anything is sent.
        if (TJyxx.MZ_PAY_TKMSCS == "Y" && is_outpatient()) {
            if (!hold_outpatient_refund(*FQuery01, kChannel, FDDLSH0, PReCode, PERRMSG)) {
                return false;
            }
        } else if (TJyxx.MZ_PAY_TKMSCS == "M" && is_outpatient()) {
            // Outpatient mode "M": the hospital refunds internally first; a zero result stops here
            // with that zero as the code.
            TJyxx.YNTKMS_Result = Exe_MZ_ZY_PAY_Refund_Mode(
                host_object(), "1", "YJPAY|院内优先退款", TJyxx.YNTKMS_Errmsg);
            if (TJyxx.YNTKMS_Result == 0) {
                PReCode = text::FloatTostr_bd(TJyxx.YNTKMS_Result);
                PERRMSG = "易家支付院内优先退款异常:返回码:" + TJyxx.YNTKMS_Errmsg.str();
                return false;
            }
        } else if (TJyxx.ZY_PAY_TKMSCS == "M" && is_inpatient()) {
            // Inpatient mode "M": a false from hold_inpatient_refund ends the refund unsent.
            if (!hold_inpatient_refund(
                    *FQuery01, *FQuery02, kChannel, FDDLSH0,
                    "易家支付院内优先退款返回值(0:失败 1:成功 2:不执行):", PReCode, PERRMSG)) {
                return false;
            }
        }
    }

    log_step(".开始.整理发送报文----------------------");
    const std::string request = Get_JSON_Send();
    log_step(".结束.整理发送报文----------------------");
    // The payment log is written three times per trade: the request here with "100", the reply
    // with "101", the outcome with "102".
    Update_YN_ZFRZ00(*FQuery01, FDDLSH0, "", "", request, "", "", "100");
    log_line("易家支付接口发送报文:" + request);

    log_step(".开始.等待交互----------------------");
    std::string reply;
    if (TJyxx.SFMNJH == "Y") {
        log_step(".开始.不是微信支付宝返回成功----------------------");
        get_AnalogData(kStatusSucceeded, reply);
        log_step(".结束.不是微信支付宝返回成功----------------------");
    } else {
        log_step(".开始.发送报文请求----------------------");
        if (TJyxx.PAY_Virtual_Open != "Y") {
            // The execution flag is set to "3" before the library call, and to "2" only when the
            // reply reports failure.
            Exe_Update_ZXZTBZ(*FQuery01, FDDLSH0, TJyxx.MZZYBZ, TJyxx.JFBZ00, "3");
            FVendorFailure.clear();
            // A non-zero return means the library could not be loaded or threw: no reply exists,
            // so nothing is parsed and PReCode goes out empty.
            if (Exe_YJPAY_DLL(request, reply) != 0) {
                // The vendor never heard of the refund: its held amount is
                // free again.
                if (is_refund() && TJyxx.MZ_PAY_TKMSCS == "Y" && is_outpatient()) {
                    SF_SF_PAY_TKDJJE_JD(*FQuery01, kChannel, FDDLSH0, TJyxx.ERRMSG,
                                        TJyxx.JFJE00, TJyxx.JFBZ00, TJyxx.ZFMXBH, TJyxx.ZFFS00,
                                        TJyxx.BRID00, TJyxx.MZZYBZ);
                }
                // The host hears why, and the order's log shows where it
                // stopped.
                PERRMSG = direction_word() + FVendorFailure;
                Update_YN_ZFRZ00(*FQuery01, FDDLSH0, PReCode.str(), PERRMSG.str(), "", "",
                                 TJyxx.BZ0000, "102");
                log_end();
                return false;
            }
        } else {
            Exe_Virtual(request, "统一下单|退款", reply, "unifiedPayOrder|refund");
        }
        log_step(".结束.发送报文请求----------------------");
    }
    log_step(".结束.等待交互----------------------");

    log_line("易家支付接口返回报文:" + reply);
    Update_YN_ZFRZ00(*FQuery01, FDDLSH0, "", "", "", reply, "", "101");
    PMsgMx0 = reply;

    // Also records the reply as FDecidingReply and sets FAllStatus, which the close, check and
    // release steps below rely on.
    const int status = AnalysisBackJson(reply);
    log_line("接口返回明细:支付状态(status):[" + std::to_string(status) + "]");
    bool result = false;
    bool waited = false;
    switch (status) {
        // The call was rejected or unreadable: the vendor's errorcode, e.g. "99999" for a blank
        // reply, becomes PReCode.
        case kStatusCallFailed:
            PReCode = Ferrorcode;
            log_line("接口返回明细:返回码(errorcode):[" + Ferrorcode + "]" +
                     " 返回信息(Message):[" + FMessage + "]");
            break;
        case kStatusFailed:
            Exe_Update_ZXZTBZ(*FQuery01, FDDLSH0, TJyxx.MZZYBZ, TJyxx.JFBZ00, "2");
            PReCode = "-1";
            log_line("接口返回明细:返回码(errorcode):[-1] 返回信息(Message):[支付失败]");
            break;
        // The polling form, which queries through payQuery, is shown modally and its result is
        // only logged; payQueryLast then decides, so PReCode is that status as text and only a
        // success counts.
        case kStatusWaiting: {
            waited = true;
            Exe_Pay_Waiting(FDDLSH0);
            log_line("弹出订单查询窗体状态:" + TJyxx.FormState);
            const int last = payQueryLast(TJyxx.JFBZ00);
            PReCode = std::to_string(last);
            result = last == kStatusSucceeded;
            break;
        }
        case kStatusSucceeded:
            PReCode = "2";
            result = true;
            break;
        default:
            break;
    }

    // A payment the payer was still making and that is not known to have
    // ended (still waiting, or the last query got no answer) is closed, so
    // the payer cannot pay an order the hospital has reported failed; the
    // close reply may show it was paid after all.
    const bool definite = FAllStatus == kStatusFailed || FAllStatus == kStatusSucceeded;
    // Only a payment (JFBZ00 "0") that went through the waiting form is closed, and only when
    // FAllStatus is neither failed nor succeeded. Example: the last query gets no answer, so
    // FAllStatus is still waiting from the first reply and closeOrder runs.
    if (TJyxx.JFBZ00 == "0" && !result && waited && !definite) {
        const int closed = closeOrder();
        PReCode = std::to_string(closed);
        result = closed == kStatusSucceeded;
    }
    // The reply that decided "succeeded" must answer this order: its merchant
    // serial and amount are the ones sent.
    if (result) {
        // FDecidingReply is whichever reply AnalysisBackJson saw last: the first reply, the last
        // query's, or the close reply.
        const yjpay::Reply decided = yjpay::read_reply(FDecidingReply);
        const std::vector<AnsweredField> fields =
            echoed_fields(order_rows(*FQuery00, FDDLSH0), [&](const std::string& key) {
                return decided.entity ? member_text(*decided.entity, key) : std::string();
            });
        text::Counted code, reason;
        // On a mismatch the success is withdrawn, and the check's own code and reason are reported
        // instead.
        if (!accept_paid_answer(*FQuery01, FDDLSH0, fields, code, reason)) {
            result = false;
            PReCode = code;
            FMessage = reason.str();
            // Nothing is known of the outcome: a held refund stays held.
            FAllStatus = kStatusWaiting;
        }
    }
    if (result) Save_YJZFLS(TJyxx.JFBZ00, FDecidingReply);

    PERRMSG = direction_word() + FMessage;
    TJyxx.BZ0000 = TJyxx.BZ0000 + "->" + "接口交互:" + text::Trim(PReCode.str());
    Update_YN_ZFRZ00(*FQuery01, FDDLSH0, PReCode.str(), PERRMSG.str(), reply, TJyxx.InXmlStr,
                     TJyxx.BZ0000, "102");

    // A definite outcome of a refund releases the held amount.
    if (is_refund() && (FAllStatus == kStatusFailed || FAllStatus == kStatusSucceeded)) {
        log_step(".开始.明确错误解冻----------------------");
        // Only the outpatient "Y" hold is released, and only when FAllStatus is failed or
        // succeeded, so a refund still undecided, or rejected by the answer check, stays held.
        if (TJyxx.MZ_PAY_TKMSCS == "Y" && is_outpatient()) {
            SF_SF_PAY_TKDJJE_JD(*FQuery01, kChannel, FDDLSH0, TJyxx.ERRMSG, TJyxx.JFJE00,
                                TJyxx.JFBZ00, TJyxx.ZFMXBH, TJyxx.ZFFS00, TJyxx.BRID00,
                                TJyxx.MZZYBZ);
        }
        log_step(".结束.明确错误解冻----------------------");
    }
    log_end();
    return result;
}

// Starts from call failed for both the return and FAllStatus, and moves on only as each part
// checks out: parsed, errorcode "0000", entity present, status readable. Every reply, blank or
// not, is kept in FDecidingReply.
int TYJPay::AnalysisBackJson(const std::string& reply) {
    int status = kStatusCallFailed;
    FAllStatus = kStatusCallFailed;
    FDecidingReply = reply;
    if (text::Trim(reply).empty()) {
        Ferrorcode = "99999";
        FMessage = "易家支付接口返回报文为空!";
        return status;
    }
    const yjpay::Reply r = yjpay::read_reply(reply);
    // No errorcode means the reply did not parse; the status stays call failed.
    if (!r.errorcode) return status;
    Ferrorcode = *r.errorcode;
    if (Ferrorcode != kSucceededCode) {
        FMessage = r.message;
        return status;
    }
    if (!r.entity) return status;
    const json& entity = *r.entity;
    // A reply that does not name the order (a refund query) keeps the
    // platform order id the close message needs.
    if (r.payOrderId) {
        // Stored before the status check, so a reply that names the order without a readable
        // status still feeds the pay and close messages.
        FpayOrderId = *r.payOrderId;
        TJyxx.OrderId = FpayOrderId;
    }
    if (!r.status) return status;
    status = *r.status;
    FAllStatus = status;
    if (status == kStatusFailed) FMessage = "失败";
    if (status == kStatusWaiting) FMessage = "等待中";
    if (status == kStatusSucceeded) FMessage = "成功";

    log_step(".开始.循环解析返回报文----------------------");
    // Each returned field is written back to the order as the entity's member for that key,
    // trimmed and cut by gbk_cut to 100; empty values are skipped, so an absent member never
    // blanks a stored one.
    for (const FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
        if (!is_returned(row)) continue;
        const std::string value = text::gbk_cut(text::Trim(member_text(entity, row.ZDBM00)), 100);
        if (value.empty()) continue;
        Update_ZFRZMX_JKFHZ0(*FQuery01, FDDLSH0, row.ZDBM00, value);
        log_line("<<更新BM_ZFFSMX>>[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + value);
    }
    log_step(".结束.循环解析返回报文----------------------");
    return status;
}

// ---- order queries ---------------------------------------------------------

int TYJPay::payQuery(std::string_view JFBZ00, int ACXNum, std::vector<std::string>& MsgList) {
    // One polling round for the form. Its reply does not go through AnalysisBackJson, so
    // FAllStatus, FDecidingReply, FpayOrderId and the order's rows stay unchanged. MsgList gets a
    // start line, the errorcode and message, the channel and platform ids on success, and an end
    // line.
    const std::string n = std::to_string(ACXNum);
    const std::string start = "开始-->循环订单查询:次数[" + n + "]";
    MsgList.push_back(start);
    log_line(start);
    const std::string message =
        JFBZ00 != "0" ? get_queryRefundOrder_Json() : get_queryPayOrder_Json();
    log_line("查询报文->" + message);

    std::string reply;
    if (TJyxx.PAY_Virtual_Open == "Y") {
        Exe_Virtual(message, "支付流水查询|退款流水查询", reply, "queryPayOrder|queryRefundOrder");
    } else if (Exe_YJPAY_DLL(message, reply) != 0) {
        return kStatusWaiting;
    }
    log_line("返回报文" + reply);
    log_line("解析-->循环订单查询返回报文:次数[" + n + "]");

    // Blank replies, rejected calls, missing entities and unreadable statuses all read as waiting.
    int result = kStatusWaiting;
    if (!text::Trim(reply).empty()) {
        const yjpay::Reply r = yjpay::read_reply(reply);
        if (r.errorcode) {
            MsgList.push_back("返回结果(errorcode):" + *r.errorcode + "->" + r.message);
            if (*r.errorcode == kSucceededCode && r.entity) {
                MsgList.push_back("渠道流水号(channelOrder):" +
                                  member_text(*r.entity, "channelOrder"));
                MsgList.push_back("支付流水号(payOrderId):" + member_text(*r.entity, "payOrderId"));
                result = r.status.value_or(kStatusWaiting);
            }
        }
    }
    const std::string end = "结束-->循环订单查询:次数[" + n + "]";
    MsgList.push_back(end);
    log_line(end);
    return result;
}

// The final query after the form; unlike payQuery, its reply goes through AnalysisBackJson,
// becomes the deciding reply and updates FAllStatus.
int TYJPay::payQueryLast(std::string_view JFBZ00) {
    log_line("开始-->订单查询最后一次");
    const std::string message =
        JFBZ00 != "0" ? get_queryRefundOrder_Json() : get_queryPayOrder_Json();
    log_line("查询报文->" + message);
    std::string reply;
    if (TJyxx.PAY_Virtual_Open == "Y") {
        Exe_Virtual(message, "支付流水查询|退款流水查询（最后一次）", reply,
                    "queryPayOrder|queryRefundOrder");
    } else if (Exe_YJPAY_DLL(message, reply) != 0) {
        return kStatusWaiting;
    }
    log_line("返回报文" + reply);
    log_line("解析-->订单查询最后一次返回报文");
    if (text::Trim(reply).empty()) return kStatusWaiting;
    const int status = AnalysisBackJson(reply);
    log_line("结束-->订单查询最后一次");
    return status;
}

int TYJPay::closeOrder() {
    // Only payments are closed; for a refund, call failed comes back and no message is sent.
    if (TJyxx.JFBZ00 != "0") return kStatusCallFailed;
    log_line("开始-->关闭订单流水");
    const std::string message = get_closeOrder_Json();
    log_line("查询报文->" + message);
    std::string reply;
    if (TJyxx.PAY_Virtual_Open == "Y") {
        Exe_Virtual(message, "关闭流水", reply, "closeOrder");
    } else if (Exe_YJPAY_DLL(message, reply) != 0) {
        return kStatusCallFailed;
    }
    log_line("返回报文" + reply);
    log_line("解析-->关闭订单流水");
    // A close reply whose entity shows success turns the order into a success in pay.
    const int status = AnalysisBackJson(reply);
    log_line("结束-->关闭订单流水");
    return status;
}

// Writes one BM_YJZFLS line from the reply's entity; a reply without an entity writes nothing.
void TYJPay::Save_YJZFLS(std::string_view direction, const std::string& reply) {
    try {
        const yjpay::Reply r = yjpay::read_reply(reply);
        if (!r.entity) return;
        const json& entity = *r.entity;
        // Only "1" selects the refund members (mchRefundNo, refundOrderId, refundAmount) and
        // LSLX00 "2"; any other direction takes the payment members and "1".
        const bool refund = direction == "1";
        const std::string SHLSH0 = member_text(entity, refund ? "mchRefundNo" : "mchOrderNo");
        const std::string YWBH00 = member_text(entity, "businessType");
        const std::string SHDDH0 = member_text(entity, "mchOrderId");
        const std::string PTLSH0 = member_text(entity, refund ? "refundOrderId" : "payOrderId");
        const std::string LSLX00 = refund ? "2" : "1";
        // The amount is truncated toward zero: "100.9" gives 100.
        const double JE0000 = std::trunc(
            text::strToFloat_bd(member_text(entity, refund ? "refundAmount" : "amount")));
        const std::string LSRQSJ = member_text(entity, "mchOrderTime");
        const std::string sql =
            "insert into BM_YJZFLS (SHLSH0,YWBH00,SHDDH0,PTLSH0,LSLX00,JE0000,LSRQSJ,ZT0000) "
            "values (:SHLSH0,:YWBH00,:SHDDH0,:PTLSH0,:LSLX00,:JE0000,:LSRQSJ,:ZT0000)";
        log_line("易家支付流水：" + sql + " [" + SHLSH0 + "," + YWBH00 + "," + SHDDH0 + "," +
                 PTLSH0 + "," + LSLX00 + "," + text::FloatTostr_bd(JE0000) + "," + LSRQSJ + ",2]");
        db::Query& q = *FQuery02;
        q.set_sql(sql);
        q.param("SHLSH0", SHLSH0);
        q.param("YWBH00", YWBH00);
        q.param("SHDDH0", SHDDH0);
        q.param("PTLSH0", PTLSH0);
        q.param("LSLX00", LSLX00);
        q.param("JE0000", JE0000);
        q.param("LSRQSJ", LSRQSJ);
        q.param("ZT0000", "2");
        q.exec();
    } catch (const std::exception&) {
        // The journal is a convenience for reconciliation: a payment that
        // went through is not failed because its journal line could not be
        // written.
    }
}

// ---- simulation ------------------------------------------------------------

void TYJPay::get_AnalogData(int Status, std::string& result) {
    // Canned replies by status: waiting and failed carry status 1 and -1 with errorcode "0000",
    // call failed carries "99999", and success is built from the order by Get_Pay_AnalogData.
    json reply;
    switch (Status) {
        case kStatusWaiting:
            reply = json{{"entity", json{{"status", 1}}}, {"errorcode", "0000"}, {"message", ""}};
            break;
        case kStatusFailed:
            reply = json{{"entity", json{{"status", -1}}}, {"errorcode", "0000"}, {"message", ""}};
            break;
        case kStatusCallFailed:
            reply = json{
                {"entity", json{{"status", 1}}}, {"errorcode", "99999"}, {"message", "支付错误"}};
            break;
        case kStatusSucceeded:
            Get_Pay_AnalogData(result);
            return;
        // An unknown status gives an empty reply, which AnalysisBackJson reports as blank with
        // "99999".
        default:
            result.clear();
            return;
    }
    result = reply.dump();
}

void TYJPay::Get_Pay_AnalogData(std::string& result) {
    // The success reply carries the order's own stored value for every returned field.
    json entity = json::object();
    for (const FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
        if (is_returned(row)) entity[row.ZDBM00] = text::Trim(row.VALUE0);
    }
    // Day before month, as the vendor's own test replies have it.
    const std::string stamp = platform::format_datetime(platform::clock().now(), "yyyyddmmhhnnss");
    entity[TJyxx.JFBZ00 == "1" ? "refundOrderId" : "payOrderId"] = "MNZF" + stamp;
    entity["status"] = kStatusSucceeded;
    result = json{{"entity", entity}, {"errorcode", "0000"}}.dump();
}

// ---- forms and the vendor library --------------------------------------------

int TYJPay::Exe_Pay_Waiting(std::string_view ADDLSH0) {
    // Shows the polling form filled with the trade's details; the form reaches this channel
    // through FPayInterface.
    forms::TFrmPayWaiting form;
    form.set_Pay_JYCX_XTDM00(TJyxx.XTDM00);
    form.set_Pay_JYCX_XTCSZ0(TJyxx.XTCSZ0);
    form.set_Pay_JYCX_ZFQDBM(TJyxx.ZFQDBM);
    form.set_Pay_JYCX_MZZYBZ(TJyxx.MZZYBZ);
    form.set_Pay_JYCX_JFBZ00(TJyxx.JFBZ00);
    form.set_Pay_JYCX_ZFFSMC(TJyxx.ZFFSMC);
    form.set_Pay_JYCX_BZ0000(TJyxx.BZ0000);
    form.set_Pay_JYCX_TQCS00("");
    form.set_Pay_JYCX_BRXM00(TBrxx.BRXM00);
    form.set_Pay_JYCX_BRID00(text::FloatTostr_bd(TJyxx.BRID00));
    form.set_Pay_JYCX_ZYID00(text::FloatTostr_bd(TJyxx.ZYGHID));
    form.set_Pay_JYCX_JYJE00(amount_text(TJyxx.JFJE00));
    form.set_Pay_JYCX_FKTM00(TJyxx.FKTM00.str());
    form.set_Pay_JYCX_PTDDH0(TJyxx.OrderId);
    // shared_from_this needs this object to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    form.FPayInterface = shared_from_this();
    form.set_Pay_JYCX_DDLSH0(ADDLSH0);
    commit_before_wait();
    const ui::ModalResult result = form.ShowModal();
    form.FPayInterface.reset();
    TJyxx.FormState = result == ui::mrOk ? "OK" : "Cancel";
    // pay ignores this result and only logs FormState; payQueryLast decides.
    return result == ui::mrOk ? 0 : -1;
}

int TYJPay::Exe_YJPAY_DLL(const std::string& request, std::string& reply) {
    const std::string file = platform::library_file_name("YjPayClient.dll");
    const std::string path = platform::host_path("yjclient\\" + file);
    // Loaded once for the channel's life, its entry kept with it.
    if (!LibHandle) {
        void* symbol = nullptr;
        // On failure load_vendor_library fills FVendorFailure with one of the three texts and
        // LibHandle stays empty, so the next call tries to load again.
        LibHandle = load_vendor_library(
            path, "yjPay",
            {"未找到" + file + "请拷贝该文件到应用程序yjclient目录下！",
             "不能加载" + file + "请拷贝该文件到应用程序yjclient目录下！",
             file + "中没有入口yjPay,请核对" + file + "的版本！"},
            symbol, FVendorFailure);
        if (!LibHandle) return -1;
        yj_Pay = reinterpret_cast<YjPayEntry>(symbol);
    }
    commit_before_wait();
    try {
        // The library speaks GBK: the request is converted from UTF-8, and the reply back to
        // UTF-8.
        const std::string gbk_request = text::utf8_to_gbk(request);
        const char* out = yj_Pay(gbk_request.c_str());
        // A null reply becomes an empty one, which is later reported as blank.
        reply = out != nullptr ? text::gbk_to_utf8(out) : std::string();
        return 0;
    } catch (...) {
        FVendorFailure = "调用" + file + "异常！";
        return -1;
    }
}

}  // namespace paxtide::channels
