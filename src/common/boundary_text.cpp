/*
 * Moves texts across the C boundary: GBK arguments come in as UTF-8, and UTF-8 results go out as
 * counted GBK strings, converted through gbk.h.
 */
#include "common/boundary_text.h"

#include <algorithm>
#include <cstring>

#include "common/gbk.h"

namespace text {

std::string counted_in(const unsigned char* text) {
    if (text == nullptr) return {};
    // Only the length byte decides how many bytes follow; a length of 0 gives the empty text.
    const std::size_t length = text[0];
    return gbk_to_utf8(std::string_view(reinterpret_cast<const char*>(text + 1), length));
}

std::string ctext_in(const char* text) {
    if (text == nullptr) return {};
    return gbk_to_utf8(text);
}

void TextOut::write(std::string_view utf8) const {
    if (buffer_ == nullptr) return;
    const std::size_t capacity = capacity_ > 0 ? static_cast<std::size_t>(capacity_) : 0;
    // A counted string cannot say more than 255.
    const std::string gbk = utf8_to_gbk(utf8);
    // With capacity 300 the limit is 255, and a two-byte character that would end at byte 256 is
    // dropped whole.
    const std::string_view cut = gbk_cut_raw(gbk, std::min<std::size_t>(capacity, 255));
    buffer_[0] = static_cast<unsigned char>(cut.size());
    if (!cut.empty()) std::memcpy(buffer_ + 1, cut.data(), cut.size());
}

}  // namespace text
