#include "paxtide/channels/reply_json.h"

#include "common/json_nesting.h"
#include "common/text_helpers.h"

namespace paxtide::channels {

// Nesting is checked before parsing. Parsing without exceptions yields a discarded value on bad
// JSON; that value is not an object, so it becomes null, as arrays and scalars do.
nlohmann::ordered_json parse_reply_object(std::string_view json) {
    if (!text::json_nesting_within(json)) return nullptr;
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(json, nullptr, false);
    return doc.is_object() ? doc : nlohmann::ordered_json(nullptr);
}

std::string reply_member_text(const nlohmann::ordered_json& object, std::string_view name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    // Non-strings are dumped compactly: 12.5 gives "12.5" and true gives "true".
    return text::Trim(it->is_string() ? it->get<std::string>()
                                      : it->dump(-1, ' ', false,
                                                 nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace paxtide::channels
