// Percent-encoding of a value for a URL query or a form: letters, digits and
// "-._~" stay, a space travels as "+", every other byte as %XX (upper-case
// hex). Peers differ on a few punctuation characters, which the caller names.
#pragma once

#include <string>
#include <string_view>

namespace text {

// `also_kept`: further characters left as they are (a script's
// encodeURIComponent leaves "!'()*").
std::string percent_encoded(std::string_view value, std::string_view also_kept = {});

}  // namespace text
