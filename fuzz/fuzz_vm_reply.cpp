// The VM platform's JSON replies (payment, refund, order queries), as UTF-8
// and as GBK bytes, with a returned member named by the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/channels/vm/vm_reply.h"

namespace vm = paxtide::channels::vm;

namespace {

bool fits(const std::string& value, std::size_t bytes) {
    return text::utf8_to_gbk(value).size() <= bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const vm::Reply r = vm::read_reply(reply);
        const std::string member = vm::returned_member(reply, name);
        FUZZ_CHECK(fits(member, 100));
        if (!r.read) {
            FUZZ_CHECK(r.result.empty() && r.faildes.empty() && r.status.empty() &&
                       r.id.empty() && r.channel_id.empty() && r.out_trade_no.empty() &&
                       r.trade_no.empty());
            FUZZ_CHECK(!r.has_result && !r.has_status && !r.has_id);
            FUZZ_CHECK(member.empty());
            continue;
        }
        // A member the reply does not name is never read.
        FUZZ_CHECK(r.has_result || r.result.empty());
        FUZZ_CHECK(r.has_status || r.status.empty());
        FUZZ_CHECK(r.has_id || r.id.empty());
        for (const std::string* v : {&r.result, &r.faildes, &r.status, &r.id, &r.channel_id,
                                     &r.out_trade_no, &r.trade_no}) {
            FUZZ_CHECK(fits(*v, 50));
        }
    }
    return 0;
}
