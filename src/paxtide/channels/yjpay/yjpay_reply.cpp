#include "paxtide/channels/yjpay/yjpay_reply.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "common/json_nesting.h"
#include "paxtide/channels/whole_number.h"

namespace paxtide::channels::yjpay {
namespace {

// The vendor sends the entity either as an object or as JSON text of one.
std::optional<json> entity_of(const json& reply) {
    if (!reply.is_object()) return std::nullopt;
    const auto it = reply.find("entity");
    if (it == reply.end()) return std::nullopt;
    json entity;
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        if (!text::json_nesting_within(text)) return std::nullopt;
        entity = json::parse(text, nullptr, false);
    } else {
        entity = *it;
    }
    if (!entity.is_object()) return std::nullopt;
    return entity;
}

// The integer order status of an entity; anything but a whole number (or the
// text of one) is not a status. Neither is a number beyond int: cut down to
// int it could read as any status at all, success included.
std::optional<int> status_of(const json& entity) {
    const auto it = entity.find("status");
    if (it == entity.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
        return std::nullopt;
    }
    if (it->is_number_integer()) {
        const auto i = it->get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
        return std::nullopt;
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (std::floor(d) == d && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    if (it->is_string()) {
        const int value = int_or(it->get<std::string>(), INT_MIN);
        if (value != INT_MIN) return value;
    }
    return std::nullopt;
}

}  // namespace

std::string member_text(const json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

Reply read_reply(std::string_view reply) {
    Reply r;
    // The entity is copied and its members printed: a reply nested past any
    // real one is not read at all.
    if (!text::json_nesting_within(reply)) return r;
    const json doc = json::parse(reply, nullptr, false);
    if (doc.is_discarded()) return r;
    r.errorcode = member_text(doc, "errorcode");
    r.message = member_text(doc, "message");
    r.entity = entity_of(doc);
    if (r.entity) {
        if (r.entity->contains("payOrderId")) r.payOrderId = member_text(*r.entity, "payOrderId");
        r.status = status_of(*r.entity);
    }
    return r;
}

}  // namespace paxtide::channels::yjpay
