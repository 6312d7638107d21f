/*
 * Builds the simulated XML answers of the multi-point and mobile services from one template. The
 * two public functions differ only in the names of the elements that carry the success code and
 * the message.
 */
#include "medtide/adapters/simulated_xml_replies.h"

#include <string_view>

namespace medtide::adapters {
namespace {

// The answer with the success code and the message under the names given,
// then the other elements.
std::string simulated_reply(double interface_number, std::string_view code_name,
                            std::string_view message_name) {
    const std::string code(code_name);
    const std::string message_tag(message_name);
    // The code element is always "0". The message and the extra elements are put in as given,
    // without escaping.
    auto reply = [&](std::string_view message, std::string_view elements) {
        return "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n<response><" + code + ">0</" + code +
               "><" + message_tag + ">" + std::string(message) + "</" + message_tag + ">" +
               std::string(elements) + "</response>";
    };
    // The cast truncates the number, so fractional interface numbers match their whole part.
    const int n = static_cast<int>(interface_number);
    // Both card swipes return the same sample person.
    if (n == 20017 || n == 20021) {
        return reply("院内模拟交互成功",
                     "<cardno>SIM000000001</cardno>"
                     "<id0000>350100199001010000</id0000><xming0>模拟参保人</xming0>"
                     "<xbie00>1</xbie00><csrq00>19900101</csrq00><yblb00>310</yblb00>"
                     "<yblbmc>职工基本医疗保险</yblbmc><grzhye>100.00</grzhye>");
    }
    if (n == 20022) return reply("院内模拟入院登记成功", "<zylsh0>SIMZY0000001</zylsh0>");
    if (n == 20023) return reply("院内模拟入院登记冲销成功", "<cxlsh0>SIMCX0000001</cxlsh0>");
    // Any other number, 20027 for example, gets the neutral success with no further elements.
    return reply("院内模拟交互成功", "");
}

}  // namespace

std::string simulated_xml_reply(double interface_number) {
    return simulated_reply(interface_number, "result", "msg");
}

std::string simulated_mobile_reply(double interface_number) {
    return simulated_reply(interface_number, "code", "message");
}

}  // namespace medtide::adapters
