/*
 * POSIX forms of the UTF-8 path helpers: paths go to the system calls byte for byte. AppendFile
 * keeps a raw descriptor in handle_, opened with O_APPEND, so each append writes straight to the
 * file's end with no buffer in between.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool make_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0775) == 0) return true;
    struct stat st {};
    // A failed mkdir still succeeds when the name already exists and stat shows it is a folder; an
    // existing regular file of that name gives false.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::FILE* open_file(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool AppendFile::open(const std::string& path) {
    close();
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
    } while (fd < 0 && errno == EINTR);
    folder_missing_ = fd < 0 && errno == ENOENT;
    handle_ = fd;
    return fd >= 0;
}

bool AppendFile::append(std::string_view bytes) {
    if (!is_open()) return false;
    const int fd = static_cast<int>(handle_);
    // One write takes a line whole; a short one (a full disk, a signal)
    // goes on from where it stopped.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A write interrupted before any byte went out is retried; an error or a zero count ends
        // the append as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void AppendFile::close() {
    if (!is_open()) return;
    ::close(static_cast<int>(handle_));
    handle_ = kClosed;
}

}  // namespace platform
