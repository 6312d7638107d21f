/*
 * Windows form of the host-folder helpers: the executable path and the override variable are read
 * as wide text and narrowed to UTF-8, and the paths built here use backslashes.
 */
#include "platform/host_folder.h"

#include <windows.h>

#include <cstdlib>

#include "platform/wide_text.h"

namespace platform {
namespace {

// Full path of the running program, or empty.
std::wstring executable_path() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // GetModuleFileNameW returns the buffer size when it cut the path, so only a smaller count
        // is the full path; otherwise the buffer doubles from MAX_PATH and the call is repeated.
        if (n < buf.size()) return buf.substr(0, n);
        buf.resize(buf.size() * 2);  // cut at the buffer's end: try a larger one
    }
}

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

}  // namespace

std::string host_folder() {
    if (const wchar_t* dir = _wgetenv(L"PAXTIDE_HOST_DIR"); dir != nullptr && *dir != L'\0') {
        std::wstring folder(dir);
        if (!is_separator(folder.back())) folder.push_back(L'\\');
        return win32::narrow(folder);
    }
    const std::wstring exe = executable_path();
    const std::size_t slash = exe.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return win32::narrow(exe.substr(0, slash + 1));
}

std::string host_path(std::string_view relative) {
    std::string path = host_folder();
    for (const char c : relative) path.push_back(c == '/' ? '\\' : c);
    return path;
}

std::string host_title() {
    const std::wstring exe = executable_path();
    std::wstring name = exe.substr(exe.find_last_of(L"\\/") + 1);  // npos + 1 == 0
    const std::size_t dot = name.rfind(L'.');
    // A dot at position 0 leaves the name whole, so ".cfg" stays ".cfg", while "Host.exe" gives
    // "Host".
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return win32::narrow(name);
}

}  // namespace platform
