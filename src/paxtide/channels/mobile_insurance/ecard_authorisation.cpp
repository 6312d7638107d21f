// The insurance e-card authorisation: the platform asks the patient to
// authorise on the phone and answers with the card holder, whose e-card the
// hospital maps to its own card number.
#include <nlohmann/json.hpp>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/mobile_insurance/ecard_reply.h"
#include "paxtide/channels/mobile_insurance/mobile_insurance_exchange.h"
#include "paxtide/channels/mobile_insurance/mobile_insurance_messages.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/mobile_insurance_lookups.h"

namespace paxtide::channels {
namespace {

using mobile_insurance::CardHolder;
using Json = nlohmann::ordered_json;

// The authorisation's log frame and texts. Its prefixes are empty, so its failure texts begin
// directly with "调用" and the client's file name. A reply of "000000" gives the result 1, where the
// two pushes give 0.
mobile_insurance::Message ecard_message() {
    const std::string dashes54(54, '-'), dashes62(62, '-');
    return {.frame = {.head = "▼" + dashes54,
                      .tail = dashes62,
                      .setup_begin = "设置服务begin",
                      .waiting = "等待交互",
                      .setup_end = "设置服务end",
                      .message_begin = "医保移动支付用户授权接口begin",
                      .parsing = "解析json返回信息",
                      .message_end = "医保移动支付用户授权接口end"},
            .prefix = "",
            .missing_prefix = "",
            .entry_prefix = "",
            .failed = "移动结算获取卡号失败！",
            .done_title = "移动结算获取卡号成功!",
            .done = 1};
}

// The holder's fields of the context: every one from this reply, none left
// from an earlier patient.
void keep_holder(const CardHolder& h) {
    TJyxx.idType = h.idType;
    TJyxx.idNo = h.idNo;
    TJyxx.userName = h.userName;
    TJyxx.userSex = h.userSex;
    TJyxx.mobilePhone = h.mobilePhone;
    TJyxx.birthday = h.birthday;
    TJyxx.telephone = h.telephone;
    TJyxx.address = h.address;
    TJyxx.workUnit = h.workUnit;
    TJyxx.cardType = h.cardType;
    TJyxx.cardNo = h.cardNo;
}

// Builds the business request from fields that Exe_YDYBJS_Esccard has just set, plus the operator
// number written through FloatTostr_bd. By the time build runs, run_message has already cleared
// TJyxx.notes and passed it to the set-up request. So only an inpatient request carries the notes
// of this message's set-up.
std::string request() {
    Json param;
    param["outAuthorizeNo"] = TJyxx.outAuthorizeNo;
    param["outAuthorizeTime"] = TJyxx.outAuthorizeTime;
    param["operatorId"] = text::FloatTostr_bd(TJyxx.CZY000);
    param["operatorName"] = TJyxx.CZYXM0.str();
    param["treatmentCode"] = TJyxx.treatmentCode;
    Json request;
    request["transType"] = TJyxx.transType;
    request["param"] = param;
    if (is_inpatient()) request["notes"] = TJyxx.notes;
    // Dumps compact JSON with ensure_ascii off, so Chinese text stays UTF-8. Invalid UTF-8 is
    // replaced instead of throwing, so a bad byte in a context field cannot abort the message.
    return request.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

int Exe_YDYBJS_Esccard(db::Query& AQuery00, db::Query&, text::Counted& ADDLSH0,
                       text::Counted& AReCode, text::Counted& AErrmsg) {
    // All three outputs are emptied first, so a message that fails before any reply leaves no
    // earlier card number or code behind.
    ADDLSH0.clear();
    AReCode.clear();
    AErrmsg.clear();
    // The holder is emptied before any exchange. A missing client, a failed set-up or an exception
    // then leaves no earlier patient's identity in the context.
    keep_holder({});
    TJyxx.transType = "hop.esccard.auth.qr";
    // The platform takes the authorisation number as a timestamp to the
    // second, the same as the authorisation time.
    TJyxx.outAuthorizeNo = mobile_insurance::timestamp();
    TJyxx.outAuthorizeTime = TJyxx.outAuthorizeNo;
    // The treatment code is fixed at "000000" for every authorisation.
    TJyxx.treatmentCode = "000000";
    // run_message calls this on every business reply, before it looks at respCode. So the holder
    // is kept, logged and mapped to a card number even when the platform answers with a failure
    // code. A reply with no holder object writes empty fields over the context.
    auto after_reply = [&](const std::string& reply, const std::string& code,
                           const std::string& msg) {
        const CardHolder h = mobile_insurance::read_card_holder(reply);
        keep_holder(h);
        log_line("respCode(返回码):[" + code + "]" + " respMsg(返回信息):[" + msg + "]" +
                 " idType(证件类型):[" + h.idType + "]" + " idNo(证件号):[" + h.idNo + "]" +
                 " userName(姓名):[" + h.userName + "]" + " userSex(性别):[" + h.userSex + "]" +
                 " mobilePhone(手机号码):[" + h.mobilePhone + "]" + " birthday(出生日期):[" +
                 h.birthday + "]" + " telephone(联系电话):[" + h.telephone + "]" +
                 " address(居住地址):[" + h.address + "]" + " workUnit(工作单位):[" + h.workUnit +
                 "]" + " cardType(卡类型):[" + h.cardType + "]" + " cardNo(卡号):[" + h.cardNo +
                 "]");
        // The hospital card number comes from the database query on the e-card's cardNo, not from
        // the reply itself.
        ADDLSH0 = Exe_Change_cardNo(AQuery00, h.cardNo);
    };
    // Returns 1 when the platform answers "000000", otherwise -1, with AReCode and AErrmsg as
    // run_message leaves them.
    return mobile_insurance::run_message(
        ecard_message(),
        [] {
            return mobile_insurance::Request{request(), ""};
        },
        after_reply, AReCode, AErrmsg);
}

}  // namespace paxtide::channels
