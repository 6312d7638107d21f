// A platform's statement file as the hospital reads it: GBK text, one
// statement line per line (LF or CR LF), blank lines anywhere. The file is
// read one line at a time, so a statement of any length is never held whole.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "paxtide/hospital/statement_line.h"

namespace paxtide {

// Called with each statement line read, and its line number in the file
// (from 1, blank lines counted). It may throw to stop the reading.
using StatementLineSink = std::function<void(std::size_t number, const StatementLine& line)>;

struct StatementReading {
    // Empty when every line was read and taken; otherwise "第N行:" and the
    // reason (a line that cannot be read, or what the sink threw).
    std::string error;
    // The statement lines taken (blank lines not counted).
    std::size_t lines = 0;
};

// Reads the statement lines of a file of kind ADZLX00 from `in`, handing
// each to `sink`, and stops at the first line that fails.
StatementReading read_statement_lines(std::istream& in, StatementLayout layout,
                                      std::string_view ADZLX00, const StatementLineSink& sink);

// The number of lines a platform reports for its statement, as it writes it
// (text or number, blanks around it allowed): -1 unless a whole number.
long long reported_line_count(std::string_view text);

}  // namespace paxtide
