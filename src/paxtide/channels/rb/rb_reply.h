// The replies of the RB platform ("睿博支付平台"): XML documents with result
// and message, and inside data the code, its text code_message, the
// platform's and the channel's serials. Pure text work, so that any reply the
// platform sends can be read without a database.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::rb {

// The elements the channel reads. `read` is false when the reply is not an
// XML document (every value is then empty). Each value is the trimmed text
// of the first element of that name, wherever it stands in the document.
struct Reply {
    bool read = false;
    std::string result, message, code, code_message, trade_no, wt_trade_no, wt_refund_no;
};
Reply read_reply(std::string_view xml);

// Any element of a reply by name (the first in document order), trimmed;
// empty when there is none or the reply is not XML.
std::string reply_element(std::string_view xml, std::string_view name);

// The reply of the hospital web service's order query: its result flag and
// Message.
struct QueryReply {
    bool read = false;
    std::string result, Message;
};
QueryReply read_query_reply(std::string_view xml);

}  // namespace paxtide::channels::rb
