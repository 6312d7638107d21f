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

// A line's buffer keeps at most this much memory between lines.
constexpr std::size_t kKeptLineBytes = 64 * 1024;

bool is_ascii(std::string_view s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// A day file's path and its folders, with what they were made from.
struct DayPath {
    std::string host_folder;
    std::string folder;
    std::string prefix;
    int year = 0, month = 0, day = 0;
    std::string title_folder;  // host folder + folder + "/"
    std::string month_folder;  // title folder + yyyymm + "/"
    std::string path;          // month folder + prefix + yyyymmdd + ".log"

    bool names(std::string_view host, std::string_view f, std::string_view pre,
               const platform::DateTime& t) const {
        return t.day == day && t.month == month && t.year == year && f == folder &&
               pre == prefix && host == host_folder && !path.empty();
    }
    void make(std::string_view host, std::string_view f, std::string_view pre,
              const platform::DateTime& t) {
        path.clear();  // unusable until made whole
        host_folder.assign(host);
        folder.assign(f);
        prefix.assign(pre);
        year = t.year;
        month = t.month;
        day = t.day;
        title_folder = host_folder;
        title_folder.append(folder).push_back('/');
        month_folder = title_folder + platform::yyyymm(t) + "/";
        std::string made = month_folder;
        made.append(prefix).append(platform::yyyymmdd(t)).append(".log");
        path = std::move(made);
    }
};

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

        // The line as it goes to the file, built in a buffer the thread
        // keeps: the stamp is ASCII, which GBK writes as it is, and so is
        // most of a line.
        thread_local std::string bytes;
        bytes.clear();
        if (!stamp_pattern.empty()) bytes = platform::format_datetime(now, stamp_pattern);
        if (is_ascii(line)) {
            bytes.append(line);
        } else {
            bytes += text::utf8_to_gbk(line);
        }
        bytes += "\r\n";
        // A huge line (a statement's reply) does not stay behind in memory.
        struct Trim {
            ~Trim() {
                if (bytes.capacity() > kKeptLineBytes) std::string().swap(bytes);
            }
        } trim;

        if (scope == nullptr) {
            DayPath p;
            p.make(platform::host_folder(), folder, prefix, now);
            platform::AppendFile file;
            return open_day_file(file, p.title_folder, p.month_folder, p.path) &&
                   file.append(bytes);
        }

        // Within a call nearly every line goes to the file of the line
        // before: its path is made again only when what names it changes.
        if (scope->host_folder_.empty()) scope->host_folder_ = platform::host_folder();
        thread_local DayPath p;
        if (!p.names(scope->host_folder_, folder, prefix, now)) {
            p.make(scope->host_folder_, folder, prefix, now);
        }
        for (DayLogScope::OpenFile& f : scope->files_) {
            if (f.path == p.path) return f.file.append(bytes);
        }
        platform::AppendFile file;
        if (!open_day_file(file, p.title_folder, p.month_folder, p.path)) return false;
        const bool written = file.append(bytes);
        if (scope->files_.size() >= kMaxOpenFiles) scope->files_.erase(scope->files_.begin());
        scope->files_.push_back({p.path, std::move(file)});
        return written;
    } catch (...) {
        // Out of memory or a clock failure: the line is lost, the call goes on.
        return false;
    }
}

}  // namespace common
