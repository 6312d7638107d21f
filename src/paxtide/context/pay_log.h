// The payment library's text log: day files under the host program's folder,
// written only while the dictionary switch Log_Open is exactly "Y", with its
// secrets masked.
#pragma once

#include <string>
#include <string_view>

namespace paxtide {

// Writes strlog as one line under the title folder StrTitle (the default
// title when empty); ARZBZ00 = "N" writes the text alone, anything else with
// the timestamp in front. Never fails.
void WriteNonTaxLog(std::string_view strlog, std::string_view StrTitle,
                    std::string_view ARZBZ00 = "Y");

// A failure the host must be able to trace: written like WriteNonTaxLog,
// timestamped, whatever Log_Open says.
void log_failure(std::string_view strlog, std::string_view StrTitle);

// The payment library's secrets (application secrets and keys of the
// dictionaries, the merchant keys of a message) masked out of a text that is
// logged or stored; only what is sent to a peer carries them.
std::string mask_secrets(std::string_view text);

}  // namespace paxtide
