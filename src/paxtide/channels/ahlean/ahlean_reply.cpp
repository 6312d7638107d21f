#include "paxtide/channels/ahlean/ahlean_reply.h"

#include <climits>

#include "common/text_helpers.h"

namespace paxtide::channels::ahlean {
namespace {

// What the status is taken to be when the reply carries none.
constexpr std::string_view kPreset = "0001";

}  // namespace

std::string field(std::string_view reply, int k) {
    // No reply has that many fields, and k + 1 would not fit.
    if (k == INT_MAX) return {};
    return text::ReturnIndexEh(reply, "|", k + 1);
}

Reply read_reply(std::string_view reply) {
    Reply r{std::string(kPreset), {}};
    const std::string code = text::Trim(field(reply, 1));
    if (!code.empty()) r.status = code;
    r.message = text::Trim(field(reply, 2));
    return r;
}

}  // namespace paxtide::channels::ahlean
