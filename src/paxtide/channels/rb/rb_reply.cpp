/*
 * Reads the RB platform's XML replies into flat structs, taking each wanted element's text by
 * name. A reply that does not load leaves its struct with read false and every field empty.
 */
#include "paxtide/channels/rb/rb_reply.h"

#include "paxtide/channels/reply_xml.h"

namespace paxtide::channels::rb {

Reply read_reply(std::string_view xml) {
    Reply r;
    pugi::xml_document doc;
    if (!load_reply_xml(doc, xml)) return r;
    // read is set before any field is filled, so a reply that loads but has none of the elements
    // still counts as read.
    r.read = true;
    r.result = first_element_text(doc, "result");
    r.message = first_element_text(doc, "message");
    r.code = first_element_text(doc, "code");
    r.code_message = first_element_text(doc, "code_message");
    r.trade_no = first_element_text(doc, "trade_no");
    r.wt_trade_no = first_element_text(doc, "wt_trade_no");
    r.wt_refund_no = first_element_text(doc, "wt_refund_no");
    return r;
}

std::string reply_element(std::string_view xml, std::string_view name) {
    return reply_element_text(xml, name);
}

// The query reply's element is "Message" with a capital M, unlike read_reply's "message"; XML
// names are case-sensitive.
QueryReply read_query_reply(std::string_view xml) {
    QueryReply r;
    pugi::xml_document doc;
    if (!load_reply_xml(doc, xml)) return r;
    r.read = true;
    r.result = first_element_text(doc, "result");
    r.Message = first_element_text(doc, "Message");
    return r;
}

}  // namespace paxtide::channels::rb
