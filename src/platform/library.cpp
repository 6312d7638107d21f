/*
 * Loads outside libraries with the POSIX dynamic loader. load opens the file and wraps the handle
 * in a Library, whose destructor closes it, so any address from symbol is usable only while that
 * Library lives. library_file_name maps a Windows library name onto the Linux file name.
 */
#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

std::unique_ptr<Library> Library::load(const std::string& path, std::string& error) {
    dlerror();  // clear any earlier message
    // RTLD_LOCAL: two vendor libraries exporting the same names must not see
    // each other's symbols.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    error.clear();
    return std::unique_ptr<Library>(new Library(handle, path));
}

Library::~Library() {
    dlclose(handle_);
}

void* Library::symbol(const char* name) const {
    return dlsym(handle_, name);
}

std::string library_file_name(std::string_view windows_name) {
    constexpr std::string_view kDll = ".dll";
    // A name shorter than ".dll" cannot end with it, so "X.dl" comes back unchanged.
    if (windows_name.size() < kDll.size()) return std::string(windows_name);
    const std::string_view ext = windows_name.substr(windows_name.size() - kDll.size());
    for (std::size_t i = 0; i < kDll.size(); ++i) {
        const char c = ext[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kDll[i]) {
            return std::string(windows_name);
        }
    }
    // Either separator ends the folder part, and the extension matched in any case:
    // "dir\Vendor.DLL" keeps "dir\", adds "lib" and "Vendor", then ".so", giving
    // "dir\libVendor.so".
    const std::size_t slash = windows_name.find_last_of("/\\");
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    std::string out(windows_name.substr(0, base));
    out.append("lib");
    out.append(windows_name.substr(base, windows_name.size() - kDll.size() - base));
    out.append(".so");
    return out;
}

}  // namespace platform
