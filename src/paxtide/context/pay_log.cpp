#include "paxtide/context/pay_log.h"

#include "common/day_log.h"
#include "common/secret_mask.h"
#include "paxtide/context/system_parameters.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {

std::string mask_secrets(std::string_view text) {
    const std::string members =
        text::mask_json_members(text, {"appsecret", "reqKey", "resKey", "deptKey", "desKey"});
    return text::mask_values(members, {TJyxx.appsecret, TJyxx.appsecret_MZ, TJyxx.appsecret_ZY,
                                       TJyxx.MZYYMM, TJyxx.ZYYYMM, TJyxx.deptKey, TJyxx.desKey});
}

void WriteNonTaxLog(std::string_view strlog, std::string_view StrTitle,
                    std::string_view ARZBZ00) {
    if (TJyxx.Log_Open != "Y") return;
    common::append_day_log(StrTitle.empty() ? kDefaultLogTitle : StrTitle, "Pay",
                           mask_secrets(strlog), ARZBZ00 != "N");
}

}  // namespace paxtide
