// The refund gateway's answer to a token request: JSON whose integer code 0
// gives the token in access_token. The log's copy of the reply never holds
// the token.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "common/gbk.h"
#include "common/json_nesting.h"
#include "fuzz_check.h"
#include "paxtide/channels/jkzldmf/jkzldmf_reply.h"

namespace jkzldmf = paxtide::channels::jkzldmf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& body : {bytes, text::gbk_to_utf8(bytes)}) {
        const jkzldmf::TokenReply r = jkzldmf::read_token_reply(body);
        if (r.access_token.empty()) continue;
        // A token only comes from a reply that is the gateway's JSON with
        // code 0, and its copy for the log says "******" in its place.
        FUZZ_CHECK(text::json_nesting_within(body));
        const nlohmann::json reply = nlohmann::json::parse(body);
        FUZZ_CHECK(reply.at("code").is_number_integer() && reply.at("code") == 0);
        const nlohmann::json logged = nlohmann::json::parse(r.logged);
        FUZZ_CHECK(logged.at("access_token") == "******");
    }
    return 0;
}
