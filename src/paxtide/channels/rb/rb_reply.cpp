#include "paxtide/channels/rb/rb_reply.h"

#include <pugixml.hpp>

#include "common/text_helpers.h"

namespace paxtide::channels::rb {
namespace {

bool load(pugi::xml_document& doc, std::string_view xml) {
    return doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8) &&
           doc.document_element();
}

std::string element(const pugi::xml_document& doc, std::string_view name) {
    const pugi::xml_node node = doc.find_node(
        [name](pugi::xml_node n) { return n.type() == pugi::node_element && name == n.name(); });
    return text::Trim(node.text().get());
}

}  // namespace

Reply read_reply(std::string_view xml) {
    Reply r;
    pugi::xml_document doc;
    if (!load(doc, xml)) return r;
    r.read = true;
    r.result = element(doc, "result");
    r.message = element(doc, "message");
    r.code = element(doc, "code");
    r.code_message = element(doc, "code_message");
    r.trade_no = element(doc, "trade_no");
    r.wt_trade_no = element(doc, "wt_trade_no");
    r.wt_refund_no = element(doc, "wt_refund_no");
    return r;
}

std::string reply_element(std::string_view xml, std::string_view name) {
    pugi::xml_document doc;
    if (name.empty() || !load(doc, xml)) return {};
    return element(doc, name);
}

QueryReply read_query_reply(std::string_view xml) {
    QueryReply r;
    pugi::xml_document doc;
    if (!load(doc, xml)) return r;
    r.read = true;
    r.result = element(doc, "result");
    r.Message = element(doc, "Message");
    return r;
}

}  // namespace paxtide::channels::rb
