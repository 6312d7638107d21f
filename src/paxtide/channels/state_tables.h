// What the payment platforms' codes mean: for each function channel a table
// (code, kind) -> name or flag. The polling form judges its queries with
// these, and the channels write the names into the payment log.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels {

// JKZLDMF: kinds "0" connectivity, "1" pay/refund reply, "2" query, "3"
// cancel, "4" channel state, "5" payment result, "6" refund state, "8" query
// needed ("Y"/"N"); "1"/"0" unless stated. The code is trimmed and
// upper-cased. Kinds "1" and "8" read the direction, side and hospital id from
// the transaction context.
std::string Get_JKZLDMF_PayZT(std::string_view code, std::string_view kind);
// JKZLDMF names, kinds "0" to "6".
std::string Get_JKZLDMF_PayMC(std::string_view code, std::string_view kind);

// YL: "0" name of the result code, "1" name of the trade state, "2" result
// code as flag, "6" trade state as flag.
std::string Get_YL_Pay_JKZTMC(std::string_view code, std::string_view kind);

// VM: "0" name of the result code, "1" name of the order status, "6" order
// status as flag.
std::string Get_VMPay_JKZTMC(std::string_view code, std::string_view kind);

// RB: "0" name of the code, "1" empty, "2" the code as state ("1", "-1",
// "0"), "6" "成功" as flag.
std::string Get_RB_Pay_JKZTMC(std::string_view code, std::string_view kind);

}  // namespace paxtide::channels
