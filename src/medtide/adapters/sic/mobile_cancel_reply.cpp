/*
 * Reads the platform's answer to a mobile-settlement reversal into code, message and cancel
 * serial, giving fixed codes to empty or unparseable replies.
 */
#include "medtide/adapters/sic/mobile_cancel_reply.h"

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "medtide/adapters/sic/card_reply.h"

namespace medtide::adapters::sic {
namespace {

// Falls back only when the first member reads empty, e.g. a reply carrying only retCode gives that
// code.
std::string first_of(std::string_view reply, std::string_view name, std::string_view otherwise) {
    std::string value = text::Get_SuperJson_values(reply, name);
    return value.empty() ? text::Get_SuperJson_values(reply, otherwise) : value;
}

}  // namespace

MobileCancelReply read_mobile_cancel_reply(std::string_view reply, std::string_view AEmptyMessage) {
    MobileCancelReply r;
    if (text::Trim(reply).empty()) {
        r.code = "-2";
        r.message = AEmptyMessage.empty() ? "接口返回的报文为空!" : std::string(AEmptyMessage);
        return r;
    }
    if (!is_json_object(reply)) {
        r.code = "999999";
        r.message = "解析返回报文异常!";
        return r;
    }
    r.code = first_of(reply, "respCode", "retCode");
    r.message = first_of(reply, "respMsg", "retMsg");
    // medCancelSn is looked up inside the text of the nested param member, then cut to 255 bytes.
    r.cancel_serial = text::gbk_cut(
        text::Get_SuperJson_values(text::Get_SuperJson_values(reply, "param"), "medCancelSn"), 255);
    return r;
}

}  // namespace medtide::adapters::sic
