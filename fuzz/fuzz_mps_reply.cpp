// The YL platform's XML answer from mps_client's reply area: its result and
// message, and the element each returned item takes its value from.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "medtide/adapters/mps/mps_reply.h"
#include "medtide/adapters/output_area.h"

namespace mps = medtide::adapters::mps;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string code = in.ConsumeRandomLengthString(40);
    const std::string area = in.ConsumeRemainingBytesAsString();
    const std::string reply = medtide::adapters::area_text(area.data(), area.size());
    const mps::MpsReply answer = mps::read_mps_reply(reply);
    FUZZ_CHECK(answer.result.size() <= reply.size());
    FUZZ_CHECK(answer.msg.size() <= reply.size());
    FUZZ_CHECK(mps::reply_value(reply, code).size() <= reply.size());
    FUZZ_CHECK(mps::reply_value(reply, "").empty());
    return 0;
}
