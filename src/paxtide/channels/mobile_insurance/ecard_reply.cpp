/*
 * Reads the card holder out of an e-card authorisation reply. The reply is parsed as a JSON
 * object, and the holder is looked for in its data member; when there is no data member, the first
 * member that holds an object is used. The holder's eleven members are copied as trimmed text into
 * a CardHolder with read set. Any reply that does not parse, or has no holder object, yields a
 * default CardHolder.
 */
#include "paxtide/channels/mobile_insurance/ecard_reply.h"

#include "paxtide/channels/reply_json.h"

namespace paxtide::channels::mobile_insurance {
namespace {

using Json = nlohmann::ordered_json;

// An object member, or a text member that holds an object.
Json holder_in(const Json& value) {
    if (value.is_object()) return value;
    // A text member is parsed as a second JSON document. A data member holding an escaped JSON
    // string is therefore read like the object itself; any other value counts as no holder.
    if (value.is_string()) return parse_reply_object(value.get_ref<const std::string&>());
    return nullptr;
}

}  // namespace

CardHolder read_card_holder(std::string_view reply) {
    CardHolder h;
    const Json doc = parse_reply_object(reply);
    if (doc.is_null()) return h;
    Json holder = nullptr;
    // When data is present it alone decides. A data that is neither an object nor a text holding
    // one ends with no holder, and the other members are not tried.
    if (const auto data = doc.find("data"); data != doc.end()) {
        holder = holder_in(*data);
    } else {
        // ordered_json keeps the reply's member order, so the first member that yields a holder in
        // that order wins.
        for (auto it = doc.begin(); holder.is_null() && it != doc.end(); ++it) {
            holder = holder_in(it.value());
        }
    }
    if (holder.is_null()) return h;
    h.read = true;
    h.idType = reply_member_text(holder, "idType");
    h.idNo = reply_member_text(holder, "idNo");
    h.userName = reply_member_text(holder, "userName");
    h.userSex = reply_member_text(holder, "userSex");
    h.mobilePhone = reply_member_text(holder, "mobilePhone");
    h.birthday = reply_member_text(holder, "birthday");
    h.telephone = reply_member_text(holder, "telephone");
    h.address = reply_member_text(holder, "address");
    h.workUnit = reply_member_text(holder, "workUnit");
    h.cardType = reply_member_text(holder, "cardType");
    h.cardNo = reply_member_text(holder, "cardNo");
    return h;
}

}  // namespace paxtide::channels::mobile_insurance
