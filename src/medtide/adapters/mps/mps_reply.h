// The YL platform's XML reply: "result" ("0" success) and "msg", and the
// element a returned item takes its value from. Pure text work.
#pragma once

#include <string>
#include <string_view>

namespace medtide::adapters::mps {

struct MpsReply {
    std::string result;
    std::string msg;
};
MpsReply read_mps_reply(std::string_view reply);

// The value of the element named by an item's code; "" when it is missing.
std::string reply_value(std::string_view reply, std::string_view code);

}  // namespace medtide::adapters::mps
