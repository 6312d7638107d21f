// Texts as they cross a library's C entry points: counted GBK strings (one
// length byte, then the bytes) and zero-terminated GBK strings coming in, and
// counted strings written into the caller's buffers going out. Inside, every
// text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// A counted GBK text argument as UTF-8. Only the length byte is trusted (at
// most 255 bytes are read); a null pointer is the empty text.
std::string counted_in(const unsigned char* text);

// A zero-terminated GBK text argument as UTF-8; null is the empty text.
std::string ctext_in(const char* text);

// One of the caller's counted-text output buffers.
class TextOut {
public:
    TextOut(unsigned char* buffer, int32_t capacity) : buffer_(buffer), capacity_(capacity) {}

    // Writes the UTF-8 text in GBK, cut to the capacity (at most 255) on a
    // character boundary, and sets the length byte. A null buffer is left
    // alone; a capacity of 0 or less gets the empty text. The library never
    // reads what the buffer held before.
    void write(std::string_view utf8) const;

private:
    unsigned char* buffer_;
    int32_t capacity_;
};

}  // namespace text
