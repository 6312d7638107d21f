/*
 * Builds the request XML of a multi-point order: the declaration, then a request element holding a
 * Header and a Body node, each filled by append_node with the elements of the order's sent items
 * for that node.
 */
#include "medtide/adapters/request_xml.h"

namespace medtide::adapters {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Items are read filtered to the sent kinds and this node; a node with no items still appears as
// an empty open and close pair.
void append_node(std::string& xml, db::Query& q, std::string_view side, std::string_view order,
                 std::string_view node,
                 const std::function<std::string(const MessageItem&)>& element_of) {
    xml += "<" + std::string(node) + ">";
    xml += kCrLf;
    ItemSelection sent;
    sent.kinds = kSentKinds;
    sent.node = node;
    for (const MessageItem& item : read_message_items(q, side, order, sent)) {
        // element_of supplies the element text whole; nothing here escapes or wraps it.
        xml += element_of(item);
        xml += kCrLf;
    }
    xml += "</" + std::string(node) + ">";
    xml += kCrLf;
}

}  // namespace

std::string request_xml(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ADDLSH0,
                        std::string_view encoding,
                        const std::function<std::string(const MessageItem&)>& element_of) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\" ?>";
    xml += kCrLf;
    xml += "<request>";
    xml += kCrLf;
    append_node(xml, AQuery, AMZZYBZ, ADDLSH0, "Header", element_of);
    append_node(xml, AQuery, AMZZYBZ, ADDLSH0, "Body", element_of);
    xml += "</request>";
    xml += kCrLf;
    return xml;
}

}  // namespace medtide::adapters
