/*
 * Reads the text a column comes back as into the port's integer, float or text value, choosing by
 * the column's type number. It also writes doubles as the text they are bound as. value_type picks
 * the kind, then integer_value or real_value reads the text, so callers pass the same type and
 * text to both.
 */
#include "db/postgres/pg_values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "hisdb.h"

namespace hisdb_core::postgres {
namespace {

// Type numbers fixed in the server's catalogue (pg_type.oid).
constexpr TypeOid kBool = 16;
constexpr TypeOid kInt8 = 20;
constexpr TypeOid kInt2 = 21;
constexpr TypeOid kInt4 = 23;
constexpr TypeOid kOid = 26;
constexpr TypeOid kFloat4 = 700;
constexpr TypeOid kFloat8 = 701;
constexpr TypeOid kNumeric = 1700;

bool is_integer_type(TypeOid type) {
    return type == kInt8 || type == kInt2 || type == kInt4 || type == kOid;
}

// A numeric written without fraction or exponent that fits in 64 bits.
bool whole_numeric(std::string_view text, int64_t& out) {
    // Any decimal point or exponent counts as a fraction, so "5.0" is a float and "5" is an
    // integer.
    if (text.find_first_of(".eE") != std::string_view::npos) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // A value beyond 64 bits makes from_chars report out of range, so the value is treated as a
    // float.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int value_type(TypeOid type, std::string_view text) {
    if (is_integer_type(type) || type == kBool) return HISDB_INTEGER;
    if (type == kNumeric) {
        int64_t whole = 0;
        return whole_numeric(text, whole) ? HISDB_INTEGER : HISDB_FLOAT;
    }
    if (type == kFloat4 || type == kFloat8) return HISDB_FLOAT;
    return HISDB_TEXT;
}

int64_t integer_value(TypeOid type, std::string_view text) {
    // A boolean arrives as "t" or "f": "t" reads as 1, anything else as 0.
    if (type == kBool) return !text.empty() && text.front() == 't' ? 1 : 0;
    int64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) {
        return value;
    }
    // Text that is not a plain integer, such as a numeric "3.7", goes through strtod and is
    // truncated toward zero, giving 3.
    return static_cast<int64_t>(real_value(type, text));
}

double real_value(TypeOid type, std::string_view text) {
    if (type == kBool) return static_cast<double>(integer_value(type, text));
    // strtod reads what the server writes, including NaN and Infinity.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

std::string double_text(double value) {
    // The bound is 2^53, within which every integer is exact in a double, so the cast to int64_t
    // loses nothing.
    if (std::trunc(value) == value && std::fabs(value) <= 9007199254740992.0) {
        return std::to_string(static_cast<int64_t>(value));
    }
    // NaN fails the check above because it never equals itself, and an infinity exceeds the bound,
    // so both reach the server's spellings here.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars without a format gives the shortest text that reads back as the same double.
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace hisdb_core::postgres
