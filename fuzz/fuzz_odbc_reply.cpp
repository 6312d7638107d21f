// What an ODBC driver answers the port: the text of a diagnostic (cut down
// to the database's own sentence for the operator) and the text of a value
// (typed by its column's SQL type and read as a number). The input is a
// column type and the driver's text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/odbc/odbc_diagnostics.h"
#include "db/odbc/odbc_values.h"
#include "fuzz_check.h"
#include "hisdb.h"

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto sql_type = in.ConsumeIntegralInRange<SQLSMALLINT>(-12, 12);
    const std::string text = in.ConsumeRemainingBytesAsString();

    const std::string shown = hisdb_core::odbc::operator_message(text);
    // A part of what the driver said, never more, and empty only when it
    // said nothing but blanks.
    FUZZ_CHECK(text.find(shown) != std::string::npos);
    bool all_blank = true;
    for (const char c : text) all_blank = all_blank && blank(c);
    FUZZ_CHECK(shown.empty() == all_blank);

    const int type = hisdb_core::odbc::value_type(sql_type, text);
    FUZZ_CHECK(type == HISDB_INTEGER || type == HISDB_FLOAT || type == HISDB_TEXT);
    const int64_t integer = hisdb_core::odbc::integer_value(text);
    const double real = hisdb_core::odbc::real_value(text);
    if (type == HISDB_INTEGER) FUZZ_CHECK(static_cast<double>(integer) == std::trunc(real));
    return 0;
}
