// Reading a platform's JSON reply: the reply as an object (members in the
// order they came), and a member as the text a channel keeps of it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace paxtide::channels {

// The reply as a JSON object; null when it is not one, or when it nests
// deeper than any platform's reply does (json_nesting.h).
nlohmann::ordered_json parse_reply_object(std::string_view json);

// A member's value as text: a string as it is, any other value in its JSON
// form; trimmed. Empty when the member is missing or null.
std::string reply_member_text(const nlohmann::ordered_json& object, std::string_view name);

}  // namespace paxtide::channels
