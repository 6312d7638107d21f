/*
 * Finds the host program's folder on Linux from the override variable or /proc/self/exe, and
 * builds paths and the program title from it. Paths use '/', and each call reads the environment
 * and the link afresh.
 */
#include "platform/host_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// Full path of the running executable, or empty.
std::string executable_path() {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink adds no terminator and cuts the path without saying so, so only a length below
        // the buffer size proves the path is whole; 4096 bytes returned means a retry with 8192.
        if (static_cast<std::size_t>(n) < buf.size()) {
            return std::string(buf.data(), static_cast<std::size_t>(n));
        }
        buf.resize(buf.size() * 2);  // the path filled the buffer: it may be cut
    }
}

}  // namespace

std::string host_folder() {
    if (const char* dir = std::getenv(kHostDirVariable); dir != nullptr && *dir != '\0') {
        std::string folder(dir);
        if (folder.back() != '/') folder.push_back('/');
        return folder;
    }
    const std::string exe = executable_path();
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash + 1);
}

std::string host_path(std::string_view relative) {
    std::string path = host_folder();
    for (const char c : relative) path.push_back(c == '\\' ? '/' : c);
    return path;
}

std::string host_title() {
    const std::string exe = executable_path();
    std::string name = exe.substr(exe.rfind('/') + 1);  // npos + 1 == 0
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace platform
