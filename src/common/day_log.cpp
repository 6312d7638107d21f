#include "common/day_log.h"

#include "common/gbk.h"
#include "platform/clock.h"
#include "platform/host_folder.h"

namespace common {
namespace {

// A call writes to one or two logs; a scope keeps this many files open at
// most (the first opened is closed to make room).
constexpr std::size_t kMaxOpenFiles = 8;

// The scope of the call running on this thread, or nullptr.
thread_local DayLogScope* t_scope = nullptr;

// Opens the day's file; the folders are made by the month's first line (or
// again, should someone remove them).
bool open_day_file(platform::AppendFile& file, const std::string& title_folder,
                   const std::string& month_folder, const std::string& path) {
    if (file.open(path)) return true;
    return file.folder_missing() && platform::make_folder(title_folder) &&
           platform::make_folder(month_folder) && file.open(path);
}

}  // namespace

DayLogScope::DayLogScope() {
    if (t_scope == nullptr) {
        t_scope = this;
        outermost_ = true;
    }
}

DayLogScope::~DayLogScope() {
    if (outermost_) t_scope = nullptr;
}

void append_day_log(std::string_view title, std::string_view prefix, std::string_view line,
                    bool timestamped) {
    append_dated_line(title, prefix, timestamped ? "<yyyy-mm-dd hh:nn:ss:zzz>:" : "", line);
}

bool append_dated_line(std::string_view folder, std::string_view prefix,
                       std::string_view stamp_pattern, std::string_view line) {
    try {
        DayLogScope* scope = t_scope;
        const platform::DateTime now = platform::clock().now();
        std::string title_folder;
        if (scope == nullptr) {
            title_folder = platform::host_folder();
        } else {
            if (scope->host_folder_.empty()) scope->host_folder_ = platform::host_folder();
            title_folder = scope->host_folder_;
        }
        title_folder.append(folder).push_back('/');
        const std::string month_folder = title_folder + platform::yyyymm(now) + "/";
        const std::string path =
            month_folder + std::string(prefix) + platform::yyyymmdd(now) + ".log";

        std::string text;
        if (!stamp_pattern.empty()) text = platform::format_datetime(now, stamp_pattern);
        text.append(line);
        std::string bytes = text::utf8_to_gbk(text);
        bytes += "\r\n";

        if (scope == nullptr) {
            platform::AppendFile file;
            return open_day_file(file, title_folder, month_folder, path) && file.append(bytes);
        }
        for (DayLogScope::OpenFile& f : scope->files_) {
            if (f.path == path) return f.file.append(bytes);
        }
        platform::AppendFile file;
        if (!open_day_file(file, title_folder, month_folder, path)) return false;
        const bool written = file.append(bytes);
        if (scope->files_.size() >= kMaxOpenFiles) scope->files_.erase(scope->files_.begin());
        scope->files_.push_back({path, std::move(file)});
        return written;
    } catch (...) {
        // Out of memory or a clock failure: the line is lost, the call goes on.
        return false;
    }
}

}  // namespace common
