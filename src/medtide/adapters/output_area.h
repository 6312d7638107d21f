// The areas and texts through which insurer libraries answer: output areas
// this library owns and reads back without ever reading past them, and texts
// in a library's own memory, copied before the library is released. Vendor
// texts are GBK; what comes out is UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace medtide::adapters {

// An output area a library writes a zero-terminated text into: `size` bytes
// owned here and cleared before the call, the last of them for the
// terminating zero, so the text holds at most size - 1 bytes. One spare byte
// lies beyond the area, so that a library that writes its zero one past the
// end still writes into memory of ours.
class OutputArea {
  public:
    explicit OutputArea(std::size_t size) : bytes_(size + 1, '\0') {}
    char* data() { return bytes_.data(); }
    // The size the library is told of.
    std::size_t size() const { return bytes_.size() - 1; }
    // The text the library left: up to the first zero, at most size() - 1
    // bytes; a character cut by that end is left out. UTF-8.
    std::string text() const;

  private:
    std::vector<char> bytes_;
};

// The GBK text of an area of `size` bytes as UTF-8: up to its first zero
// byte, or the whole area when it has none, never ending inside a character.
std::string area_text(const char* area, std::size_t size);

// A zero-terminated text in a library's own memory, copied (at most max_bytes
// bytes) and converted to UTF-8 before the library is released. Null is the
// empty text.
std::string copy_library_text(const char* text, std::size_t max_bytes);

// A counted text argument in memory of ours: one length byte and at most 255
// bytes of GBK, cut on a character boundary.
class CountedArgument {
  public:
    explicit CountedArgument(std::string_view utf8);
    const unsigned char* data() const { return bytes_.data(); }

  private:
    std::array<unsigned char, 256> bytes_{};
};

// A caller's counted output buffer (one length byte, then the text) and its
// capacity, handed through to a library that writes into it.
struct CountedBuffer {
    unsigned char* data = nullptr;
    int32_t capacity = 0;
};

// A counted output area of ours (capacity 255) and the text a library left in
// it.
class CountedArea {
  public:
    static constexpr int kCapacity = 255;
    unsigned char* data() { return bytes_.data(); }
    std::string text() const;

  private:
    std::array<unsigned char, 256> bytes_{};
};

}  // namespace medtide::adapters
