// The day-file text log beside the host program: one folder per log title,
// one folder per month, one file per day. Each line is opened, appended and
// closed, so nothing stays open between calls and a crash loses no line.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Appends one line (GBK, ending in CR LF) to the file host folder + title /
// yyyymm / prefix + yyyymmdd + ".log";
// "<yyyy-mm-dd hh:nn:ss:zzz>:" goes in front when timestamped. Folders are
// created as needed. Every failure is swallowed: a log must never stop a
// payment.
void append_day_log(std::string_view title, std::string_view prefix, std::string_view line,
                    bool timestamped);

// The general form, for logs that name their files and stamp their lines
// differently: appends `line` to host folder + folder / yyyymm / prefix +
// yyyymmdd + ".log", preceded by `stamp_pattern` (the letters of
// platform::format_datetime, e.g. "hh:nn:ss:zzz->") formatted at the moment of
// writing; an empty pattern writes the line alone. Folders are created as
// needed. Returns false when the line could not be written; never throws.
bool append_dated_line(std::string_view folder, std::string_view prefix,
                       std::string_view stamp_pattern, std::string_view line);

}  // namespace common
