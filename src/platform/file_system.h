// Files and folders named by UTF-8 paths. On Windows the C library takes
// narrow paths in the ANSI code page, so the day logs' Chinese folder names
// go through the wide API there; these functions are the one place that knows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Makes the folder (its parent must exist). True when it exists afterwards.
bool make_folder(const std::string& path);

// std::fopen with a UTF-8 path; nullptr when it cannot be opened.
std::FILE* open_file(const std::string& path, const char* mode);

// True when the path names an existing regular file (not a folder).
bool is_regular_file(const std::string& path);

// A file open for appending, created when missing. Each append() is one
// write to the end of the file, wherever other writers have taken it
// (O_APPEND; FILE_APPEND_DATA on Windows), and nothing stays buffered in this
// process: a line appended is the system's, should the process be killed
// right after.
class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile() { close(); }
    AppendFile(AppendFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
    AppendFile& operator=(AppendFile&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = kClosed;
        }
        return *this;
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // False when the file cannot be opened; folder_missing() then says
    // whether its folder is what is missing.
    bool open(const std::string& path);
    bool is_open() const { return handle_ != kClosed; }
    bool folder_missing() const { return folder_missing_; }
    // True when every byte was written.
    bool append(std::string_view bytes);
    void close();

  private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;  // a descriptor, or a Windows HANDLE
    bool folder_missing_ = false;
};

}  // namespace platform
