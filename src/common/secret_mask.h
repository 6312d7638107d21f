// Masking secrets in texts that are kept or shown (log lines, requests stored
// in the payment log, the request a simulation form displays): the log
// folders and the hospital's tables are readable by far more people than the
// dictionary that holds the secrets. Only the message sent to the peer
// carries them.
//
// Secrets are found by the names that hold them, never by searching for
// their values: a value may appear escaped (JSON, XML) where a search for
// the raw value misses it, and a short value would mask every text it
// happens to occur in.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace text {

inline constexpr std::string_view kSecretMask = "******";

// The value held under each of these names (compared ignoring ASCII case)
// replaced by the mask, in every form a message or log line writes a named
// value:
//   JSON members     "name":"value", "name":12, and the same inside a JSON
//                    string (\"name\":\"value\") or an XML text
//                    (&quot;name&quot;:&quot;value&quot;);
//   XML elements     <name>value</name>, <name attr="x">value</name>;
//   XML attributes   name="value", name='value';
//   form fields      name=value (up to &, a blank or a separator).
// A name inside a longer word (xname, name_2) is another name.
std::string mask_secret_fields(std::string_view text,
                               std::initializer_list<std::string_view> names);

// The members of a JSON text with these names masked: mask_secret_fields.
std::string mask_json_members(std::string_view text, std::initializer_list<std::string_view> names);

// Every occurrence of every secret value (empty ones ignored) replaced by
// the mask, the longest first. Only for secrets that have no name in the
// text (a key of an outside library's own format); prefer
// mask_secret_fields.
std::string mask_values(std::string_view text, std::vector<std::string_view> secrets);

}  // namespace text
