// Reading the YL platform's XML replies (payment, refund and order query),
// as pay_client.dll hands them over (converted to UTF-8). Free of the
// database and the library, so that any reply can be read on its own.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::yl {

// What a reply says: the first element of each name wherever it stands,
// trimmed. `read` is false (and everything empty) when the reply is not an
// XML document; `answered` is true when it names its result at all.
struct Reply {
    bool read = false;
    bool answered = false;
    std::string result, errmsg, out_trade_no, trade_no, trade_status;
};
Reply read_reply(std::string_view xml);

}  // namespace paxtide::channels::yl
