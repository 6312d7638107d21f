// The platform client's reply: GBK bytes in its output area, of which the
// library reads the first `length` (the client's own result) as JSON for
// respCode and respMsg. The POS settlement reads the same two members of the
// whole reply.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "fuzz_check.h"
#include "paxtide/channels/payclient/payclient_reply.h"

namespace {

bool trimmed(const std::string& s) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    return s.empty() || (!blank(s.front()) && !blank(s.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto length = in.ConsumeIntegral<int32_t>();
    const std::string area = in.ConsumeRemainingBytesAsString();
    // As the library takes it out of the output area: up to the first zero.
    const std::string reply = text::Trim(text::gbk_to_utf8(area.c_str()));

    const paxtide::PayclientReply r = paxtide::parse_payclient_reply(reply, length);
    FUZZ_CHECK(trimmed(r.respCode) && trimmed(r.respMsg));
    if (length <= 0) FUZZ_CHECK(r.respCode.empty() && r.respMsg.empty());
    // The whole reply, as the POS settlement reads it.
    const paxtide::PayclientReply whole = paxtide::parse_payclient_reply(reply, INT32_MAX);
    FUZZ_CHECK(whole.respCode == text::Get_SuperJson_values(reply, "respCode"));
    FUZZ_CHECK(whole.respMsg == text::Get_SuperJson_values(reply, "respMsg"));
    return 0;
}
