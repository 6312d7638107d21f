// The YH platform's replies through the platform client: the bytes of the
// reply and the length the client says to read, as UTF-8 and as GBK.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "fuzz_check.h"
#include "paxtide/channels/yh/yh_reply.h"

namespace yh = paxtide::channels::yh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int length = in.ConsumeIntegralInRange<int>(-2, 25000);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const yh::Reply r = yh::read_reply(reply, length);
        if (!r.read) {
            FUZZ_CHECK(r.respCode.empty() && r.respMsg.empty());
            continue;
        }
        // Only a reply with something to read, naming its code, is read.
        FUZZ_CHECK(length > 0 && !r.respCode.empty());
        FUZZ_CHECK(r.respCode == text::Trim(r.respCode));
        FUZZ_CHECK(r.respMsg == text::Trim(r.respMsg));
        // Nothing past the length the client gave counts.
        FUZZ_CHECK(!yh::read_reply(reply, 0).read);
    }
    return 0;
}
