/*
 * Windows forms of the path helpers: each UTF-8 path is widened and handed to the wide API.
 * AppendFile stores the HANDLE from CreateFileW in handle_, opened with append-only access so that
 * every WriteFile lands at the end of the file.
 */
#include "platform/file_system.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

bool make_folder(const std::string& path) {
    const std::wstring w = win32::widen(path);
    // When CreateDirectoryW fails for any reason, the folder still counts if the path now carries
    // the directory attribute.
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

bool AppendFile::open(const std::string& path) {
    close();
    // Sharing everything: another desk's program, an editor or the
    // operator's clean-up may open, rename or delete the day's file.
    const HANDLE h = CreateFileW(win32::widen(path).c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read straight after CreateFileW, before another call can change it; it is consulted only
    // when the handle is invalid.
    const DWORD error = GetLastError();
    folder_missing_ = h == INVALID_HANDLE_VALUE && error == ERROR_PATH_NOT_FOUND;
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

bool AppendFile::append(std::string_view bytes) {
    if (!is_open()) return false;
    const HANDLE h = reinterpret_cast<HANDLE>(handle_);
    while (!bytes.empty()) {
        // WriteFile takes a DWORD length, so longer views go out in pieces of at most 0x40000000
        // bytes, each one starting where the last write stopped.
        const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

void AppendFile::close() {
    if (!is_open()) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kClosed;
}

}  // namespace platform
