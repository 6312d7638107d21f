#include "common/text_helpers.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <nlohmann/json.hpp>

#include "common/gbk.h"
#include "common/json_nesting.h"
#include "common/number_text.h"

namespace text {
namespace {

bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// 1-based position of the first occurrence, 0 when absent or when the
// searched text is empty (the host's Pos).
std::size_t pos(std::string_view needle, std::string_view haystack) {
    if (needle.empty()) return 0;
    const std::size_t p = haystack.find(needle);
    return p == std::string_view::npos ? 0 : p + 1;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string pad(std::string_view S, int iWidth, char C, bool in_front) {
    // Widths are those of the GBK form the text is finally sent in, so that a
    // padded field keeps its width in fixed-layout messages.
    const std::size_t length = gbk_length(S);
    if (iWidth <= 0 || length >= static_cast<std::size_t>(iWidth)) return std::string(S);
    const std::size_t fill = static_cast<std::size_t>(iWidth) - length;
    std::string out;
    out.reserve(S.size() + fill);
    if (in_front) out.append(fill, C);
    out.append(S);
    if (!in_front) out.append(fill, C);
    return out;
}

}  // namespace

std::string Trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string Lpad(std::string_view S, int iWidth, char C) {
    return pad(S, iWidth, C, true);
}

std::string rpad(std::string_view S, int iWidth, char C) {
    return pad(S, iWidth, C, false);
}

std::string NullValue(std::string_view AValue, std::string_view AStr) {
    std::string v = Trim(AValue);
    return v.empty() ? std::string(AStr) : v;
}

std::string getMidStrByTwoSubStr(std::string_view AMyString, std::string_view APreStr,
                                 std::string_view APostStr) {
    const std::size_t posi = pos(APreStr, AMyString);
    const std::size_t posj = pos(APostStr, AMyString);
    if (posj == 0) return {};  // the count is then zero or less in every case
    if (posi > 0) {
        // Both positions are character boundaries of the same text, so the
        // arithmetic is the same in bytes of either encoding.
        const std::size_t start = posi + APreStr.size();
        if (posj <= start) return {};
        return std::string(AMyString.substr(start - 1, posj - start));
    }
    // Without the opening marker its position counts as 0: the text runs from
    // position length(APreStr) up to the closing marker (with an empty
    // APreStr, through the marker's first character), positions counted in
    // the host's GBK bytes.
    const auto pre_len = static_cast<std::ptrdiff_t>(gbk_length(APreStr));
    const auto post_at = static_cast<std::ptrdiff_t>(gbk_length(AMyString.substr(0, posj - 1))) + 1;
    return gbk_copy(AMyString, pre_len, post_at - pre_len);
}

std::string getElementValueFromXML(std::string_view AXMLstr, std::string_view AeleStr) {
    const std::string name = Trim(AeleStr);
    std::string value = Trim(getMidStrByTwoSubStr(AXMLstr, "<" + name + ">", "</" + name + ">"));
    if (equals_ignore_ascii_case(value, "null")) value.clear();
    return xml_unescape(value);
}

std::string setElementValueFromXML(std::string_view AXmlStr, std::string_view ANAME00,
                                   std::string_view AVALUE0) {
    std::string out(AXmlStr);
    out.append("<").append(ANAME00).append(">");
    out.append(xml_escape(Trim(AVALUE0)));
    out.append("</").append(ANAME00).append(">");
    return out;
}

std::string ReturnIndexEh(std::string_view Str, std::string_view separator, int IndexStr) {
    if (separator.empty() || IndexStr <= 0) return {};
    std::string s = Trim(Str);
    if (!std::string_view(s).ends_with(separator)) s.append(separator);
    std::string_view rest(s);
    for (int counter = 1;; ++counter) {
        const std::size_t p = rest.find(separator);
        if (p == std::string_view::npos) return {};
        if (counter == IndexStr) return std::string(rest.substr(0, p));
        rest.remove_prefix(p + separator.size());
    }
}

std::string Get_SuperJson_values(std::string_view AJsonStr, std::string_view AJsonBM) {
    // A value is printed back as text, which a reply nested past any real
    // one would turn into a stack overflow.
    if (!json_nesting_within(AJsonStr)) return {};
    try {
        const nlohmann::json doc = nlohmann::json::parse(AJsonStr, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) return {};
        const auto it = doc.find(AJsonBM);
        if (it == doc.end()) return {};
        const nlohmann::json& v = *it;
        switch (v.type()) {
            case nlohmann::json::value_t::string:
                return Trim(v.get_ref<const std::string&>());
            case nlohmann::json::value_t::number_integer:
                return std::to_string(v.get<std::int64_t>());
            case nlohmann::json::value_t::number_unsigned:
                return std::to_string(v.get<std::uint64_t>());
            case nlohmann::json::value_t::number_float:
                return FloatTostr_bd(v.get<double>());
            case nlohmann::json::value_t::boolean:
                return v.get<bool>() ? "true" : "false";
            case nlohmann::json::value_t::null:
                return {};
            default:
                return Trim(v.dump());
        }
    } catch (...) {
        // A document the parser accepts but cannot render: same as no value.
        return {};
    }
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string xml_escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string xml_unescape(std::string_view s) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        bool replaced = false;
        if (s[i] == '&') {
            for (const auto& [entity, c] : kEntities) {
                if (s.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += s[i++];
    }
    return out;
}

std::string json_escape(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace text
