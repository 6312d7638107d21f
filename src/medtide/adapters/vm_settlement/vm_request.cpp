/*
 * Builds the XML request and the address for the VM settlement services. Get_VM_RequestXml hands
 * each message item of the order to request_xml through a callback, which sets the XML text of
 * that item. The Body item "token" gets the escaped token, taken from the argument or, when the
 * argument is empty, from TJkxx.ECToken. Every other item keeps its stored element when that
 * passes references_only and then a pugixml fragment parse; otherwise it is rebuilt as escaped
 * text.
 */
#include "medtide/adapters/vm_settlement/vm_request.h"

#include <pugixml.hpp>

#include "common/text_helpers.h"
#include "medtide/adapters/request_xml.h"
#include "medtide/context/insurance_context.h"

namespace medtide::adapters::vm_settlement {
namespace {

constexpr std::string_view kTokenCode = "token";

// True when every "&" of the text begins a character or entity reference
// (&lt; &#60; &#x3C; ...). The parser below lets a bare one through; a
// service's stricter parser would not.
bool references_only(std::string_view xml) {
    // Each reference runs from "&" to the next ";". So "&#x3C;" gives "#x3C", which passes as hex,
    // while "&#x;" (no digits) and "&a b;" fail.
    for (std::size_t at = xml.find('&'); at != std::string_view::npos; at = xml.find('&', at + 1)) {
        const std::size_t end = xml.find(';', at);
        if (end == std::string_view::npos) return false;
        const std::string_view ref = xml.substr(at + 1, end - at - 1);
        // Only the five predefined XML entities pass by name. "&nbsp;" does not begin with "#", so
        // it fails below.
        if (ref == "lt" || ref == "gt" || ref == "amp" || ref == "quot" || ref == "apos") continue;
        if (ref.size() < 2 || ref[0] != '#') return false;
        // Only a lowercase "x" marks hex. In "&#X3C;" the "X" is read as a decimal digit and
        // fails.
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        for (const char c : digits) {
            const bool digit = c >= '0' && c <= '9';
            const bool hex_letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!digit && !(hex && hex_letter)) return false;
        }
    }
    return true;
}

bool well_formed(std::string_view xml) {
    if (!references_only(xml)) return false;
    pugi::xml_document doc;
    // parse_fragment accepts several top-level elements or bare text, so a stored element needs no
    // single root to count as well-formed.
    return static_cast<bool>(doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8));
}

std::string element(std::string_view name, std::string_view escaped_text) {
    const std::string tag(name);
    return "<" + tag + ">" + std::string(escaped_text) + "</" + tag + ">";
}

}  // namespace

std::string element_to_send(std::string_view code, std::string_view value,
                            std::string_view stored_element) {
    if (text::Trim(stored_element).empty() || well_formed(stored_element)) {
        return std::string(stored_element);
    }
    const std::string open = "<" + std::string(code) + ">";
    const std::string close = "</" + std::string(code) + ">";
    // The size check keeps the open and close tags from overlapping; "<a></a>" is exactly 3 + 4
    // characters.
    if (!code.empty() && stored_element.size() >= open.size() + close.size() &&
        stored_element.starts_with(open) && stored_element.ends_with(close)) {
        // Entities already written stay one character: unescaped first, then
        // everything escaped once.
        const std::string_view inner =
            stored_element.substr(open.size(), stored_element.size() - open.size() - close.size());
        return element(code, text::xml_escape(text::xml_unescape(inner)));
    }
    // Reached when the stored element is not wrapped in "<code>…</code>" (another tag, or an empty
    // code). The stored text is then dropped and the value is sent instead.
    return element(code, text::xml_escape(value));
}

std::string Get_VM_RequestXml(db::Query& AQuery, std::string_view ADDLSH0,
                              std::string_view AToken) {
    const std::string token = AToken.empty() ? TJkxx.ECToken : std::string(AToken);
    return request_xml(AQuery, TJkxx.MZZYBZ, ADDLSH0, "utf-8", [&token](const MessageItem& item) {
        // Only a "token" item of the Body node is replaced. A "token" item under Header goes
        // through element_to_send like any other item.
        if (item.node == "Body" && item.code == kTokenCode) {
            return element(kTokenCode, text::xml_escape(token));
        }
        return element_to_send(item.code, item.value, item.element);
    });
}

std::string Get_YD_RequestXml(db::Query& AQuery, std::string_view ADDLSH0) {
    return Get_VM_RequestXml(AQuery, ADDLSH0, {});
}

std::string Get_VM_Url(std::string_view ABaseUrl, double AJKLXBH) {
    std::string url(ABaseUrl);
    // The interface number is compared exactly as a double, so only 20014 itself gains the suffix.
    if (AJKLXBH == 20014) url += "/settlement";
    return url;
}

}  // namespace medtide::adapters::vm_settlement
