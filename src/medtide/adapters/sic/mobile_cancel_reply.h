// The reply of the YH platform to the reversal of a mobile settlement: the
// code ("respCode", or "retCode" when that is empty), the message
// ("respMsg", or "retMsg"), and the platform's cancel serial
// ("param.medCancelSn"). Success is code "000000".
#pragma once

#include <string>
#include <string_view>

namespace medtide::adapters::sic {

inline constexpr std::string_view kCancelSucceeded = "000000";

struct MobileCancelReply {
    std::string code;
    std::string message;
    // At most 255 bytes.
    std::string cancel_serial;
};

// An empty reply gives code "-2" with AEmptyMessage (the library's message)
// or "接口返回的报文为空!"; a reply that is not a JSON object gives code
// "999999" and "解析返回报文异常!".
MobileCancelReply read_mobile_cancel_reply(std::string_view reply, std::string_view AEmptyMessage);

}  // namespace medtide::adapters::sic
