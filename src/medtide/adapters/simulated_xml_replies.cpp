#include "medtide/adapters/simulated_xml_replies.h"

namespace medtide::adapters {
namespace {

std::string reply(const std::string& elements) {
    return "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n<response><result>0</result>" + elements +
           "</response>";
}

}  // namespace

std::string simulated_xml_reply(double interface_number) {
    const int n = static_cast<int>(interface_number);
    if (n == 20017 || n == 20021) {
        return reply(
            "<msg>院内模拟交互成功</msg><cardno>SIM000000001</cardno>"
            "<id0000>350100199001010000</id0000><xming0>模拟参保人</xming0><xbie00>1</xbie00>"
            "<csrq00>19900101</csrq00><yblb00>310</yblb00><yblbmc>职工基本医疗保险</yblbmc>"
            "<grzhye>100.00</grzhye>");
    }
    if (n == 20022) return reply("<msg>院内模拟入院登记成功</msg><zylsh0>SIMZY0000001</zylsh0>");
    if (n == 20023)
        return reply("<msg>院内模拟入院登记冲销成功</msg><cxlsh0>SIMCX0000001</cxlsh0>");
    return reply("<msg>院内模拟交互成功</msg>");
}

}  // namespace medtide::adapters
