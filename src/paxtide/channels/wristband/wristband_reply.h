// The replies of the wristband bedside-card vendors: the JKZL vendor's XML
// (root Resp with RespCode, RespMessage and Data), and the JSON objects of
// the YHKJ and QROVM vendors. Pure text work, so that any reply a vendor
// sends can be read without a database.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace paxtide::channels::wristband {

// A reply's code and message; `read` is false when it is not the vendor's
// format (both are then empty).
struct ReplyCode {
    bool read = false;
    std::string code, message;
};

// The JKZL vendor: RespCode and RespMessage of an XML reply (trimmed).
ReplyCode read_jkzl_reply(std::string_view xml);
// The first element of that name anywhere in the JKZL reply, trimmed; empty
// when there is none or the reply is not XML.
std::string jkzl_element(std::string_view xml, std::string_view name);

// The JSON vendors: the members code_name and message_name of a JSON object
// (strings as they are, numbers and other values in their JSON form;
// trimmed). Replies nested deeper than any vendor's are not read.
ReplyCode read_json_reply(std::string_view json, std::string_view code_name,
                          std::string_view message_name);
// A top-level member of a JSON object as text, as read_json_reply reads one;
// empty when missing or not JSON.
std::string json_member(std::string_view json, std::string_view name);

}  // namespace paxtide::channels::wristband
