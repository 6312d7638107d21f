#include "platform/file_system.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

bool make_folder(const std::string& path) {
    const std::wstring w = win32::widen(path);
    if (CreateDirectoryW(w.c_str(), nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(w.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* open_file(const std::string& path, const char* mode) {
    return _wfopen(win32::widen(path).c_str(), win32::widen(mode).c_str());
}

bool is_regular_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win32::widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform
