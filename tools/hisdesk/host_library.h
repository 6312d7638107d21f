// One of the libraries, loaded by file name at run time from the host folder
// (or a folder given on the command line), the way a hospital system loads it.
#pragma once

#include <dlfcn.h>

#include <string>

#include "platform/host_folder.h"

namespace hisdesk {

class HostLibrary {
  public:
    HostLibrary(const std::string& dir, const char* file) {
        path_ = (dir.empty() ? platform::host_folder() : dir + "/") + file;
        handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~HostLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }
    // The folder the library was loaded from.
    std::string folder() const { return path_.substr(0, path_.rfind('/') + 1); }
    void* symbol(const char* name) const { return dlsym(handle_, name); }

  private:
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace hisdesk
