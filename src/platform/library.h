// Outside libraries (vendor and insurer interfaces) loaded by file name for
// the length of one call.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class Library {
  public:
    // Loads the library at path. On failure returns nullptr and sets error to
    // a text naming the file and the loader's reason.
    static std::unique_ptr<Library> load(const std::string& path, std::string& error);

    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Address of an exported symbol, or nullptr.
    void* symbol(const char* name) const;

    const std::string& path() const { return path_; }

  private:
    Library(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::string path_;
};

// The file an outside library's Windows name stands for on this platform:
// "dir/X.dll" is "dir/libX.so" on Linux. Names without ".dll" are unchanged.
std::string library_file_name(std::string_view windows_name);

}  // namespace platform
