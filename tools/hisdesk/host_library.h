// One of the libraries, loaded by file name at run time from the host folder
// (or a folder given on the command line), the way a hospital system loads it.
#pragma once

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/host_folder.h"

namespace hisdesk {

class HostLibrary {
  public:
    HostLibrary(const std::string& dir, const char* file) {
        path_ = (dir.empty() ? default_folder(file) : dir + "/") + file;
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
    // The host folder, where a hospital system keeps the libraries beside its
    // program; when they are not there, the folder of the companions this
    // host was linked with: an installed hisdesk sits in bin/ and the
    // libraries in lib/.
    static std::string default_folder(const char* file) {
        const std::string host = platform::host_folder();
        if (::access((host + file).c_str(), F_OK) == 0) return host;
        void* platform_library = dlopen("libpax_platform.so", RTLD_LAZY | RTLD_NOLOAD);
        if (platform_library == nullptr) return host;
        char origin[PATH_MAX] = {};
        const bool found = dlinfo(platform_library, RTLD_DI_ORIGIN, origin) == 0;
        dlclose(platform_library);
        const std::string installed = std::string(origin) + "/";
        return found && ::access((installed + file).c_str(), F_OK) == 0 ? installed : host;
    }

    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace hisdesk
