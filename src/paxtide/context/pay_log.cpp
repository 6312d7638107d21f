#include "paxtide/context/pay_log.h"

#include "common/day_log.h"
#include "common/secret_mask.h"
#include "paxtide/context/system_parameters.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {

std::string mask_secrets(std::string_view text) {
    // The names the dictionaries' keys and the merchant keys travel under in
    // the messages and lines of this library.
    return text::mask_secret_fields(text, {"appsecret", "appsecret_MZ", "appsecret_ZY", "MZYYMM",
                                           "ZYYYMM", "reqKey", "resKey", "deptKey", "desKey"});
}

void WriteNonTaxLog(std::string_view strlog, std::string_view StrTitle,
                    std::string_view ARZBZ00) {
    if (TJyxx.Log_Open != "Y") return;
    common::append_day_log(StrTitle.empty() ? kDefaultLogTitle : StrTitle, "Pay",
                           mask_secrets(strlog), ARZBZ00 != "N");
}

void log_failure(std::string_view strlog, std::string_view StrTitle) {
    common::append_day_log(StrTitle.empty() ? kDefaultLogTitle : StrTitle, "Pay",
                           mask_secrets(strlog), true);
}

}  // namespace paxtide
