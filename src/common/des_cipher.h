// DES encryption of texts (FIPS 46-3, electronic-codebook mode) in the form
// the payment channels send encrypted fields: the text padded with zero bytes
// to whole 8-byte blocks, each block encrypted on its own, and the result as
// bytes or as lower-case hexadecimal digits. The cipher itself is nettle's;
// only the padding, key handling and text forms are ours.
//
// The key is the channel's: a shorter key is padded with zero bytes to 8,
// only the first 8 bytes of a longer one are used (DES ignores each byte's
// parity bit). Texts and keys are the bytes they hold; nothing is converted.
// Every call sets up its own key schedule, so calls may run at once.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace crypto {

// A text the cipher refuses: one ending in a zero byte, which the padding
// would make indistinguishable from a shorter text.
class DesTextError : public std::invalid_argument {
  public:
    DesTextError() : std::invalid_argument("Error: the last char is NULL char.") {}
};

// The encrypted bytes (a multiple of 8; empty for an empty text). Throws
// DesTextError for a text ending in a zero byte.
std::string EncryStr(std::string_view text, std::string_view key);

// EncryStr as two lower-case hexadecimal digits per byte, first to last.
std::string EncryStrHex(std::string_view text, std::string_view key);

}  // namespace crypto
