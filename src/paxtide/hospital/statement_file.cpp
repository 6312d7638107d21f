/*
 * Reads a statement stream one line at a time, skipping blank lines, converting each from GBK to
 * UTF-8, parsing it with read_statement_line and passing it to the sink. The first parse failure
 * or sink exception ends the read with a message naming that line.
 */
#include "paxtide/hospital/statement_file.h"

#include <charconv>
#include <exception>

#include "common/gbk.h"
#include "common/text_helpers.h"

namespace paxtide {

StatementReading read_statement_lines(std::istream& in, StatementLayout layout,
                                      std::string_view ADZLX00, const StatementLineSink& sink) {
    StatementReading result;
    std::string raw;
    StatementLine line;
    std::size_t number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (blank_statement_line(raw)) continue;
        const std::string utf8 = text::gbk_to_utf8(raw);
        std::string reason = read_statement_line(layout, utf8, ADZLX00, line);
        if (reason.empty()) {
            try {
                sink(number, line);
            } catch (const std::exception& e) {
                reason = e.what();
            }
        }
        if (!reason.empty()) {
            result.error = "第" + std::to_string(number) + "行:" + reason;
            return result;
        }
        ++result.lines;
    }
    if (in.bad()) result.error = "第" + std::to_string(number + 1) + "行:读取文件失败";
    return result;
}

long long reported_line_count(std::string_view text) {
    const std::string s = text::Trim(text);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return -1;
    long long value = -1;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size() ? value : -1;
}

}  // namespace paxtide
