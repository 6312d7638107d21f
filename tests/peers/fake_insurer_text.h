// What the fakes of the insurer and companion libraries share besides the
// scripting: reading the arguments the libraries receive into the request
// they record, and writing scripted texts into the caller's areas.
//
// A scripted reply that fills several outputs holds them separated by '|'.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#define FAKE_CALL __stdcall
#else
#define FAKE_CALL
#endif

namespace fake {

inline std::vector<std::string> fields(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1) {
        out.push_back(text.substr(start, bar - start));
    }
    out.push_back(text.substr(start));
    return out;
}

inline std::string field(const std::vector<std::string>& all, std::size_t i) {
    return i < all.size() ? all[i] : std::string();
}

// Copies at most `size` bytes of the text, and the terminating zero only
// when it fits: a library that writes a field exactly as long as its area.
inline void write_field(char* area, std::size_t size, const std::string& text) {
    if (area == nullptr) return;
    const std::size_t n = std::min(text.size(), size);
    std::memcpy(area, text.data(), n);
    if (n < size) area[n] = '\0';
}

// A counted text argument: its length byte, then the bytes.
inline std::string counted(const unsigned char* text) {
    return text == nullptr ? std::string("<null>")
                           : std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A counted output: the text cut to the capacity, and its length byte.
inline void write_counted(unsigned char* out, int capacity, const std::string& text) {
    if (out == nullptr || capacity <= 0) return;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity));
    out[0] = static_cast<unsigned char>(std::min<std::size_t>(n, 255));
    std::memcpy(out + 1, text.data(), out[0]);
}

inline std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

inline std::string text_or_null(const char* text) {
    return text == nullptr ? std::string("<null>") : std::string(text);
}

}  // namespace fake
