// MD5 digests (RFC 1321) of texts, in the forms the payment channels send
// them: the 16 digest bytes, 32 lower-case hexadecimal digits, or 32
// upper-case ones. The digest itself is nettle's; only the text forms are
// ours.
//
// A text is digested as the bytes it holds: the channels pass UTF-8 where
// their peers sign UTF-8, and the GBK bytes where a peer signs those. Nothing
// is converted here.
#pragma once

#include <nettle/md5.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace crypto {

using MD5Digest = std::array<std::uint8_t, 16>;

// A digest built piece by piece: MD5Init, any number of MD5Update, MD5Final.
// The context holds what has been fed so far and is wiped by MD5Final.
struct MD5Context {
    md5_ctx state;
};
void MD5Init(MD5Context& context);
void MD5Update(MD5Context& context, std::string_view bytes);
MD5Digest MD5Final(MD5Context& context);

// The digest of the text's bytes.
MD5Digest MD5String(std::string_view text);

// The digest's 16 bytes, first to last, as two lower-case hexadecimal digits
// each, high nibble first.
std::string MD5Print(const MD5Digest& digest);

// MD5Print of the text's digest in upper case: what the signed channels send.
std::string StrToMD5(std::string_view text);

}  // namespace crypto
