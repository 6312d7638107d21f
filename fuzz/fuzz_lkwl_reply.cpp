// The LKWL platform's replies (payment, refund, order query) as its hospital
// web service hands them back, as UTF-8 and as GBK bytes, and the elements
// the channel writes back into an order's returned fields.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/channels/lkwl/lkwl_reply.h"
#include "paxtide/channels/reply_xml.h"

namespace lkwl = paxtide::channels::lkwl;
using paxtide::channels::reply_element_text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const lkwl::Reply r = lkwl::read_reply(reply);
        if (!r.read) {
            FUZZ_CHECK(r.IsSuccess.empty() && r.Message.empty() && r.TradeNo.empty() &&
                       r.OpenUserID.empty() && r.OutTradeNo.empty() && r.TotalAmount.empty());
            FUZZ_CHECK(reply_element_text(reply, name).empty());
            continue;
        }
        FUZZ_CHECK(reply_element_text(reply, "IsSuccess") == r.IsSuccess);
        FUZZ_CHECK(reply_element_text(reply, "OutTradeNo") == r.OutTradeNo);
        // Only "1" is a trade made.
        FUZZ_CHECK((lkwl::success_name(r.IsSuccess) == "交易成功") == (r.IsSuccess == "1"));
        (void)reply_element_text(reply, name);
    }
    return 0;
}
