/*
 * Keeps payment-way switches as an XML document rooted at <setlist>, with one child element per
 * switch: the element name is the key, its name attribute is the label and its text is the value.
 * load replaces the document from text, and on a parse or shape problem it empties the document
 * and reports why. items, value, set_value and text then read or change the document, and append
 * creates the root on first use. Indexes count only element children, so comments or text between
 * switches do not shift them.
 */
#include "paxtide/hospital/pay_way_switches.h"

#include <pugixml.hpp>
#include <sstream>

#include "common/text_helpers.h"
#include "common/utf8.h"

namespace paxtide {

namespace {

constexpr const char* kRoot = "setlist";

// The code point of the well-formed UTF-8 sequence of `len` bytes at s[pos].
char32_t code_point(std::string_view s, std::size_t pos, std::size_t len) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    if (len == 1) return byte(0);
    char32_t cp = byte(0) & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

// XML 1.0 (fifth edition) NameStartChar and NameChar.
bool name_start_char(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}
bool name_char(char32_t c) {
    return name_start_char(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Counts element children of the document node itself; text such as <setlist/><x/> gives 2, and
// load rejects it.
std::size_t top_level_elements(const pugi::xml_document& doc) {
    std::size_t n = 0;
    for (pugi::xml_node c : doc.children()) n += c.type() == pugi::node_element ? 1 : 0;
    return n;
}

}  // namespace

struct PayWaySwitches::Document {
    pugi::xml_document xml;

    pugi::xml_node root() const { return xml.child(kRoot); }
    // Counts only element children of the root; an index past the last one, or a missing root,
    // gives an empty node.
    pugi::xml_node nth(std::size_t index) const {
        std::size_t i = 0;
        for (pugi::xml_node n : root().children()) {
            if (n.type() != pugi::node_element) continue;
            if (i++ == index) return n;
        }
        return {};
    }
};

PayWaySwitches::PayWaySwitches() : doc_(std::make_unique<Document>()) {}
PayWaySwitches::~PayWaySwitches() = default;
PayWaySwitches::PayWaySwitches(PayWaySwitches&&) noexcept = default;
PayWaySwitches& PayWaySwitches::operator=(PayWaySwitches&&) noexcept = default;

bool PayWaySwitches::load(std::string_view xml, std::string* error) {
    // Resetting first means a failed load never keeps the previous switches; blank text is
    // accepted as an empty document with no root.
    doc_->xml.reset();
    if (text::Trim(xml).empty()) return true;
    const pugi::xml_parse_result r =
        doc_->xml.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    std::string why;
    // Three rejections are checked in turn: the parser's error with its byte offset, more than one
    // top-level element, or a single root not named setlist, reported as e.g. "the root element is
    // <config>, not <setlist>".
    if (!r) {
        why = std::string(r.description()) + " (offset " + std::to_string(r.offset) + ")";
    } else if (top_level_elements(doc_->xml) > 1) {
        why = "more than one root element";
    } else if (!doc_->root()) {
        const pugi::xml_node top = doc_->xml.document_element();
        why = std::string("the root element is ") +
              (top ? "<" + std::string(top.name()) + ">" : "missing") + ", not <setlist>";
    }
    if (why.empty()) return true;
    // *error is written only on rejection and only when a pointer is given.
    doc_->xml.reset();
    if (error != nullptr) *error = why;
    return false;
}

std::vector<PayWaySwitch> PayWaySwitches::items() const {
    std::vector<PayWaySwitch> out;
    // With no root, root() is an empty node with no children, so items returns an empty list and
    // value returns nullopt.
    for (pugi::xml_node n : doc_->root().children()) {
        if (n.type() != pugi::node_element) continue;
        out.push_back({n.name(), n.attribute("name").value(), n.text().get()});
    }
    return out;
}

std::optional<std::string> PayWaySwitches::value(std::string_view key) const {
    // The first element with that name wins, so a later duplicate is never read here; set_value
    // reaches it by position.
    for (pugi::xml_node n : doc_->root().children()) {
        if (n.type() == pugi::node_element && key == n.name()) return std::string(n.text().get());
    }
    return std::nullopt;
}

// Neither the key nor duplicates are checked, so appending the same key twice yields two elements.
void PayWaySwitches::append(const PayWaySwitch& s) {
    pugi::xml_node root = doc_->root();
    if (!root) root = doc_->xml.append_child(kRoot);
    pugi::xml_node n = root.append_child(s.key.c_str());
    n.append_attribute("name").set_value(s.name.c_str());
    n.text().set(s.value.c_str());
}

// index follows document order over element children, the same order items returns, so index 0 is
// items()[0].
bool PayWaySwitches::set_value(std::size_t index, std::string_view value) {
    pugi::xml_node n = doc_->nth(index);
    if (!n) return false;
    n.text().set(std::string(value).c_str());
    return true;
}

std::string PayWaySwitches::text() const {
    std::ostringstream out;
    // Saves with no declaration or indentation, e.g. <setlist><MZYLTK
    // name="...">1</MZYLTK></setlist>; an empty document gives an empty string.
    doc_->xml.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

// Walks the key one UTF-8 sequence at a time: the first code point must be a NameStartChar and the
// rest NameChars. "MZYLTK" passes, while "1ABC", "A B", an empty key or a sequence length of 0
// fails.
bool is_switch_key(std::string_view key) {
    if (key.empty()) return false;
    for (std::size_t pos = 0; pos < key.size();) {
        const std::size_t len = text::utf8_sequence_length(key, pos);
        if (len == 0) return false;
        const char32_t c = code_point(key, pos, len);
        if (!(pos == 0 ? name_start_char(c) : name_char(c))) return false;
        pos += len;
    }
    return true;
}

// Builds the six switches in a fixed order, each "1" when its box is ticked and "0" otherwise; the
// first append creates the root.
PayWaySwitches default_switches(const DefaultSwitchBoxes& b) {
    PayWaySwitches s;
    const auto flag = [](bool ticked) { return std::string(ticked ? "1" : "0"); };
    s.append({"MZYLTK", "门诊原路退启用", flag(b.MZYLTK)});
    s.append({"MZQRJE", "门诊二次输入金额", flag(b.MZQRJE)});
    s.append({"MZTMSR", "门诊输入条形码", flag(b.MZTMSR)});
    s.append({"ZYYLTK", "住院原路退启用", flag(b.ZYYLTK)});
    s.append({"ZYQRJE", "住院二次输入金额", flag(b.ZYQRJE)});
    s.append({"ZYTMSR", "住院输入条形码", flag(b.ZYTMSR)});
    return s;
}

}  // namespace paxtide
