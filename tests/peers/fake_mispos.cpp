// A fake of the bank terminal's library MisPos.dll: BankTrans records the
// input record it was handed, byte for byte (as lower-case hexadecimal, so
// that its zero bytes survive), and answers from the test's script: the
// reply text, in hexadecimal, is written over the start of the output
// record. Built twice: as the terminal's library, and
// (FAKE_MISPOS_WITHOUT_ENTRY) as a library that lacks the entry point.
#include <cstddef>
#include <string>

#include "fake_script.h"

#if !defined(FAKE_MISPOS_WITHOUT_ENTRY)
namespace {

constexpr std::size_t kInputRecord = 165;
constexpr std::size_t kOutputRecord = 231;

std::string hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

}  // namespace

FAKE_EXPORT int BankTrans(const unsigned char* input, unsigned char* output) {
    const fake::Reply r =
        fake::answer("BankTrans", input != nullptr ? hex(input, kInputRecord) : "");
    if (output != nullptr) {
        for (std::size_t i = 0; i + 1 < r.text.size() && i / 2 < kOutputRecord; i += 2) {
            output[i / 2] = static_cast<unsigned char>(nibble(r.text[i]) * 16 + nibble(r.text[i + 1]));
        }
    }
    return r.result;
}
#endif
