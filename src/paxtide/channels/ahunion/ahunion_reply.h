// The fixed-width reply of the AHUNION bank terminal: no separators, every
// field at its place, widths counted in the terminal's GBK bytes. Pure text
// work, so that any reply the terminal writes can be read without a database
// or the terminal library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paxtide::channels::ahunion {

// The terminal's status: characters 1-2.
std::string status_of(std::string_view reply);
// The terminal's text: characters 45-84, trimmed.
std::string message_of(std::string_view reply);

// The returned fields laid one after the other from character 1 on, each as
// wide as given, trimmed; a short reply leaves the later ones empty.
std::vector<std::string> fields(std::string_view reply, const std::vector<int>& widths);

}  // namespace paxtide::channels::ahunion
