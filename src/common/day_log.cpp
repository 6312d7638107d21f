#include "common/day_log.h"

#include <cerrno>
#include <cstdio>

#include "common/gbk.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/host_folder.h"

namespace common {

void append_day_log(std::string_view title, std::string_view prefix, std::string_view line,
                    bool timestamped) {
    append_dated_line(title, prefix, timestamped ? "<yyyy-mm-dd hh:nn:ss:zzz>:" : "", line);
}

bool append_dated_line(std::string_view folder, std::string_view prefix,
                       std::string_view stamp_pattern, std::string_view line) {
    try {
        const platform::DateTime now = platform::clock().now();
        const std::string title_folder = platform::host_folder() + std::string(folder) + "/";
        const std::string month_folder = title_folder + platform::yyyymm(now) + "/";
        const std::string path =
            month_folder + std::string(prefix) + platform::yyyymmdd(now) + ".log";

        std::string text;
        if (!stamp_pattern.empty()) text = platform::format_datetime(now, stamp_pattern);
        text.append(line);
        std::string bytes = text::utf8_to_gbk(text);
        bytes += "\r\n";

        // The folders are made by the month's first line (or again, should
        // someone remove them); every other line costs one open.
        std::FILE* f = platform::open_file(path, "ab");
        if (f == nullptr && errno == ENOENT && platform::make_folder(title_folder) &&
            platform::make_folder(month_folder)) {
            f = platform::open_file(path, "ab");
        }
        if (f == nullptr) return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && written;
    } catch (...) {
        // Out of memory or a clock failure: the line is lost, the call goes on.
        return false;
    }
}

}  // namespace common
