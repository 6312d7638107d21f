#include "paxtide/hospital/statement_line.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "common/gbk.h"
#include "common/text_helpers.h"

namespace paxtide {
namespace {

// The most fields either layout reads; later ones are ignored.
constexpr std::size_t kMaxFields = 11;
constexpr std::size_t kRegionalFields = 11;
constexpr std::size_t kJktFields = 9;

struct Fields {
    std::array<std::string_view, kMaxFields> value;
    std::size_t count = 0;
    // Field n (from 1), as given.
    std::string_view operator[](std::size_t n) const { return value[n - 1]; }
};

// Splits at every tab without trimming the line first: an empty first field
// is a field, and trimming the line would shift every field after it.
Fields split_fields(std::string_view line) {
    Fields f;
    while (f.count < kMaxFields) {
        const std::size_t tab = line.find('\t');
        f.value[f.count++] = line.substr(0, tab);
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    return f;
}

std::string cut(std::string_view field, std::size_t width) {
    return text::gbk_cut(text::Trim(field), width);
}

// The trimmed field cut to `width`, or "无" when it is empty.
std::string cut_or_none(std::string_view field, std::size_t width) {
    std::string value = cut(field, width);
    return value.empty() ? std::string("无") : value;
}

// A decimal number as statements write it: an optional sign, digits and an
// optional fraction. Anything else (blank, letters, exponent, thousands
// separators) is not an amount.
bool decimal(std::string_view s, double& value) {
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    bool any_digit = false;
    bool point = false;
    for (const char c : digits) {
        if (c >= '0' && c <= '9') {
            any_digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!any_digit) return false;
    // from_chars takes no '+'.
    const bool negative = !s.empty() && s.front() == '-';
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        return false;
    }
    if (negative) value = -value;
    return true;
}

// Whole fen, optionally signed.
bool whole_fen(std::string_view s, double& value) {
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    return decimal(s, value);
}

double signed_for(std::string_view ADZLX00, double amount) {
    return ADZLX00 == "01" ? -std::fabs(amount) : std::fabs(amount);
}

std::string too_few(std::size_t count, std::size_t needed) {
    return "字段数" + std::to_string(count) + "少于" + std::to_string(needed);
}

// The line without the end of a line a CR LF file leaves on it.
std::string_view without_cr(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

std::string read_regional(std::string_view line, std::string_view ADZLX00, StatementLine& out) {
    const Fields f = split_fields(line);
    if (f.count < kRegionalFields) return too_few(f.count, kRegionalFields);
    const std::string amount = text::Trim(f[10]);
    double value = 0;
    if (!decimal(amount, value)) return "金额[" + text::gbk_cut(amount, 40) + "]不是数字";

    out.JFRQ00 = cut_or_none(f[1], 8);
    out.JFSJ00 = cut_or_none(f[2], 6);
    // Field 3 is the region code and the card number joined by a dot.
    const std::string region_card = text::Trim(f[3]);
    out.DQBH00 = text::ReturnIndexEh(region_card, ".", 1);
    out.CARDNO = text::ReturnIndexEh(region_card, ".", 2);
    out.XFZL00 = text::gbk_cut(region_card, 50);
    out.BRXM00 = cut(f[4], 50);
    out.CZYXM0 = cut(f[5], 50);
    out.SHH000 = cut(f[6], 20);
    out.ZDH000 = cut_or_none(f[7], 20);
    out.DDLSH0 = cut(f[8], 30);
    out.PTLSH0 = cut(f[9], 30);
    out.JYJE00 = signed_for(ADZLX00, value);
    out.JYZL00 = cut(f[11], 2);
    std::string whole(without_cr(line));
    for (char& c : whole) {
        if (c == '\t') c = '|';
    }
    out.WJNR00 = text::gbk_cut(whole, 500);
    return {};
}

std::string read_jkt(std::string_view line, std::string_view ADZLX00, StatementLine& out) {
    const Fields f = split_fields(line);
    if (f.count < kJktFields) return too_few(f.count, kJktFields);
    const std::string amount = text::Trim(f[9]);
    double fen = 0;
    if (!whole_fen(amount, fen)) return "金额(分)[" + text::gbk_cut(amount, 40) + "]不是整数";

    out.JFRQ00 = cut(f[1], 8);
    out.JFSJ00 = cut(f[2], 6);
    out.DQBH00 = cut(f[3], 20);
    out.CARDNO = cut(f[4], 20);
    out.CZYXM0 = cut(f[5], 20);
    out.ZDH000 = cut(f[6], 20);
    out.DDLSH0 = cut(f[7], 30);
    out.PTLSH0 = cut(f[8], 30);
    out.JYJE00 = signed_for(ADZLX00, fen / 100.0);
    out.WJNR00 = text::Trim(line);
    out.BRXM00.clear();
    out.SHH000.clear();
    out.JYZL00.clear();
    out.XFZL00.clear();
    return {};
}

}  // namespace

bool blank_statement_line(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string read_statement_line(StatementLayout layout, std::string_view line,
                                std::string_view ADZLX00, StatementLine& out) {
    return layout == StatementLayout::regional ? read_regional(line, ADZLX00, out)
                                               : read_jkt(line, ADZLX00, out);
}

}  // namespace paxtide
