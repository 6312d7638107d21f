#include "medtide/adapters/xml_service_answer.h"

#include <pugixml.hpp>
#include <sstream>

#include "common/text_helpers.h"

namespace medtide::adapters {
namespace {

bool equals_null_word(std::string_view s) {
    if (s.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != "null"[i]) return false;
    }
    return true;
}

// The inside of an element: its character data as text, and each element
// it holds as XML.
std::string inner_content(const pugi::xml_node& element) {
    std::string out;
    for (const pugi::xml_node& child : element.children()) {
        switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                out += child.value();
                break;
            case pugi::node_element: {
                std::ostringstream xml;
                child.print(xml, "", pugi::format_raw, pugi::encoding_utf8);
                out += xml.str();
                break;
            }
            default:
                break;  // comments and processing instructions are no content
        }
    }
    return out;
}

}  // namespace

XmlServiceAnswer::XmlServiceAnswer(std::string_view reply)
    : doc_(std::make_unique<pugi::xml_document>()) {
    const pugi::xml_parse_result parsed =
        doc_->load_buffer(reply.data(), reply.size(), pugi::parse_default, pugi::encoding_utf8);
    readable_ = static_cast<bool>(parsed);
    if (!readable_) problem_ = parsed.description();
}

XmlServiceAnswer::~XmlServiceAnswer() = default;

std::string XmlServiceAnswer::element(std::string_view name) const {
    if (!readable_ || name.empty()) return {};
    const std::string wanted(name);
    // Depth-first, in document order, without recursion: an answer nested
    // deeply costs no stack.
    const pugi::xml_node found = doc_->find_node([&wanted](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && wanted == node.name();
    });
    if (!found) return {};
    std::string value = text::Trim(inner_content(found));
    if (equals_null_word(value)) value.clear();
    return value;
}

}  // namespace medtide::adapters
