// Display names of the multi-point settlement's interface numbers, used in
// logs and messages, with the flag that marks the numbers that move money.
#pragma once

#include <string>
#include <string_view>

namespace medtide {

// ASelector "0": the display name of AJKLXBH; anything else: its flag, "N" for
// the charge and settlement numbers and "Y" for the rest. An unknown number is
// "未明确定义" with the flag "N".
std::string Get_DDJS_JKMC(double AJKLXBH, std::string_view ASelector);

}  // namespace medtide
