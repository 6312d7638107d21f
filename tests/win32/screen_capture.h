// A window of the screen as a 24-bit BMP file: the artifact that shows what
// a native dialog looked like under the test run.
#pragma once

#include <windows.h>

#include <string>

namespace win32_host {

// Copies what the screen shows of `window` into `path`; false when the
// window has no area or the file cannot be written.
bool capture_window(HWND window, const std::string& path);

}  // namespace win32_host
