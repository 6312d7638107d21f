#include "common/des_cipher.h"

#include <nettle/base16.h>
#include <nettle/des.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace crypto {

std::string EncryStr(std::string_view text, std::string_view key) {
    if (!text.empty() && text.back() == '\0') throw DesTextError();

    std::array<std::uint8_t, DES_KEY_SIZE> key_bytes{};
    std::copy_n(key.begin(), std::min(key.size(), key_bytes.size()), key_bytes.begin());
    des_ctx context;
    // A weak key is refused by DES implementations that check for it; this
    // one encrypts with it as the platforms' own software does.
    (void)des_set_key(&context, key_bytes.data());

    std::string padded(text);
    padded.resize((padded.size() + DES_BLOCK_SIZE - 1) / DES_BLOCK_SIZE * DES_BLOCK_SIZE, '\0');
    std::string out(padded.size(), '\0');
    // Whole blocks, each encrypted on its own: electronic codebook.
    des_encrypt(&context, padded.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                reinterpret_cast<const std::uint8_t*>(padded.data()));
    auto* raw = reinterpret_cast<volatile unsigned char*>(&context);
    std::fill(raw, raw + sizeof context, static_cast<unsigned char>(0));
    return out;
}

std::string EncryStrHex(std::string_view text, std::string_view key) {
    const std::string bytes = EncryStr(text, key);
    std::string out(BASE16_ENCODE_LENGTH(bytes.size()), '\0');
    base16_encode_update(out.data(), bytes.size(),
                         reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return out;
}

}  // namespace crypto
