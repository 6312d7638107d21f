/*
 * Reads an LKWL reply into a Reply by taking the text of the first element of each name. A reply
 * that does not load leaves `read` false and every value empty. success_name treats only "1" as a
 * success.
 */
#include "paxtide/channels/lkwl/lkwl_reply.h"

#include "paxtide/channels/reply_xml.h"

namespace paxtide::channels::lkwl {

Reply read_reply(std::string_view xml) {
    Reply r;
    pugi::xml_document doc;
    if (!load_reply_xml(doc, xml)) return r;
    r.read = true;
    r.IsSuccess = first_element_text(doc, "IsSuccess");
    r.Message = first_element_text(doc, "Message");
    r.TradeNo = first_element_text(doc, "TradeNo");
    r.OpenUserID = first_element_text(doc, "OpenUserID");
    r.OutTradeNo = first_element_text(doc, "OutTradeNo");
    r.TotalAmount = first_element_text(doc, "TotalAmount");
    return r;
}

std::string success_name(std::string_view IsSuccess) {
    return IsSuccess == "1" ? "交易成功" : "交易失败";
}

}  // namespace paxtide::channels::lkwl
