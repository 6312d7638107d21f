// Numbers written as the hospital's texts expect them: ids and document
// numbers without decimals, amounts without trailing zeros.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// General form with at most 15 significant digits: 100, 12.5, 0.01; exponent
// form only for magnitudes from 1E15 up or below 0.00001 (1E15, 1E-6).
// Not-a-number and infinities give `fallback`.
std::string FloatTostr_bd(double s, std::string_view fallback = {});

std::string IntTostr_bd(int64_t s, std::string_view fallback = {});

// Trimmed decimal text (sign, digits, '.', exponent) to a number; blank gives
// 0, anything that does not convert in full gives 0. Never throws.
double strToFloat_bd(std::string_view s);

}  // namespace text
