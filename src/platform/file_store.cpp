/*
 * Implements FileStore for a local folder with POSIX calls. Every operation joins a plain name to
 * the folder path with file(). read, stat and remove answer an unacceptable name with nothing or
 * false, while write, append and rename throw. write goes through a temporary file and a rename,
 * so the target is replaced in one step. Errors are reported as FileStoreError carrying the OS
 * text from errno.
 */
#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/share_location.h"

namespace platform {
namespace fs = std::filesystem;

FileStore::~FileStore() = default;

void check_file_name(std::string_view name) {
    if (!listed_file_name(name)) {
        throw FileStoreError("不是有效的文件名:[" + std::string(name) + "]");
    }
}

namespace {

std::string local_path(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

std::int64_t modified_ns(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reads errno when called, so each caller builds the message before any other call can change it;
// write does so before unlink.
std::string os_error(std::string_view what, const std::string& path) {
    return std::string(what) + "[" + path + "]:" + std::strerror(errno);
}

// Writes all of `bytes` to an open descriptor; false on any error.
bool write_all(int fd, std::string_view bytes) {
    // write may take fewer bytes than asked; the loop drops what was written and retries after a
    // signal interruption (EINTR).
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

class LocalFolder final : public FileStore {
  public:
    explicit LocalFolder(std::string_view path) : location_(path), folder_(local_path(path)) {}

    const std::string& location() const override { return location_; }

    std::optional<std::string> read(std::string_view name) override {
        if (!listed_file_name(name)) return std::nullopt;
        const int fd = ::open(file(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        std::string bytes;
        char buffer[8192];
        // Reads in 8 KiB pieces until end of file; a read error closes the descriptor and gives
        // nothing, never partial content.
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return bytes;
    }

    std::optional<FileEntry> stat(std::string_view name) override {
        if (!listed_file_name(name)) return std::nullopt;
        struct stat st {};
        if (::stat(file(name).c_str(), &st) != 0) return std::nullopt;
        return FileEntry{std::string(name), static_cast<std::uint64_t>(st.st_size), modified_ns(st),
                         S_ISDIR(st.st_mode)};
    }

    void write(std::string_view name, std::string_view bytes) override {
        check_file_name(name);
        const std::string target = file(name);
        // The temporary name lies in the same folder, so the rename stays within one file system
        // and replaces the target in one step.
        const std::string temporary = file("." + std::string(name) + ".part");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw FileStoreError(os_error("无法写入文件", target));
        const bool written = write_all(fd, bytes);
        const bool closed = ::close(fd) == 0;
        // A failure in writing, closing or renaming leaves the target as it was and removes the
        // temporary file.
        if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
            const std::string reason = os_error("无法写入文件", target);
            ::unlink(temporary.c_str());
            throw FileStoreError(reason);
        }
    }

    void append(std::string_view name, std::string_view bytes) override {
        check_file_name(name);
        const std::string target = file(name);
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) throw FileStoreError(os_error("无法写入文件", target));
        const bool written = write_all(fd, bytes);
        // The descriptor is closed even when writing failed, and then either failure throws; bytes
        // already appended stay in the file.
        if (::close(fd) != 0 || !written) throw FileStoreError(os_error("无法写入文件", target));
    }

    void rename(std::string_view from, std::string_view to) override {
        check_file_name(from);
        check_file_name(to);
        if (::rename(file(from).c_str(), file(to).c_str()) != 0) {
            throw FileStoreError(os_error("无法改名文件", file(from)));
        }
    }

    bool remove(std::string_view name) override {
        if (!listed_file_name(name)) return false;
        // A file that is already missing (ENOENT) counts as removed.
        return ::unlink(file(name).c_str()) == 0 || errno == ENOENT;
    }

    std::vector<FileEntry> list() override {
        std::vector<FileEntry> entries;
        std::error_code ec;
        // An empty folder path means the current directory, matching file().
        fs::directory_iterator it(folder_.empty() ? "." : folder_, ec);
        if (ec) throw FileStoreError("无法列出目录[" + location_ + "]:" + ec.message());
        for (const fs::directory_entry& entry : it) {
            const auto name = listed_file_name(entry.path().filename().string());
            if (!name) continue;
            // An entry that disappears between listing and stat is left out rather than failing
            // the listing.
            if (auto found = stat(*name)) entries.push_back(std::move(*found));
        }
        return entries;
    }

    bool make_folder() override {
        std::error_code ec;
        // Errors of create_directories are ignored; success is judged by whether a directory
        // exists afterwards, so an existing folder also gives true.
        fs::create_directories(folder_, ec);
        return fs::is_directory(folder_, ec);
    }

  private:
    std::string file(std::string_view name) const {
        // Adds a separator only when the folder path does not end with one: "in" and "in/" both
        // give "in/a.txt".
        if (folder_.empty()) return std::string(name);
        return folder_.back() == '/' ? folder_ + std::string(name)
                                     : folder_ + "/" + std::string(name);
    }

    std::string location_;
    std::string folder_;
};

}  // namespace

std::unique_ptr<FileStore> local_folder(std::string_view path) {
    return std::make_unique<LocalFolder>(path);
}

}  // namespace platform
