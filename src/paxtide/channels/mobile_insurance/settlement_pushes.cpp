// The two pushes of an outpatient visit or an admission: the settlement
// message, and the drug-pickup state once the prescription is dispensed.
#include <nlohmann/json.hpp>
#include <optional>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/mobile_insurance/mobile_insurance_exchange.h"
#include "paxtide/channels/mobile_insurance/mobile_insurance_messages.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/mobile_insurance_lookups.h"

namespace paxtide::channels {
namespace {

using mobile_insurance::Message;
using mobile_insurance::Request;
using Json = nlohmann::ordered_json;

std::string dashes(std::size_t n) {
    return std::string(n, '-');
}

std::string dump(const Json& request) {
    return request.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The registration date followed by the time's hours, minutes and seconds.
std::string recipe_time(const OutpatientVisit& v) {
    // The time is cut at fixed places. For example, "08:30:15" adds "083015" and "08:30" adds only
    // "0830". A short or empty time simply drops the missing pieces.
    auto part = [&](std::size_t at) { return v.GHSJ00.size() > at ? v.GHSJ00.substr(at, 2) : ""; };
    return v.GHRQ00 + part(0) + part(3) + part(6);
}

// An insurance card number when the patient has one, else the card's face
// number: the platform's fee type follows.
std::pair<std::string, std::string> card_and_fee_type(const OutpatientVisit& v) {
    // A card number of "0" counts as no insurance card, just like an empty one. Fee type "01" goes
    // with an insurance card and "00" with the card's face number.
    if (!v.YBKH00.empty() && v.YBKH00 != "0") return {v.YBKH00, "01"};
    return {v.KMH000, "00"};
}

std::string contact_number(const OutpatientVisit& v) {
    // The patient's own phone BRDH00 is preferred, and the contact number BRLXDH is used only when
    // it is empty.
    return v.BRDH00.empty() ? v.BRLXDH : v.BRDH00;
}

// The after_reply of both pushes only logs the code and message; the reply is not otherwise read.
void log_reply_codes(const std::string&, const std::string& code, const std::string& msg) {
    log_line("respCode:[" + code + "] respMsg:[" + msg + "]");
}

Message settlement_message() {
    // Any case that is not outpatient is labelled 住院 in the log frame, while settlement_request
    // asks is_inpatient separately.
    const std::string side = is_outpatient() ? "门诊" : "住院";
    return {.frame = {.head = "▼" + dashes(33) + side + ".移动结算推送接口",
                      .tail = dashes(33),
                      .setup_begin = ".设置服务.开始",
                      .waiting = ".等待交互",
                      .setup_end = ".设置服务.结束",
                      .message_begin = ".消息推送.开始",
                      .parsing = ".解析json返回信息",
                      .message_end = ".消息推送.结束"},
            .prefix = "移动结算推送接口.",
            .missing_prefix = "移动结算推送接口.",
            .entry_prefix = "移动结算推送接口.",
            .failed = "消息推送失败！",
            .done_title = "移动结算推送接口!",
            .done = 0};
}

Message drug_message() {
    return {.frame = {.head = "▼" + dashes(54) + "取药状态主动推送接口.",
                      .tail = dashes(62),
                      .setup_begin = "设置服务begin",
                      .waiting = "等待交互",
                      .setup_end = "设置服务end",
                      .message_begin = "消息推送begin",
                      .parsing = "解析json返回信息",
                      .message_end = "消息推送end"},
            .prefix = "取药状态主动推送接口.",
            .missing_prefix = "取药状态主动推送接口.",
            .entry_prefix = "",
            .failed = "消息推送失败！",
            .done_title = "取药状态主动推送接口!",
            .done = 0};
}

Request settlement_request(db::Query& query) {
    if (is_inpatient()) {
        // An admission's request text comes whole from the hospital query; the outpatient JSON
        // below is not built for it.
        return {Get_SF_ZY_GETYDJS_MSGSTR(query, TJyxx.BRID00, TJyxx.ZYGHID,
                                         text::Trim(TJyxx.ZYHGHH.str()), TJyxx.InData),
                ""};
    }
    const std::optional<OutpatientVisit> visit =
        Get_outpatient_visit(query, TJyxx.BRID00, TJyxx.ZYGHID);
    // With no registration found, the message ends after the set-up with this text, and nothing is
    // pushed.
    if (!visit) return {std::nullopt, "移动结算推送接口.未找到有效的挂号信息!"};
    const auto [card, fee_type] = card_and_fee_type(*visit);
    Json param;
    param["idNo"] = visit->BRZJBH;
    param["contactNumber"] = contact_number(*visit);
    param["recipeTime"] = recipe_time(*visit);
    // The voucher number is the registration id written through FloatTostr_bd.
    param["voucherNo"] = text::FloatTostr_bd(TJyxx.ZYGHID);
    param["applyDepaName"] = visit->GHKSMC;
    param["cardNo"] = card;
    // cardType is always "01", while feeType follows the card actually chosen.
    param["cardType"] = "01";
    // The amount is the registration's total from the hospital query, written as text.
    param["fee"] =
        text::FloatTostr_bd(Get_hop_mmpay_msg_push_HJJE00(query, TJyxx.BRID00, TJyxx.ZYGHID));
    param["applyDoctorName"] = visit->JZYSXM;
    param["hisCustId"] = text::FloatTostr_bd(TJyxx.BRID00);
    param["orgCode"] = visit->GHH000;
    param["userNo"] = text::FloatTostr_bd(TJyxx.CZY000);
    param["feeType"] = fee_type;
    param["userName"] = visit->BRXM00;
    param["execDepaName"] = visit->GHKSMC;
    Json request;
    // Only the outpatient application id is used here, because admissions return earlier.
    request["appId"] = TJyxx.appid_MZ;
    request["encryptType"] = "Plain";
    request["param"] = param;
    request["sign"] = "Sign";
    request["signType"] = "Plain";
    request["timestamp"] = mobile_insurance::timestamp();
    request["transType"] = "hop.mmpay.msg.push";
    return {dump(request), ""};
}

Request drug_request(db::Query& query, const std::string& prescription) {
    // An admission's drug state goes to the client as an empty request.
    if (is_inpatient()) return {std::string(), ""};
    const std::optional<OutpatientVisit> visit =
        Get_outpatient_visit(query, TJyxx.BRID00, TJyxx.ZYGHID);
    if (!visit) return {std::nullopt, "取药状态主动推送接口.未找到有效的挂号信息!"};
    const auto [card, fee_type] = card_and_fee_type(*visit);
    Json param;
    param["cardNo"] = card;
    param["contactNumber"] = contact_number(*visit);
    param["idNo"] = visit->BRZJBH;
    // The drug push sends an empty user number, unlike the settlement push, which sends the
    // operator.
    param["userNo"] = "";
    param["userName"] = visit->BRXM00;
    // The prescription serial serves as both the voucher number and the receipt number.
    param["voucherNo"] = prescription;
    param["hisReceiptNo"] = prescription;
    param["applyDepaName"] = visit->GHKSMC;
    param["applyDoctorName"] = visit->JZYSXM;
    param["recipeTime"] = recipe_time(*visit);
    // Fee, state and the patient-facing texts are fixed: every push reports the drugs as ready.
    param["fee"] = "0";
    param["drugState"] = "succ";
    param["cancelDesc"] = "";
    param["first"] = "请及时到窗口排队领药品";
    param["remark"] = "该处方已取药或已做检查";
    param["drugWindown"] = "";
    param["extra"] = TJyxx.extra;
    Json request;
    request["appId"] = TJyxx.appid_MZ;
    request["encryptType"] = "Plain";
    request["param"] = param;
    // notes is whatever run_message left in the context after handing it to the set-up request.
    request["notes"] = TJyxx.notes;
    request["sign"] = "Sign";
    request["timestamp"] = mobile_insurance::timestamp();
    request["transType"] = "hop.mmpay.push.drug";
    return {dump(request), ""};
}

}  // namespace

int Exe_hop_mmpay_msg_push(db::Query& AQuery00, db::Query&, text::Counted&, text::Counted& AReCode,
                           text::Counted& AErrmsg) {
    // Outputs are emptied first so that no earlier message's code survives an early failure.
    AReCode.clear();
    AErrmsg.clear();
    // The request writes the same transType literal itself; the context field records which
    // message is running.
    TJyxx.transType = "hop.mmpay.msg.push";
    return mobile_insurance::run_message(
        settlement_message(), [&] { return settlement_request(AQuery00); }, log_reply_codes,
        AReCode, AErrmsg);
}

int Exe_hop_mmpay_push_drug(db::Query& AQuery00, db::Query&, text::Counted&, text::Counted& AReCode,
                            text::Counted& AErrmsg) {
    AReCode.clear();
    AErrmsg.clear();
    TJyxx.transType = "hop.mmpay.push.drug";
    // The prescription is looked up before the client is loaded, and only for an outpatient visit.
    // An admission sends an empty request anyway.
    const std::string prescription =
        is_outpatient() ? Get_visit_prescription_serial(AQuery00, TJyxx.BRID00, TJyxx.ZYGHID) : "";
    // The context values the push depends on are logged before any client work, so a failed push
    // can be traced to its inputs.
    log_line("请求参数:XTDM00=" + TJyxx.XTDM00 + " MZZYBZ=" + TJyxx.MZZYBZ + " JKLXBH=" +
             text::FloatTostr_bd(TJyxx.JKLXBH) + "  CZY000=" + text::FloatTostr_bd(TJyxx.CZY000) +
             " CZYXM0=" + TJyxx.CZYXM0.str() + " BRID00=" + text::FloatTostr_bd(TJyxx.BRID00) +
             "  ZYGHID=" + text::FloatTostr_bd(TJyxx.ZYGHID) + " ZYHGHH=" + TJyxx.ZYHGHH.str() +
             " JZDH00=" + text::FloatTostr_bd(TJyxx.JZDH00) + "  InData=" + TJyxx.InData +
             " COMMIT=" + TJyxx.COMMIT.str() + " CFLSH0=" + prescription);
    return mobile_insurance::run_message(
        drug_message(), [&] { return drug_request(AQuery00, prescription); }, log_reply_codes,
        AReCode, AErrmsg);
}

}  // namespace paxtide::channels
