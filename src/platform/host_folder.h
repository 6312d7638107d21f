// Where the host program lives. Logs and settings files sit beside the
// executable that loaded the libraries, not beside the libraries themselves.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The environment variable a launcher or a test sets to place the host
// folder somewhere else than the executable's folder.
inline constexpr const char* kHostDirVariable = "PAXTIDE_HOST_DIR";

// The host program's folder, ending with '/': PAXTIDE_HOST_DIR when it is set
// and not empty (read on every call), otherwise the folder of the running
// executable. Empty when neither can be found.
std::string host_folder();

// host_folder() followed by a relative path; backslashes in the relative path
// (the hosts' own separator) are taken as folder separators.
std::string host_path(std::string_view relative);

// The host application's title: its program file name without extension.
std::string host_title();

}  // namespace platform
