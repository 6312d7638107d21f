// What the 健康通 client leaves in its five output buffers: texts that may
// lack their terminating zero, and the statement lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "paxtide/channels/mst/mst_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::string areas[5];
    for (std::string& a : areas) {
        a = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 64));
    }
    areas[2] += in.ConsumeRemainingBytesAsString();
    const paxtide::MstOutputs o =
        paxtide::read_mst_outputs(areas[0], areas[1], areas[2], areas[3], areas[4]);
    FUZZ_CHECK(o.lines >= -1);
    FUZZ_CHECK(o.content.size() <= areas[2].size());
    FUZZ_CHECK(o.content.find('\0') == std::string_view::npos);
    FUZZ_CHECK(o.content_cut == (!areas[2].empty() && areas[2].find('\0') == std::string::npos));
    FUZZ_CHECK(o.total.find('\0') == std::string::npos && o.error.find('\0') == std::string::npos);
    return 0;
}
