// The XML answers of the multi-point platforms in local simulation (the YL
// library and the VM service answer alike): "<result>0</result>" with a
// sample of base data for the card swipes (20017, 20021), an inpatient
// serial for the admission (20022), a reversal for 20023, and a neutral
// answer for any other number. The sample person is made up.
#pragma once

#include <string>

namespace medtide::adapters {

std::string simulated_xml_reply(double interface_number);

// The same answers as the mobile settlement service words them: "code" and
// "message" in place of "result" and "msg".
std::string simulated_mobile_reply(double interface_number);

}  // namespace medtide::adapters
