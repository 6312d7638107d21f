// The wristband vendors' replies: the JKZL vendor's XML and the JSON of the
// YHKJ and QROVM vendors, with the members the returned fields name.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/channels/wristband/wristband_reply.h"

namespace wristband = paxtide::channels::wristband;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const wristband::ReplyCode xml = wristband::read_jkzl_reply(reply);
        if (xml.read) {
            FUZZ_CHECK(wristband::jkzl_element(reply, "RespCode") == xml.code);
        } else {
            FUZZ_CHECK(xml.code.empty() && xml.message.empty());
            FUZZ_CHECK(wristband::jkzl_element(reply, name).empty());
        }
        (void)wristband::jkzl_element(reply, name);

        for (const char* code : {"code", "respCode"}) {
            const wristband::ReplyCode json = wristband::read_json_reply(reply, code, name);
            if (json.read) {
                FUZZ_CHECK(wristband::json_member(reply, code) == json.code);
                FUZZ_CHECK(wristband::json_member(reply, name) == json.message);
            } else {
                FUZZ_CHECK(json.code.empty() && json.message.empty());
                FUZZ_CHECK(wristband::json_member(reply, name).empty());
            }
        }
    }
    return 0;
}
