// UTF-8 to UTF-16 and back for the Windows API (its "W" functions), inside
// the Windows implementations of the port only.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// Malformed UTF-8 becomes U+FFFD, unpaired UTF-16 surrogates likewise.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's text for a Windows error code (GetLastError), in UTF-8,
// without the trailing line break; "error N" when it has none.
std::string error_text(unsigned long code);

}  // namespace platform::win32
