// Channel operations the dispatcher routes to but this build does not carry
// yet (the LKWL and ZHLD platforms). Each keeps the signature its
// channel will have
// and answers with that channel's failure and a message that says the channel
// is not available, so a misconfigured hospital sees why nothing was paid.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/order_query.h"

namespace paxtide::channels {

// The operator's message for a channel operation that is not in this build.
std::string not_available(std::string_view operation);

// Payment or refund of order ADDLSH0 (false, PERRMSG says why).
bool Exe_LKWL_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                  std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                  std::string& PMsgMx0);
bool Exe_ZHLDZF_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                    std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                    std::string& PMsgMx0);

// The stand-alone LKWL order query: always false; the outcome is in AReCode.
bool Exe_LKWL_PAY_JYCX(db::Query& AQuery, const OrderQuery& query, text::Counted& AReCode,
                       text::Counted& AERRMSG);

}  // namespace paxtide::channels
