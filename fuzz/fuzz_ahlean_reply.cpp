// The AHLEAN vendor library's pipe-separated reply ("#*|status|message|...|*#"):
// status, message and the returned fields the order's rows take one by one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "fuzz_check.h"
#include "paxtide/channels/ahlean/ahlean_reply.h"

namespace ahlean = paxtide::channels::ahlean;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int k = in.ConsumeIntegral<int>();
    const int rows = in.ConsumeIntegralInRange<int>(0, 40);
    const std::string area = in.ConsumeRemainingBytesAsString();
    // The library writes zero-terminated GBK into its reply area.
    const std::string reply = text::gbk_to_utf8(area.c_str());
    if (text::Trim(reply).empty()) return 0;

    const ahlean::Reply r = ahlean::read_reply(reply);
    FUZZ_CHECK(!r.status.empty());
    FUZZ_CHECK(r.status.find('|') == std::string::npos);
    FUZZ_CHECK(r.message.find('|') == std::string::npos);
    FUZZ_CHECK(ahlean::field(reply, k).find('|') == std::string::npos);
    for (int i = 1; i <= rows; ++i) {
        FUZZ_CHECK(ahlean::field(reply, i).size() <= reply.size());
    }
    return 0;
}
