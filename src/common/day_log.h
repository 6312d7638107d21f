// The day-file text log beside the host program: one folder per log title,
// one folder per month, one file per day. Each line is one append of its own
// (nothing is buffered in the process), so a crash loses no line written.
// Within a call (a DayLogScope) a day file is opened once and kept open until
// the call ends; outside one, every line opens and closes its file, so that
// nothing stays open between calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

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

// Held for the length of one export call: the host folder is found once and
// the day files the call's lines go to are opened once, then closed when the
// scope ends. Scopes nest (the outermost one keeps the files); each thread
// has its own.
class DayLogScope {
  public:
    DayLogScope();
    ~DayLogScope();
    DayLogScope(const DayLogScope&) = delete;
    DayLogScope& operator=(const DayLogScope&) = delete;

  private:
    friend bool append_dated_line(std::string_view, std::string_view, std::string_view,
                                  std::string_view);
    struct OpenFile {
        std::string path;
        platform::AppendFile file;
    };
    bool outermost_ = false;
    std::string host_folder_;  // found by the first line
    std::vector<OpenFile> files_;
};

}  // namespace common
