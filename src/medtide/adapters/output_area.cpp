/*
 * Turns vendor GBK texts into UTF-8. area_text finds the end of the text within a bounded area,
 * drops a trailing partial character and converts. OutputArea and copy_library_text bound their
 * reads, then pass through area_text.
 */
#include "medtide/adapters/output_area.h"

#include <cstring>
#include <string_view>

#include "common/boundary_text.h"
#include "common/gbk.h"

namespace medtide::adapters {

std::string area_text(const char* area, std::size_t size) {
    if (area == nullptr || size == 0) return {};
    const void* zero = std::memchr(area, 0, size);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - area) : size;
    // A text that fills the area may end in the first byte of a character.
    return text::gbk_to_utf8(text::gbk_cut_raw(std::string_view(area, length), length));
}

std::string OutputArea::text() const {
    // Passing size() - 1 keeps the last byte for the zero, so an area filled without a terminator
    // still yields at most size - 1 bytes.
    return size() == 0 ? std::string() : area_text(bytes_.data(), size() - 1);
}

std::string copy_library_text(const char* text, std::size_t max_bytes) {
    if (text == nullptr) return {};
    // strnlen stops at max_bytes, so an unterminated text is read no further.
    return area_text(text, strnlen(text, max_bytes));
}

CountedArgument::CountedArgument(std::string_view utf8) {
    // The array starts zeroed, so any bytes past the written text stay zero.
    text::TextOut(bytes_.data(), 255).write(utf8);
}

std::string CountedArea::text() const {
    return text::counted_in(bytes_.data());
}

}  // namespace medtide::adapters
