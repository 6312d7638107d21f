// Masking secrets in texts that are kept (log lines, requests stored in the
// payment log): the log folders and the hospital's tables are readable by far
// more people than the dictionary that holds the secrets. Only the message
// sent to the peer carries them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace text {

inline constexpr std::string_view kSecretMask = "******";

// Every occurrence of every secret value (empty ones ignored) replaced by
// the mask; the longest first, so that a secret containing another is masked
// whole.
std::string mask_values(std::string_view text, std::vector<std::string_view> secrets);

// The string values of the JSON members with these names ("name":"value",
// wherever they are nested) replaced by the mask.
std::string mask_json_members(std::string_view text, std::initializer_list<std::string_view> names);

}  // namespace text
