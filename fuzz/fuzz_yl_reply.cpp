// The YL platform's XML replies (payment, refund, order query) as
// pay_client.dll hands them over, as UTF-8 and as GBK bytes, with a returned
// element named by the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "fuzz_check.h"
#include "paxtide/channels/reply_xml.h"
#include "paxtide/channels/yl/yl_reply.h"

namespace yl = paxtide::channels::yl;

namespace {

bool trimmed(const std::string& value) {
    return value == text::Trim(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const yl::Reply r = yl::read_reply(reply);
        const std::string element = paxtide::channels::reply_element_text(reply, name);
        FUZZ_CHECK(trimmed(element));
        if (!r.read) {
            FUZZ_CHECK(!r.answered && r.result.empty() && r.errmsg.empty() &&
                       r.out_trade_no.empty() && r.trade_no.empty() && r.trade_status.empty());
            FUZZ_CHECK(element.empty());
            continue;
        }
        // A reply answers only when it names its result.
        FUZZ_CHECK(r.answered == !r.result.empty());
        for (const std::string* v :
             {&r.result, &r.errmsg, &r.out_trade_no, &r.trade_no, &r.trade_status}) {
            FUZZ_CHECK(trimmed(*v));
        }
        // The returned element of a field named like a reply member is that
        // member.
        if (name == "result") FUZZ_CHECK(element == r.result);
        if (name == "trade_status") FUZZ_CHECK(element == r.trade_status);
    }
    return 0;
}
