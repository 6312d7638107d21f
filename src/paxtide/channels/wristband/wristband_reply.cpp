#include "paxtide/channels/wristband/wristband_reply.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "common/json_nesting.h"
#include "common/text_helpers.h"

namespace paxtide::channels::wristband {
namespace {

bool load_xml(pugi::xml_document& doc, std::string_view xml) {
    return doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8) &&
           doc.document_element();
}

std::string element(const pugi::xml_document& doc, std::string_view name) {
    const pugi::xml_node node = doc.find_node(
        [name](pugi::xml_node n) { return n.type() == pugi::node_element && name == n.name(); });
    return text::Trim(node.text().get());
}

// The reply as a JSON object, or null.
nlohmann::json parse_object(std::string_view json) {
    if (!text::json_nesting_within(json)) return nullptr;
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    return doc.is_object() ? doc : nlohmann::json(nullptr);
}

std::string member_text(const nlohmann::json& object, std::string_view name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    return text::Trim(it->is_string()
                          ? it->get<std::string>()
                          : it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

ReplyCode read_jkzl_reply(std::string_view xml) {
    ReplyCode r;
    pugi::xml_document doc;
    if (!load_xml(doc, xml)) return r;
    r.read = true;
    r.code = element(doc, "RespCode");
    r.message = element(doc, "RespMessage");
    return r;
}

std::string jkzl_element(std::string_view xml, std::string_view name) {
    pugi::xml_document doc;
    if (name.empty() || !load_xml(doc, xml)) return {};
    return element(doc, name);
}

ReplyCode read_json_reply(std::string_view json, std::string_view code_name,
                          std::string_view message_name) {
    ReplyCode r;
    const nlohmann::json doc = parse_object(json);
    if (doc.is_null()) return r;
    r.read = true;
    r.code = member_text(doc, code_name);
    r.message = member_text(doc, message_name);
    return r;
}

std::string json_member(std::string_view json, std::string_view name) {
    const nlohmann::json doc = parse_object(json);
    return doc.is_null() ? std::string() : member_text(doc, name);
}

}  // namespace paxtide::channels::wristband
