// Settings files of the hosts (Login.ini, FZ_PreAmtClient.ini), read with the
// lookup rules of the Windows profile functions that the hosts' own tools use.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section` of the INI file at `path`:
// - sections and keys match regardless of letter case; the first matching
//   key wins;
// - the value is trimmed, and one pair of enclosing quotes (" or ') is
//   removed;
// - ';' and ':' inside a value are kept (only whole lines starting with ';'
//   or '#' are comments);
// - the file is GBK (UTF-8 when it starts with a byte-order mark); the
//   value is returned in UTF-8;
// - a missing file, section or key gives default_value; a present key with
//   an empty value gives the empty text.
// A line is read up to about 200 bytes; the rest of a longer line is ignored.
std::string ini_read(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view default_value);

}  // namespace platform
