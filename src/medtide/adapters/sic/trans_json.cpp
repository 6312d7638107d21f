/*
 * Assembles the YH transaction request as three nested JSON objects read from the message store.
 * The hisExtra items are built first, that object is embedded in the extra object, and the extra
 * object is embedded in the top-level request. Each inner object is passed on as finished text, so
 * it must be built before the object that holds it.
 */
#include "medtide/adapters/sic/trans_json.h"

#include <vector>

#include "common/text_helpers.h"
#include "medtide/hospital/message_items.h"

namespace medtide::adapters::sic {
namespace {

// The items as members of an object; the item named `nested` takes the
// object given for it, unquoted.
std::string object_of(const std::vector<MessageItem>& items, std::string_view nested = {},
                      std::string_view nested_object = {}) {
    // A size above 1 means a member already follows the opening brace, so every member but the
    // first gets a leading comma. With no items the result is "{}".
    std::string json = "{";
    for (const MessageItem& item : items) {
        if (json.size() > 1) json += ",";
        json += "\"" + text::json_escape(item.code) + "\":";
        // Only a member whose code equals `nested` takes the raw object. If no item has that code,
        // the inner object is dropped. If several items have it, each one gets a copy.
        if (!nested.empty() && item.code == nested) {
            json += nested_object;
        } else {
            json += "\"" + text::json_escape(item.value) + "\"";
        }
    }
    return json + "}";
}

}  // namespace

std::string Get_DDJS_TransJson(db::Query& AQuery, std::string_view AMZZYBZ,
                               std::string_view ADDLSH0) {
    // Only "0" counts as outpatient; any other side, an empty one included, takes the inpatient
    // selection.
    const bool outpatient = AMZZYBZ == "0";
    ItemSelection his_extra;
    his_extra.table = ItemSelection::Table::nodes;
    his_extra.node = "hisExtra";
    // The outpatient node takes its items whatever their kind.
    if (!outpatient) his_extra.kinds = kSentKinds;

    ItemSelection extra;
    extra.table = ItemSelection::Table::nodes;
    extra.node = "extra";
    extra.kinds = kSentKinds;

    ItemSelection request;
    request.kinds = kSentKinds;

    const std::string his_extra_json =
        object_of(read_message_items(AQuery, AMZZYBZ, ADDLSH0, his_extra));
    const std::string extra_json =
        object_of(read_message_items(AQuery, AMZZYBZ, ADDLSH0, extra), "hisExtra", his_extra_json);
    // The top-level selection sets no table or node, so it reads with the ItemSelection defaults.
    return object_of(read_message_items(AQuery, AMZZYBZ, ADDLSH0, request), "extra", extra_json);
}

}  // namespace medtide::adapters::sic
