/*
 * Routes payment-library log lines into the shared day log under the "Pay" tag, but only while
 * logging is switched on.
 */
#include "paxtide/entry/pay_log.h"

#include "common/day_log.h"
#include "paxtide/entry/system_parameters.h"
#include "paxtide/entry/transaction_context.h"

namespace paxtide {

void WriteNonTaxLog(std::string_view strlog, std::string_view StrTitle,
                    std::string_view ARZBZ00) {
    // The match is exact, so "y", "Yes" or an empty switch all skip the line.
    if (TJyxx.Log_Open != "Y") return;
    common::append_day_log(StrTitle.empty() ? kDefaultLogTitle : StrTitle, "Pay", strlog,
                           ARZBZ00 != "N");
}

}  // namespace paxtide
