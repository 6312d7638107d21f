// The JSON replies of the YJPAY vendor library: an errorcode and message at
// the top, and the order in "entity" (an object, or JSON text of one). Pure
// text work, so that any reply the library hands back can be read without a
// database or the library itself.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace paxtide::channels::yjpay {

using json = nlohmann::ordered_json;

// What could be read of a reply. Reading never throws: each part is there
// only when the reply has it in the vendor's shape.
struct Reply {
    // The reply is a JSON document (nested no deeper than any real reply):
    // its errorcode and message members (the empty text when absent).
    std::optional<std::string> errorcode;
    std::string message;
    // The entity, when the reply is an object holding one that is (or whose
    // text is) an object.
    std::optional<json> entity;
    // The entity's payOrderId member, when the entity has one.
    std::optional<std::string> payOrderId;
    // The entity's order status, when it is a whole number (or its text).
    std::optional<int> status;
};
Reply read_reply(std::string_view reply);

// The text of a member: strings as they are, other values in JSON form, a
// missing or null member (or a value that is not an object) the empty text.
std::string member_text(const json& object, std::string_view key);

}  // namespace paxtide::channels::yjpay
