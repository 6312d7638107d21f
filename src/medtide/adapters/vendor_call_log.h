// The log of the insurer adapters: every line of one vendor call begins with
// the call's title, which names the platform, the side, the interface, the
// order, the operator and the patient, so that an operator can follow one
// settlement through the day's file.
#pragma once

#include <string>
#include <string_view>

namespace medtide::adapters {

// The platform names of the titles.
inline constexpr std::string_view kYhPlatform = "易惠多点结算平台";
inline constexpr std::string_view kYlPlatform = "医联多点结算平台";
inline constexpr std::string_view kVmPlatform = "Vomar多点结算平台";
inline constexpr std::string_view kVmMobilePlatform = "Vomar移动结算平台";

// The platform name, ".门诊" or ".住院", ".", the interface's display name,
// "[", the interface number, "]", then ".订单号:[" order "]", ".操作员:["
// operator name "]", ".病人ID:[" patient id "]", ".病人姓名:[" name "]" and
// ".卡号:[" card number "]" for outpatients or ".住院号:[" admission number "]"
// for inpatients.
std::string call_title(std::string_view platform_name, std::string_view order,
                       double interface_number);

// Empties the context's texts of the last library call before a new one.
void clear_vendor_texts();

// Writes a line to the multi-point log (the context's log name) when the
// settings' Log_Open is "Y". Secrets are masked by the log writer.
void log_vendor_line(std::string_view line);

}  // namespace medtide::adapters
