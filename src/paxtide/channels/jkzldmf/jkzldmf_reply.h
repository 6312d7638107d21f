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
};
Reply read_reply(const std::string& xml);
// One child element of the root Resp, trimmed; empty when unreadable.
std::string reply_element(const std::string& xml, std::string_view name);

}  // namespace paxtide::channels::jkzldmf
