/*
 * Computes MD5 digests with nettle's context and renders them as hex text; MD5String runs Init,
 * Update and Final on one context, and StrToMD5 upper-cases MD5Print's output.
 */
#include "common/md5_digest.h"

#include <nettle/base16.h>

#include <algorithm>

#include "common/text_helpers.h"

namespace crypto {

void MD5Init(MD5Context& context) {
    md5_init(&context.state);
}

void MD5Update(MD5Context& context, std::string_view bytes) {
    md5_update(&context.state, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

MD5Digest MD5Final(MD5Context& context) {
    MD5Digest digest{};
    md5_digest(&context.state, digest.size(), digest.data());
    // Nothing of the text stays behind in the caller's context.
    auto* raw = reinterpret_cast<volatile unsigned char*>(&context.state);
    std::fill(raw, raw + sizeof context.state, static_cast<unsigned char>(0));
    return digest;
}

MD5Digest MD5String(std::string_view text) {
    MD5Context context;
    MD5Init(context);
    MD5Update(context, text);
    return MD5Final(context);
}

std::string MD5Print(const MD5Digest& digest) {
    // BASE16_ENCODE_LENGTH(16) is 32; the string is sized exactly, because the encoder writes no
    // terminator.
    std::string out(BASE16_ENCODE_LENGTH(digest.size()), '\0');
    base16_encode_update(out.data(), digest.size(), digest.data());
    return out;
}

std::string StrToMD5(std::string_view text) {
    return text::UpperCase(MD5Print(MD5String(text)));
}

}  // namespace crypto
