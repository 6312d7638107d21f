// The texts a host passes through the exports and the output buffers it
// hands in. Every buffer is a heap block of exactly the size the host's
// would have, so that AddressSanitizer sees any byte read past a counted
// text's length or written past an output's capacity.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/boundary_text.h"
#include "common/gbk.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto capacity = in.ConsumeIntegralInRange<int32_t>(-3, 300);
    const std::string counted = in.ConsumeRandomLengthString(255);
    const std::string ctext = in.ConsumeRandomLengthString(400);
    const std::string utf8 = in.ConsumeRemainingBytesAsString();

    // Counted text in: the length byte and exactly that many bytes.
    {
        const std::size_t length = counted.size();
        auto block = std::make_unique<unsigned char[]>(1 + length);
        block[0] = static_cast<unsigned char>(length);
        std::memcpy(block.get() + 1, counted.data(), length);
        FUZZ_CHECK(text::counted_in(block.get()) == text::gbk_to_utf8(counted));
    }
    FUZZ_CHECK(text::counted_in(nullptr).empty());

    // Zero-terminated text in: up to the first zero, in a block that ends there.
    {
        const std::string upto_zero(ctext.c_str());
        auto block = std::make_unique<char[]>(upto_zero.size() + 1);
        std::memcpy(block.get(), upto_zero.c_str(), upto_zero.size() + 1);
        FUZZ_CHECK(text::ctext_in(block.get()) == text::gbk_to_utf8(upto_zero));
    }
    FUZZ_CHECK(text::ctext_in(nullptr).empty());

    // Text out: the length byte and `capacity` text bytes, nothing more.
    {
        const std::size_t room = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
        auto block = std::make_unique<unsigned char[]>(1 + room);
        std::memset(block.get(), 0xAA, 1 + room);
        text::TextOut(block.get(), capacity).write(utf8);
        const std::size_t written = block[0];
        FUZZ_CHECK(written <= room && written <= 255);
        const std::string gbk = text::utf8_to_gbk(utf8);
        const std::string_view out(reinterpret_cast<const char*>(block.get() + 1), written);
        FUZZ_CHECK(gbk.compare(0, written, out) == 0);
        // Cut on a character boundary, and only as far as the room demands.
        FUZZ_CHECK(out == text::gbk_cut_raw(gbk, room < 255 ? room : 255));
    }
    text::TextOut(nullptr, capacity).write(utf8);
    return 0;
}
