// The RB platform's reply documents (payment, query, cancellation) and the
// hospital web service's order-query reply, as UTF-8 and as GBK bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/channels/rb/rb_reply.h"

namespace rb = paxtide::channels::rb;

// Checks the RB reply readers against each other on any input, split into an element name of up to
// 16 characters and the reply bytes. Each reply is tried twice, as the raw bytes and as those
// bytes decoded from GBK to UTF-8. The payment and query readers must agree on whether the reply
// was read at all. An unread reply must leave every field empty, and no element name finds
// anything in it. In a read reply, code, trade_no and result must equal what reply_element finds
// under those names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const rb::Reply r = rb::read_reply(reply);
        const rb::QueryReply q = rb::read_query_reply(reply);
        FUZZ_CHECK(r.read == q.read);
        if (!r.read) {
            FUZZ_CHECK(r.code.empty() && r.message.empty() && r.code_message.empty() &&
                       r.trade_no.empty() && r.wt_trade_no.empty() && r.wt_refund_no.empty());
            FUZZ_CHECK(q.result.empty() && q.Message.empty());
            FUZZ_CHECK(rb::reply_element(reply, name).empty());
            continue;
        }
        FUZZ_CHECK(rb::reply_element(reply, "code") == r.code);
        FUZZ_CHECK(rb::reply_element(reply, "trade_no") == r.trade_no);
        FUZZ_CHECK(rb::reply_element(reply, "result") == q.result);
        (void)rb::reply_element(reply, name);
    }
    return 0;
}
