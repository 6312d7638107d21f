// Reading the VM platform's JSON replies (payment, refund, order queries).
// Free of the database and the network, so that any reply can be read on its
// own.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::vm {

// What a reply says. A member counts only when the reply's text names it in
// quotes (a member the platform left out keeps the caller's value); values
// are trimmed and cut to 50 characters, as the payment log keeps them.
struct Reply {
    bool read = false;  // the reply is a JSON object
    std::string result, faildes, status, id, channel_id, out_trade_no, trade_no;
    // Which members the reply named.
    bool has_result = false, has_faildes = false, has_status = false, has_id = false,
         has_channel_id = false, has_out_trade_no = false, has_trade_no = false;
};
Reply read_reply(std::string_view json);

// The member `name` of the reply's top level for a returned field of the
// order: trimmed, cut to 100 characters; empty when missing or unreadable.
std::string returned_member(std::string_view json, std::string_view name);

}  // namespace paxtide::channels::vm
