// How values read from the database or a procedure look as text and as
// numbers, the same for every backend: integers in plain decimal, reals in
// the short general form the business texts expect (100, 12.5, 0.3), text
// read as a number tolerantly (blank or not a number gives 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hisdb_core {

std::string integer_text(int64_t value);
std::string real_text(double value);
double text_number(std::string_view text);

}  // namespace hisdb_core
