/*
 * Reads the vendor's reply text: tags(refund) picks the element names for the direction, and
 * read_reply pulls out the code and message and turns the code into a whole number.
 */
#include "paxtide/channels/btpay/btpay_reply.h"

#include "common/text_helpers.h"
#include "paxtide/channels/whole_number.h"

namespace paxtide::channels::btpay {
namespace {

constexpr Tags kRefundTags{"code", "outTradeRefundNo", "msg"};
constexpr Tags kPayTags{"PayCode", "HisTradeNo", "FailMsg"};

}  // namespace

const Tags& tags(bool refund) {
    return refund ? kRefundTags : kPayTags;
}

Reply read_reply(std::string_view reply, bool refund) {
    const Tags& t = tags(refund);
    Reply r;
    r.code = reply_element(reply, t.code);
    r.message = reply_element(reply, t.message);
    // A code that is not a whole number, such as an empty one, falls back to status 0.
    r.status = int_or(r.code, 0);
    return r;
}

std::string reply_element(std::string_view reply, std::string_view name) {
    return text::getElementValueFromXML(reply, name);
}

}  // namespace paxtide::channels::btpay
