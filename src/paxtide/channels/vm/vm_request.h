// The VM platform's requests: an address whose query string carries the
// order's sent fields, some of them digested, enciphered or URL-encoded as
// the order's rows say (SFJM00), with the platform's field key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels::vm {

// The MD5 digest of the text's bytes (UTF-8, as the platform receives its
// texts) as 32 upper-case hexadecimal digits.
std::string MD5_JM(std::string_view text);

// The platform's field key: TJyxx.VMPAY_KEY, or the installed one when the
// dictionary gives an empty one.
std::string field_key();

// A value in the form encoding: letters, digits and "-._~" kept, a space as
// "+", every other byte of its UTF-8 as "%" and two upper-case hexadecimal
// digits.
std::string form_encoded(std::string_view value);

// One sent field as it goes into the query string: the value after its
// treatment, and the pair "key=value" with key and value percent-encoded
// (a value the treatment "Y" encoded already stays as it is).
struct SentField {
    std::string key, value, pair;
};

// The value of sent row `row` of order `serial` for amount `amount`: the row
// "password" is the digest of key + serial + |amount| as "0.00"; treatment
// "M" the digest of key + value, "D" the value enciphered with the key
// (DES-ECB, hexadecimal; an authCode right-padded with "0" to 24 characters
// first), "Y" the value form-encoded.
SentField sent_field(const FieldRow& row, std::string_view serial, double amount,
                     std::string_view key);

// The query string of the order's sent rows (FSLX00 "0" or "2", in the order
// given): the pairs joined by "&".
std::string query_string(const std::vector<FieldRow>& rows, std::string_view serial, double amount,
                         std::string_view key);

// The platform's addresses under `server` (TJyxx.serveraddr): payment or
// refund, and the order query of either, each ending in "?".
std::string payment_address(std::string_view server, bool refund);
std::string query_address(std::string_view server, bool refund);

}  // namespace paxtide::channels::vm
