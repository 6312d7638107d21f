/*
 * Reads ODBC values back as text and gives them the port's types, and turns the port's numbers
 * into values to bind according to the server. The readers parse with std::from_chars after
 * dropping one leading '+', and accept only text that is a number from start to end. bound_integer
 * and bound_real choose text for PostgreSQL and numbers for other servers. binding_of then
 * describes a BoundValue to the driver by pointing into the value itself, so the value must stay
 * alive and unmoved until the statement runs.
 */
#include "db/odbc/odbc_values.h"

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "db/postgres/pg_values.h"
#include "hisdb.h"

namespace hisdb_core::odbc {
namespace {

// Texts longer than this go as long text (the limit of a varchar bind on
// several servers).
constexpr std::size_t kLongText = 4000;

// "+42" and "-7" pass; "", "+", " 1" and "1.0" fail, and so does a number beyond int64, because
// from_chars reports it out of range.
bool whole_number(std::string_view text, int64_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool number(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool exact_numeric(SQLSMALLINT t) {
    return t == SQL_BIT || t == SQL_TINYINT || t == SQL_SMALLINT || t == SQL_INTEGER ||
           t == SQL_BIGINT || t == SQL_NUMERIC || t == SQL_DECIMAL;
}

bool approximate_numeric(SQLSMALLINT t) {
    return t == SQL_REAL || t == SQL_FLOAT || t == SQL_DOUBLE;
}

}  // namespace

// Only exact numeric types can yield HISDB_INTEGER. SQL_INTEGER "12" gives INTEGER, SQL_DECIMAL
// "12.50" gives FLOAT, SQL_DOUBLE "3" gives FLOAT, and SQL_INTEGER "abc" gives TEXT.
int value_type(SQLSMALLINT sql_type, std::string_view text) {
    if (!exact_numeric(sql_type) && !approximate_numeric(sql_type)) return HISDB_TEXT;
    int64_t whole = 0;
    if (exact_numeric(sql_type) && whole_number(text, whole)) return HISDB_INTEGER;
    double real = 0;
    return number(text, real) ? HISDB_FLOAT : HISDB_TEXT;
}

int64_t integer_value(std::string_view text) {
    int64_t whole = 0;
    if (whole_number(text, whole)) return whole;
    // A text that is not a whole number is truncated toward zero, so "12.9" gives 12. A text that
    // is not a number gives 0. The ±9.2e18 bounds stay below 2^63, so "1e19" saturates to
    // INT64_MAX instead of reaching an undefined cast.
    const double real = real_value(text);
    if (std::isnan(real)) return 0;
    if (real >= 9.2e18) return INT64_MAX;
    if (real <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(real);
}

double real_value(std::string_view text) {
    double real = 0;
    return number(text, real) ? real : 0;
}

BoundValue bound_integer(Server server, int64_t value) {
    BoundValue v;
    if (server == Server::postgresql) {
        v.kind = BoundValue::Kind::text;
        v.text = std::to_string(value);
    } else {
        v.kind = BoundValue::Kind::integer;
        v.integer = value;
    }
    return v;
}

BoundValue bound_real(Server server, double value) {
    BoundValue v;
    if (server == Server::postgresql) {
        v.kind = BoundValue::Kind::text;
        v.text = postgres::double_text(value);
    } else if (std::trunc(value) == value && std::fabs(value) <= 9007199254740992.0) {
        v.kind = BoundValue::Kind::integer;
        v.integer = static_cast<int64_t>(value);
    } else {
        v.kind = BoundValue::Kind::real;
        v.real = value;
    }
    return v;
}

ParameterBinding binding_of(BoundValue& value, SQLLEN& indicator) {
    switch (value.kind) {
        case BoundValue::Kind::text: {
            // The indicator carries the byte length. The column size is at least 1, so an empty
            // string is still described with a nonzero size.
            indicator = static_cast<SQLLEN>(value.text.size());
            const bool long_text = value.text.size() > kLongText;
            return {SQL_C_CHAR,
                    static_cast<SQLSMALLINT>(long_text ? SQL_LONGVARCHAR : SQL_VARCHAR),
                    std::max<SQLULEN>(value.text.size(), 1),
                    0,
                    value.text.data(),
                    static_cast<SQLLEN>(value.text.size())};
        }
        case BoundValue::Kind::integer:
            indicator = 0;
            // Fixed-size C types need no buffer length; 19 is the digit count of the largest
            // BIGINT.
            return {SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &value.integer, 0};
        case BoundValue::Kind::real:
            indicator = 0;
            return {SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &value.real, 0};
        default:
            // NULL is sent through the indicator alone, with no buffer behind it.
            indicator = SQL_NULL_DATA;
            return {SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0};
    }
}

}  // namespace hisdb_core::odbc
