// How PostgreSQL values cross the port. Values travel as text both ways: a
// bound value is sent as text of no declared type, so that the server gives
// it the type its place in the statement calls for (the hospital's texts
// compare number columns with texts and the other way round, as their own
// database converts implicitly); a column's text is read back by its type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hisdb_core::postgres {

using TypeOid = unsigned int;

// The port's type of a column value: HISDB_INTEGER for the integer types, a
// boolean (read as 1 or 0) and a numeric without a fraction part that fits
// in 64 bits; HISDB_FLOAT for the other numerics and the floating types;
// HISDB_TEXT for everything else.
int value_type(TypeOid type, std::string_view text);

int64_t integer_value(TypeOid type, std::string_view text);
double real_value(TypeOid type, std::string_view text);

// The text a double is bound as: a whole number without a fraction ("100",
// so that a text column stores what the hospital writes), otherwise the
// shortest text that reads back as the same double.
std::string double_text(double value);

}  // namespace hisdb_core::postgres
