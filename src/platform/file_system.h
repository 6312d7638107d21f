// Files and folders named by UTF-8 paths. On Windows the C library takes
// narrow paths in the ANSI code page, so the day logs' Chinese folder names
// go through the wide API there; these functions are the one place that knows.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Makes the folder (its parent must exist). True when it exists afterwards.
bool make_folder(const std::string& path);

// std::fopen with a UTF-8 path; nullptr when it cannot be opened.
std::FILE* open_file(const std::string& path, const char* mode);

// True when the path names an existing regular file (not a folder).
bool is_regular_file(const std::string& path);

}  // namespace platform
