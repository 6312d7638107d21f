/*
 * Reads the wristband vendors' replies, either into a ReplyCode or as single values: XML through
 * load_reply_xml and first_element_text, JSON through parse_reply_object and reply_member_text. A
 * reply that fails to load leaves read false with an empty code and message. judge relies on this
 * to tell an unreadable reply apart from one that only lacks members.
 */
#include "paxtide/channels/wristband/wristband_reply.h"

#include "paxtide/channels/reply_json.h"
#include "paxtide/channels/reply_xml.h"

namespace paxtide::channels::wristband {

ReplyCode read_jkzl_reply(std::string_view xml) {
    ReplyCode r;
    pugi::xml_document doc;
    if (!load_reply_xml(doc, xml)) return r;
    r.read = true;
    r.code = first_element_text(doc, "RespCode");
    r.message = first_element_text(doc, "RespMessage");
    return r;
}

std::string jkzl_element(std::string_view xml, std::string_view name) {
    pugi::xml_document doc;
    // An empty name returns before any parsing, so a row without a field code stores an empty
    // value.
    if (name.empty() || !load_reply_xml(doc, xml)) return {};
    return first_element_text(doc, name);
}

ReplyCode read_json_reply(std::string_view json, std::string_view code_name,
                          std::string_view message_name) {
    ReplyCode r;
    const nlohmann::ordered_json doc = parse_reply_object(json);
    if (doc.is_null()) return r;
    r.read = true;
    r.code = reply_member_text(doc, code_name);
    r.message = reply_member_text(doc, message_name);
    return r;
}

std::string json_member(std::string_view json, std::string_view name) {
    const nlohmann::ordered_json doc = parse_reply_object(json);
    return doc.is_null() ? std::string() : reply_member_text(doc, name);
}

}  // namespace paxtide::channels::wristband
