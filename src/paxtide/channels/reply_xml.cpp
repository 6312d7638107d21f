/*
 * Finds reply values by element name, at any depth, in a UTF-8 XML reply.
 */
#include "paxtide/channels/reply_xml.h"

#include "common/text_helpers.h"

namespace paxtide::channels {

bool load_reply_xml(pugi::xml_document& doc, std::string_view xml) {
    // A buffer that parses but has no root element, such as empty text, counts as not XML.
    return doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8) &&
           doc.document_element();
}

std::string first_element_text(const pugi::xml_document& doc, std::string_view name) {
    // The search is depth-first, so it follows document order; names are compared whole, prefix
    // included.
    const pugi::xml_node node = doc.find_node(
        [name](pugi::xml_node n) { return n.type() == pugi::node_element && name == n.name(); });
    return text::Trim(node.text().get());
}

std::string reply_element_text(std::string_view xml, std::string_view name) {
    pugi::xml_document doc;
    if (name.empty() || !load_reply_xml(doc, xml)) return {};
    return first_element_text(doc, name);
}

}  // namespace paxtide::channels
