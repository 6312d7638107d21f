/*
 * Percent-encodes a value byte by byte: each byte stays as it is, becomes '+', or becomes %XX.
 */
#include "common/percent_encoding.h"

namespace text {

std::string percent_encoded(std::string_view value, std::string_view also_kept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto kept = [also_kept](unsigned char c) {
        // This test runs before the space case, so a space named in also_kept stays a space; NUL
        // is never kept.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~' ||
               (c != '\0' && also_kept.find(static_cast<char>(c)) != std::string_view::npos);
    };
    std::string out;
    // In the worst case every byte becomes three characters, for example the UTF-8 bytes C3 A9
    // become %C3%A9.
    out.reserve(value.size() * 3);
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (kept(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace text
