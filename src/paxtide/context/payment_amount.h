// Whether an amount can be moved at all: a payment or refund the host asks
// for with an amount no cashier could mean (not a number, infinite, zero, a
// negative payment, beyond the hospital's maximum, fractions of a cent) is
// refused before anything is registered or sent.
#pragma once

#include <string>
#include <string_view>

namespace paxtide {

// The largest amount of one call when the dictionary sets none: one million
// yuan.
inline constexpr double kDefaultMaximumAmount = 1000000;

// Why AJFJE00 (yuan) cannot be the amount of a payment (AJFBZ00 "0") or a
// refund (any other direction; hosts give refunds with either sign); empty
// when it can. An amount counts with the cents that remain once the noise of
// its binary form is rounded away: 12.3 passes, 12.345 does not.
std::string amount_refusal(double AJFJE00, std::string_view AJFBZ00, double AMaximum);

// The largest amount of one call: the key ZDJFJE of the payment dictionary
// (TJyxx.ZDJFJE), or kDefaultMaximumAmount when it is empty or not a
// positive number.
double amount_maximum();

}  // namespace paxtide
