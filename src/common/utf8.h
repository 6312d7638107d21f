// UTF-8 validation shared by the GBK edge and by readers of outside bodies.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// Length of the well-formed UTF-8 sequence starting at s[pos] (1 to 4), or 0
// when the bytes there are not one (stray continuation byte, overlong form,
// surrogate, value above U+10FFFF, or a sequence cut short by the end).
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos);

// True when the whole text is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);

}  // namespace text
