#include "platform/library.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

std::unique_ptr<Library> Library::load(const std::string& path, std::string& error) {
    // A vendor library's own companions are found in its folder, as the
    // vendors install them, rather than in the host program's.
    const std::wstring wide = win32::widen(path);
    const bool absolute = path.find_first_of("/\\") != std::string::npos;
    HMODULE handle = LoadLibraryExW(wide.c_str(), nullptr,
                                    absolute ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    if (handle == nullptr) {
        error = "cannot load " + path + ": " + win32::error_text(GetLastError());
        return nullptr;
    }
    error.clear();
    return std::unique_ptr<Library>(new Library(handle, path));
}

Library::~Library() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Library::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

// On Windows the outside libraries keep their own names.
std::string library_file_name(std::string_view windows_name) {
    return std::string(windows_name);
}

}  // namespace platform
