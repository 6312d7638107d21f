/*
 * Implements the GBK codec with the Windows code page 936 functions; both directions copy ASCII
 * byte by byte and convert each other character on its own through UTF-16.
 */
#include <windows.h>

#include "common/gbk_codec.h"
#include "common/utf8.h"

namespace text::gbk_codec {
namespace {

// Code page 936, the hosts' GBK (0x80 is the euro sign).
constexpr UINT kGbk = 936;

// Turns one character's UTF-16 units into UTF-8; 16 bytes is room enough, and a failed conversion
// appends nothing.
void append_utf16(const wchar_t* w, int n, std::string& out) {
    char buffer[16];
    const int m = WideCharToMultiByte(CP_UTF8, 0, w, n, buffer, sizeof buffer, nullptr, nullptr);
    out.append(buffer, static_cast<std::size_t>(m > 0 ? m : 0));
}

}  // namespace

// One character at a time: the system's converter rejects a whole buffer
// for one bad byte without saying where, and the texts at the edge are short.
bool decode(const char*& in, std::size_t& left, std::string& out) {
    while (left > 0) {
        const auto b = static_cast<unsigned char>(*in);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++in;
            --left;
            continue;
        }
        // 0x80 is one byte (the euro sign), and any other lead byte needs a second; 0xFF, or a
        // lead byte at the very end, stops decoding here.
        const int n = b == 0x80 ? 1 : (b <= 0xFE && left >= 2 ? 2 : 0);
        if (n == 0) return false;
        wchar_t w[2];
        const int m = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, in, n, w, 2);
        // MB_ERR_INVALID_CHARS makes a bad trail byte fail instead of decoding to a default
        // character.
        if (m <= 0) return false;
        append_utf16(w, m, out);
        in += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool encode(const char*& in, std::size_t& left, std::string& out) {
    while (left > 0) {
        const auto b = static_cast<unsigned char>(*in);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++in;
            --left;
            continue;
        }
        const std::size_t n = utf8_sequence_length(std::string_view(in, left), 0);
        if (n == 0) return false;
        wchar_t w[2];
        const int m = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in, static_cast<int>(n),
                                          w, 2);
        if (m <= 0) return false;
        char bytes[4];
        BOOL defaulted = FALSE;
        const int k = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, w, m, bytes, sizeof bytes,
                                          nullptr, &defaulted);
        // WC_NO_BEST_FIT_CHARS keeps a look-alike from standing in, so a character without a GBK
        // code comes back defaulted and ends encoding here.
        if (k <= 0 || defaulted) return false;
        out.append(bytes, static_cast<std::size_t>(k));
        in += n;
        left -= n;
    }
    return true;
}

}  // namespace text::gbk_codec
