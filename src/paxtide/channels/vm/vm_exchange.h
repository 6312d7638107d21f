// What the VM channel's payment, final order query and stand-alone query
// share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels::vm {

inline constexpr std::string_view kTag = ".Vomar支付平台";
inline constexpr std::string_view kChannel = "VMPAY";
inline constexpr std::string_view kPlatform = "Vomar支付平台";

// After a payment reply that left the outcome open: the polling form, then
// the final query of the order. True when the status shows the money moved
// (PReCode "success"); otherwise PReCode, PERRMSG and PMsgMx0 keep the
// payment reply's unless the query failed outright. `open` comes back true
// when the platform gave no definite answer (still waiting, no answer, an
// unreadable reply): the order is neither paid nor failed.
bool query_order(db::Query& log, db::Query& general, const std::string& serial,
                 text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0,
                 bool& open);

// The reply's members into the order's returned rows (JKFHZ0, non-empty
// values only), each logged.
void write_back(const std::vector<FieldRow>& order, db::Query& fields, std::string_view serial,
                std::string_view reply);

// A status that says the order did not and will not move money: failed or
// withdrawn.
bool definitely_not_done(std::string_view status);

}  // namespace paxtide::channels::vm
