// The reply of the BTPAY vendor object: an "<xml>" text whose result code and
// message elements are named differently for a payment and for a refund.
// Pure text work, so that any reply the object hands back can be read without
// a database or the object itself.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::btpay {

// Element names of a payment's or a refund's reply.
struct Tags {
    const char* code;
    const char* trade_no;
    const char* message;
};
const Tags& tags(bool refund);

struct Reply {
    std::string code;     // the result code element, trimmed
    std::string message;  // the message element, trimmed
    int status = 0;       // the code as a whole number; 0 when it is not one
};
Reply read_reply(std::string_view reply, bool refund);

// One element of the reply (a returned field), trimmed; "null" is empty.
std::string reply_element(std::string_view reply, std::string_view name);

}  // namespace paxtide::channels::btpay
