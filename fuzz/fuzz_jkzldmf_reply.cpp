// The JKZLDMF platform's XML reply (root Resp): the elements every call
// reads, and the element a returned field row names.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/channels/jkzldmf/jkzldmf_reply.h"

namespace jkzldmf = paxtide::channels::jkzldmf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const jkzldmf::Reply r = jkzldmf::read_reply(reply);
        if (!r.read) {
            FUZZ_CHECK(r.RespCode.empty() && r.RespMessage.empty() && r.OrderId.empty() &&
                       r.TransactionId.empty() && r.TradeResult.empty() && r.TradeState.empty() &&
                       r.OrderState.empty() && r.HisOrderId.empty() && r.TotalFee.empty());
            FUZZ_CHECK(jkzldmf::reply_element(reply, name).empty());
            continue;
        }
        FUZZ_CHECK(jkzldmf::reply_element(reply, "RespCode") == r.RespCode);
        FUZZ_CHECK(jkzldmf::reply_element(reply, "OrderState") == r.OrderState);
        // The order and amount a paid answer is checked against.
        FUZZ_CHECK(jkzldmf::reply_element(reply, "HisOrderId") == r.HisOrderId);
        FUZZ_CHECK(jkzldmf::reply_element(reply, "TotalFee") == r.TotalFee);
        (void)jkzldmf::reply_element(reply, name);
    }
    return 0;
}
