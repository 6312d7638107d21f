// The token of a patient's electronic insurance voucher, from the readings
// cached in BM_JKFHZ0 (one row per reading: the order it belongs to, the
// cached answer HCXX00 as JSON or XML, and the token ECTOKEN the hospital
// system stored).
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace medtide::adapters::ectoken {

// The kind of lookup the VM settlement makes for a voucher settlement: the
// identity token of the cached voucher answer comes first.
inline constexpr std::string_view kVoucherSettlementKind = "VMYBPZJS";

// The token of order AKey. With kind "VMYBPZJS" the newest reading of the
// order is taken, and the "identity_token" of the "data" object of its
// cached JSON answer wins over the stored ECTOKEN; with any other kind the
// stored ECTOKEN of the order. Trimmed; empty when there is none and on any
// database error.
std::string Get_ECTOKEN(db::Query& AQuery, std::string_view AKey, std::string_view AKind);

// The "identity_token" member of the "data" object of a cached voucher
// answer ("data" may also be a JSON text holding that object); empty when
// the answer is not such JSON or has no token.
std::string identity_token_of(std::string_view cached_answer);

}  // namespace medtide::adapters::ectoken
