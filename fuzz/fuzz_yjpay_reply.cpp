// The YJPAY vendor library's JSON reply, as the payment, its order queries
// and the journal read it: errorcode, message, the entity (an object or the
// JSON text of one), its payOrderId and status, and any returned member the
// order's field rows name.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "common/json_nesting.h"
#include "fuzz_check.h"
#include "paxtide/channels/yjpay/yjpay_reply.h"

namespace yjpay = paxtide::channels::yjpay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string key = in.ConsumeRandomLengthString(16);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const yjpay::Reply r = yjpay::read_reply(reply);
        FUZZ_CHECK(!r.errorcode || text::json_nesting_within(reply));
        FUZZ_CHECK(r.errorcode || (!r.entity && r.message.empty()));
        FUZZ_CHECK(r.entity || (!r.status && !r.payOrderId));
        if (!r.entity) continue;
        FUZZ_CHECK(r.entity->is_object());
        // The members the channel reads, and whatever a field row may name.
        for (const char* name : {"channelOrder", "payOrderId", "mchOrderNo", "mchRefundNo",
                                 "amount", "refundAmount", "mchOrderTime"}) {
            (void)yjpay::member_text(*r.entity, name);
        }
        (void)text::gbk_cut(yjpay::member_text(*r.entity, key), 100);
    }
    return 0;
}
