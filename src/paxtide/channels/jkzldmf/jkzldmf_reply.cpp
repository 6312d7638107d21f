#include "paxtide/channels/jkzldmf/jkzldmf_reply.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "common/json_nesting.h"
#include "common/text_helpers.h"

namespace paxtide::channels::jkzldmf {
namespace {

// The platform answers with root Resp; anything else (a transport error's
// text, an HTML error page, another root) is not a reply.
bool load_reply(pugi::xml_document& doc, const std::string& xml) {
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)) {
        return false;
    }
    return std::string_view(doc.document_element().name()) == "Resp";
}

std::string child_text(const pugi::xml_document& doc, std::string_view name) {
    return text::Trim(doc.document_element().child(std::string(name).c_str()).text().get());
}

}  // namespace

Reply read_reply(const std::string& xml) {
    Reply r;
    pugi::xml_document doc;
    if (!load_reply(doc, xml)) return r;
    r.read = true;
    r.RespCode = child_text(doc, "RespCode");
    r.RespMessage = child_text(doc, "RespMessage");
    r.OrderId = child_text(doc, "OrderId");
    r.TransactionId = child_text(doc, "TransactionId");
    r.TradeResult = child_text(doc, "TradeResult");
    r.TradeState = child_text(doc, "TradeState");
    r.OrderState = child_text(doc, "OrderState");
    r.HisOrderId = child_text(doc, "HisOrderId");
    r.TotalFee = child_text(doc, "TotalFee");
    return r;
}

TokenReply read_token_reply(const std::string& body) {
    TokenReply r;
    r.logged = body;
    try {
        // The reply is copied and printed back: one nested past any real
        // reply would overflow the stack, so it is read as no JSON.
        const auto reply =
            text::json_nesting_within(body) ? nlohmann::json::parse(body) : nlohmann::json();
        if (reply.is_object() && reply.contains("access_token")) {
            // The token opens the refund gateway: it is not kept in the
            // log's copy of the reply.
            auto masked = reply;
            masked["access_token"] = "******";
            r.logged = masked.dump();
        }
        const auto code = reply.find("code");
        if (code != reply.end() && code->is_number_integer() && code->get<int64_t>() == 0) {
            const auto token = reply.find("access_token");
            if (token != reply.end() && token->is_string()) {
                r.access_token = token->get<std::string>();
            }
        }
    } catch (const nlohmann::json::exception&) {
        // No token in a reply that is not the gateway's JSON.
    }
    return r;
}

std::string reply_element(const std::string& xml, std::string_view name) {
    pugi::xml_document doc;
    if (name.empty() || !load_reply(doc, xml)) return {};
    return child_text(doc, name);
}

}  // namespace paxtide::channels::jkzldmf
