// The GBK edge: every text crossing it (export arguments, vendor replies,
// files) goes through these conversions and cuts, so they must take any bytes
// and keep their promises about lengths and character boundaries.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "common/utf8.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t max_bytes = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    const auto index = in.ConsumeIntegralInRange<std::ptrdiff_t>(-4, 400);
    const auto count = in.ConsumeIntegral<std::ptrdiff_t>();
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    // Read as GBK (a vendor reply, an argument).
    const std::string utf8 = text::gbk_to_utf8(bytes);
    FUZZ_CHECK(text::is_valid_utf8(utf8));
    const std::string_view raw = text::gbk_cut_raw(bytes, max_bytes);
    FUZZ_CHECK(raw.size() <= max_bytes && raw.data() == bytes.data());

    // Read as UTF-8 (a text inside the library, possibly malformed).
    for (const std::string& text : {bytes, utf8}) {
        const std::string gbk = text::utf8_to_gbk(text);
        FUZZ_CHECK(text::gbk_length(text) == gbk.size());
        FUZZ_CHECK(gbk.size() <= text.size());

        const std::string cut = text::gbk_cut(text, max_bytes);
        FUZZ_CHECK(text.compare(0, cut.size(), cut) == 0);
        FUZZ_CHECK(text::gbk_length(cut) <= max_bytes);

        const std::string part = text::gbk_copy(text, index, count);
        FUZZ_CHECK(part.empty() || text.find(part) != std::string::npos);
        FUZZ_CHECK(count > 0 || part.empty());
        if (count > 0) FUZZ_CHECK(text::gbk_length(part) <= static_cast<std::size_t>(count));
    }
    return 0;
}
