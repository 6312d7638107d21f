// The payment library's text log: day files under the host program's folder,
// written only while the dictionary switch Log_Open is exactly "Y".
#pragma once

#include <string_view>

namespace paxtide {

// Writes strlog as one line under the title folder StrTitle (the default
// title when empty); ARZBZ00 = "N" writes the text alone, anything else with
// the timestamp in front. Never fails.
void WriteNonTaxLog(std::string_view strlog, std::string_view StrTitle,
                    std::string_view ARZBZ00 = "Y");

}  // namespace paxtide
