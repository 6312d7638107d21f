#include "medtide/adapters/mps/mps_reply.h"

#include "common/text_helpers.h"

namespace medtide::adapters::mps {

MpsReply read_mps_reply(std::string_view reply) {
    return {text::getElementValueFromXML(reply, "result"),
            text::getElementValueFromXML(reply, "msg")};
}

std::string reply_value(std::string_view reply, std::string_view code) {
    // A code that is empty names no element.
    if (code.empty()) return {};
    return text::getElementValueFromXML(reply, code);
}

}  // namespace medtide::adapters::mps
