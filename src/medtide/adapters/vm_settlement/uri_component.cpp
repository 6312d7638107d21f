#include "medtide/adapters/vm_settlement/uri_component.h"

namespace medtide::adapters::vm_settlement {
namespace {

bool kept(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '-':
        case '.':
        case '_':
        case '~':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string encodeURIComponent(std::string_view ASrc) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(ASrc.size() * 3);
    for (const char ch : ASrc) {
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

}  // namespace medtide::adapters::vm_settlement
