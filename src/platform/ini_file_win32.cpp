#include "platform/ini_file.h"

#include <windows.h>

#include <vector>

#include "common/gbk.h"
#include "platform/file_system.h"
#include "platform/wide_text.h"

namespace platform {
namespace {

// A default no INI value can hold: it tells a missing key from an empty one.
constexpr wchar_t kAbsent[] = L"\x01\x02paxtide-absent\x02\x01";

// The profile functions read a file without a byte-order mark in the ANSI
// code page, which is not GBK on every machine; the file's bytes are checked
// the same way everywhere: GBK, or UTF-8 after a byte-order mark.
bool starts_with_utf8_bom(const std::string& path) {
    std::FILE* f = open_file(path, "rb");
    if (f == nullptr) return false;
    unsigned char head[3] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
}

}  // namespace

std::string ini_read(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view default_value) {
    if (!is_regular_file(path)) return std::string(default_value);
    const std::wstring file = win32::widen(path);
    const std::wstring wsection = win32::widen(section);
    const std::wstring wkey = win32::widen(key);
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD n =
            GetPrivateProfileStringW(wsection.c_str(), wkey.c_str(), kAbsent, buffer.data(),
                                     static_cast<DWORD>(buffer.size()), file.c_str());
        if (n + 1 < buffer.size() || buffer.size() >= 65536) {
            const std::wstring value(buffer.data(), n);
            if (value == kAbsent) return std::string(default_value);
            std::string utf8 = win32::narrow(value);
            // Read in the ANSI code page: a GBK file on a machine whose code
            // page is another is decoded again from its bytes.
            if (GetACP() != 936 && !starts_with_utf8_bom(path)) {
                std::string bytes;
                const int m = WideCharToMultiByte(CP_ACP, 0, value.data(),
                                                  static_cast<int>(value.size()), nullptr, 0,
                                                  nullptr, nullptr);
                bytes.resize(static_cast<std::size_t>(m > 0 ? m : 0));
                if (m > 0) {
                    WideCharToMultiByte(CP_ACP, 0, value.data(), static_cast<int>(value.size()),
                                        bytes.data(), m, nullptr, nullptr);
                }
                utf8 = text::gbk_to_utf8(bytes);
            }
            return utf8;
        }
        buffer.resize(buffer.size() * 4);  // the value filled the buffer: it may be cut
    }
}

}  // namespace platform
