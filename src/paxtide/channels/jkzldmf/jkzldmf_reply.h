// The XML replies of the JKZLDMF platform (root Resp). Pure text work, so
// that any reply the platform sends can be read without a database.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::jkzldmf {

// The reply elements the channel reads. `read` is false when the reply is
// not XML with the root Resp (every value is then empty).
struct Reply {
    bool read = false;
    std::string RespCode, RespMessage, OrderId, TransactionId, TradeResult, TradeState, OrderState;
    // The order the reply answers and its amount, when the reply names them.
    std::string HisOrderId, TotalFee;
};
Reply read_reply(const std::string& xml);
// One child element of the root Resp, trimmed; empty when unreadable.
std::string reply_element(const std::string& xml, std::string_view name);

// The refund gateway's answer to a token request (JSON): the token when its
// integer member code is 0 and access_token is a string, else empty; and
// the reply as the log may keep it, the token masked.
struct TokenReply {
    std::string access_token;
    std::string logged;
};
TokenReply read_token_reply(const std::string& body);

}  // namespace paxtide::channels::jkzldmf
