// How values cross an ODBC connection. Everything is read back as text (the
// driver converts) and typed by the column's SQL type and that text; values
// are bound the way the server converts them best.
#pragma once

#include <sql.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/odbc/odbc_dialect.h"

namespace hisdb_core::odbc {

// The port's type of a value read as text from a column or an output
// parameter of SQL type sql_type: HISDB_INTEGER for a whole number that
// fits in 64 bits of an exact numeric type, HISDB_FLOAT for other numbers
// and the approximate types, HISDB_TEXT for everything else (and for a
// number column holding something that is not a number, as SQLite allows).
int value_type(SQLSMALLINT sql_type, std::string_view text);
int64_t integer_value(std::string_view text);
double real_value(std::string_view text);

// A value to bind. PostgreSQL takes numbers as text of no declared type,
// which the server types by their place (as the native backend sends them);
// other servers take them as numbers, a whole double as an integer so that
// a text column stores "100", not "100.0".
struct BoundValue {
    enum class Kind { null, text, integer, real } kind = Kind::null;
    std::string text;
    int64_t integer = 0;
    double real = 0;
};

BoundValue bound_integer(Server server, int64_t value);
BoundValue bound_real(Server server, double value);

// Where a bound value lives while the driver reads it, and how it is
// described to the driver.
struct ParameterBinding {
    SQLSMALLINT c_type;
    SQLSMALLINT sql_type;
    SQLULEN column_size;
    SQLSMALLINT decimal_digits;
    SQLPOINTER data;
    SQLLEN buffer_length;
};
// value must outlive the execution; indicator receives its length or NULL.
ParameterBinding binding_of(BoundValue& value, SQLLEN& indicator);

}  // namespace hisdb_core::odbc
