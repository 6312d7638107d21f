// The AHUNION bank terminal's fixed-width reply: status in characters 1-2,
// its text in 45-84, and the returned fields laid end to end with the widths
// the order's rows give (by default the terminal's output block: response
// code, card, expiry, trace, amounts, reference, batch, authorisation, ...).
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/channels/ahunion/ahunion_reply.h"

namespace ahunion = paxtide::channels::ahunion;

namespace {

// The field widths of the terminal's output block, in order.
constexpr std::array<int, 19> kOutputBlock = {2, 20, 4, 6,  12, 12, 12, 12, 6, 6,
                                              2, 8,  6, 15, 15, 20, 30, 40, 3};
static_assert(std::accumulate(kOutputBlock.begin(), kOutputBlock.end(), 0) == 231);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<int> widths(kOutputBlock.begin(), kOutputBlock.end());
    // A hospital's rows may say anything: override some widths.
    const int changed = in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < changed; ++i) {
        const auto at = in.ConsumeIntegralInRange<std::size_t>(0, widths.size() - 1);
        widths[at] = in.ConsumeIntegral<int>();
    }
    const std::string area = in.ConsumeRemainingBytesAsString();
    // The terminal writes zero-terminated GBK into its reply area.
    const std::string reply = text::gbk_to_utf8(area.c_str());

    const std::string status = ahunion::status_of(reply);
    FUZZ_CHECK(text::gbk_length(status) <= 2);
    FUZZ_CHECK(text::gbk_length(ahunion::message_of(reply)) <= 40);
    const std::vector<std::string> values = ahunion::fields(reply, widths);
    FUZZ_CHECK(values.size() == widths.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (widths[i] <= 0) FUZZ_CHECK(values[i].empty());
        FUZZ_CHECK(values[i].size() <= reply.size());
    }
    return 0;
}
