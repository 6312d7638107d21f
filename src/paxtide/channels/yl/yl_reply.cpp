/*
 * Loads the reply as XML and copies the first result, errmsg, out_trade_no, trade_no and
 * trade_status elements; a reply that fails to load leaves read false and everything empty.
 */
#include "paxtide/channels/yl/yl_reply.h"

#include <pugixml.hpp>

#include "paxtide/channels/reply_xml.h"

namespace paxtide::channels::yl {

Reply read_reply(std::string_view xml) {
    Reply r;
    pugi::xml_document doc;
    if (!load_reply_xml(doc, xml)) return r;
    r.read = true;
    r.result = first_element_text(doc, "result");
    r.errmsg = first_element_text(doc, "errmsg");
    r.out_trade_no = first_element_text(doc, "out_trade_no");
    r.trade_no = first_element_text(doc, "trade_no");
    r.trade_status = first_element_text(doc, "trade_status");
    // A result element that is present but empty also counts as unanswered.
    r.answered = !r.result.empty();
    return r;
}

}  // namespace paxtide::channels::yl
