// Output areas the insurer libraries write into: whatever bytes they leave,
// the text read back stops at the area's end (or the library's zero), never
// splits a character, and is valid UTF-8.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/gbk.h"
#include "common/utf8.h"
#include "fuzz_check.h"
#include "medtide/adapters/output_area.h"

namespace adapters = medtide::adapters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t area_size = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    // A library that writes the bytes, as many as fit, into an area of ours.
    adapters::OutputArea area(area_size);
    std::memcpy(area.data(), bytes.data(), std::min(bytes.size(), area_size));
    const std::string text = area.text();
    FUZZ_CHECK(text::is_valid_utf8(text));
    // The last byte of the area is the terminating zero's.
    FUZZ_CHECK(area_size == 0 ? text.empty() : text::gbk_length(text) <= area_size - 1);

    const std::string whole = adapters::area_text(bytes.data(), bytes.size());
    FUZZ_CHECK(text::is_valid_utf8(whole));
    FUZZ_CHECK(text::gbk_length(whole) <= bytes.size());

    const adapters::CountedArgument argument(whole);
    FUZZ_CHECK(argument.data()[0] <= 255);
    FUZZ_CHECK(text::gbk_length(text::gbk_to_utf8(std::string(
                   reinterpret_cast<const char*>(argument.data() + 1), argument.data()[0]))) <=
               255);
    return 0;
}
