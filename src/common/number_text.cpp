#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "common/text_helpers.h"

namespace text {
namespace {

constexpr int kSignificantDigits = 15;

// Characters a plain decimal number may contain. from_chars would also take
// "inf", "nan" and hexadecimal forms, which the hosts never write as amounts.
bool is_decimal_char(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// Whole amounts and amounts in cents are most of what is formatted: a
// value that is exactly the double nearest to k / 100 for a k of at most 14
// digits has at most 15 significant digits, so the rounding below would
// give back k / 100's own digits; they are written from k directly.
bool write_cents(double s, std::string& out) {
    if (!(std::fabs(s) < 1e12)) return false;
    const double scaled = std::nearbyint(s * 100);
    const auto k = static_cast<long long>(scaled);
    if (static_cast<double>(k) / 100 != s) return false;
    const unsigned long long a = k < 0 ? 0ULL - static_cast<unsigned long long>(k)
                                       : static_cast<unsigned long long>(k);
    if (k < 0) out.push_back('-');
    out.append(std::to_string(a / 100));
    const auto cents = static_cast<unsigned>(a % 100);
    if (cents != 0) {
        out.push_back('.');
        out.push_back(static_cast<char>('0' + cents / 10));
        if (cents % 10 != 0) out.push_back(static_cast<char>('0' + cents % 10));
    }
    return true;
}

}  // namespace

std::string FloatTostr_bd(double s, std::string_view fallback) {
    if (!std::isfinite(s)) return std::string(fallback);
    if (s == 0) return "0";  // also -0
    if (std::string out; write_cents(s, out)) return out;

    // Round to 15 significant digits first; the choice between fixed and
    // exponent form is made on the rounded value (999999999999999.9 is 1E15).
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.*e", kSignificantDigits - 1, s);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return std::string(fallback);
    const std::string_view sci(buf, static_cast<std::size_t>(n));

    const bool negative = sci.front() == '-';
    const std::size_t epos = sci.find('e');
    std::string digits;  // significant digits, trailing zeros dropped
    for (const char c : sci.substr(0, epos)) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(buf + epos + 1);  // value = d.ddd * 10^exponent

    std::string out;
    if (negative) out.push_back('-');
    if (exponent >= kSignificantDigits || exponent < -5) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        out.append(std::to_string(exponent));
        return out;
    }
    if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits);
        return out;
    }
    const auto int_len = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= int_len) {
        out.append(digits);
        out.append(int_len - digits.size(), '0');
    } else {
        out.append(digits, 0, int_len);
        out.push_back('.');
        out.append(digits, int_len);
    }
    return out;
}

std::string IntTostr_bd(int64_t s, std::string_view /*fallback: an integer always converts*/) {
    return std::to_string(s);
}

double strToFloat_bd(std::string_view s) {
    const std::string t = Trim(s);
    if (t.empty()) return 0;
    for (const char c : t) {
        if (!is_decimal_char(c)) return 0;
    }
    std::string_view body(t);
    // from_chars takes no '+'; a single leading one is still a valid sign.
    if (body.front() == '+') {
        body.remove_prefix(1);
        if (body.empty() || body.front() == '-' || body.front() == '+') return 0;
    }
    double value = 0;
    const auto [end, ec] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != body.data() + body.size()) return 0;
    return value;
}

}  // namespace text
