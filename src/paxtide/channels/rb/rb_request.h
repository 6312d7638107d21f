// The request documents of the RB platform and their signatures. A payment
// or refund sends the order's field rows as the elements of a document; the
// queries and the cancellation send a short document built here. Every
// document carries a signature: the upper-case MD5 of the signed pairs
// written as "name=value&" (values as UTF-8), sorted by name for the rows,
// followed by "key=" and the hospital's signing key.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels::rb {

using Pair = std::pair<std::string, std::string>;

// The text that is signed: each pair as name=value&, then key=signing key.
// It holds the key: it is never logged or kept.
std::string signing_text(const std::vector<Pair>& pairs, std::string_view signing_key);

// The signed pairs of an order: its sent rows (FSLX00 "0" or "2") with a
// value, but for the row "sign", ordered by field key (not by MXID00).
std::vector<Pair> signed_rows(const std::vector<FieldRow>& order);

// The signature of the signing text: 32 upper-case hexadecimal digits.
std::string signature(std::string_view signing_text);

// The payment or refund document: the XML declaration, <request>, the
// element snippets (XML000) of the sent rows in MXID00 order, </request>;
// every line ends in CR LF.
std::string order_document(const std::vector<FieldRow>& order);

// A query or cancellation document: <request>, one element per pair (the
// values escaped as XML text), </request>, on lines of their own. The
// signature of the pairs is the last element, sign; an empty one is sent as
// "Sign".
std::string signed_document(const std::vector<Pair>& pairs, std::string_view signing_key);

}  // namespace paxtide::channels::rb
