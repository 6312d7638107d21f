#include "paxtide/channels/mobile_insurance/ecard_reply.h"

#include <nlohmann/json.hpp>

#include "common/json_nesting.h"
#include "common/text_helpers.h"

namespace paxtide::channels::mobile_insurance {
namespace {

using Json = nlohmann::ordered_json;

Json parse_object(std::string_view text) {
    if (!text::json_nesting_within(text)) return nullptr;
    Json doc = Json::parse(text, nullptr, false);
    return doc.is_object() ? doc : Json(nullptr);
}

// An object member, or a text member that holds an object.
Json holder_in(const Json& value) {
    if (value.is_object()) return value;
    if (value.is_string()) return parse_object(value.get_ref<const std::string&>());
    return nullptr;
}

std::string value_of(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    return text::Trim(it->is_string() ? it->get<std::string>()
                                      : it->dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

CardHolder read_card_holder(std::string_view reply) {
    CardHolder h;
    const Json doc = parse_object(reply);
    if (doc.is_null()) return h;
    Json holder = nullptr;
    if (const auto data = doc.find("data"); data != doc.end()) {
        holder = holder_in(*data);
    } else {
        for (auto it = doc.begin(); holder.is_null() && it != doc.end(); ++it) {
            holder = holder_in(it.value());
        }
    }
    if (holder.is_null()) return h;
    h.read = true;
    h.idType = value_of(holder, "idType");
    h.idNo = value_of(holder, "idNo");
    h.userName = value_of(holder, "userName");
    h.userSex = value_of(holder, "userSex");
    h.mobilePhone = value_of(holder, "mobilePhone");
    h.birthday = value_of(holder, "birthday");
    h.telephone = value_of(holder, "telephone");
    h.address = value_of(holder, "address");
    h.workUnit = value_of(holder, "workUnit");
    h.cardType = value_of(holder, "cardType");
    h.cardNo = value_of(holder, "cardNo");
    return h;
}

}  // namespace paxtide::channels::mobile_insurance
