#include "paxtide/context/payment_amount.h"

#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {
namespace {

std::string shown(double amount) {
    if (std::isnan(amount)) return "NaN";
    if (std::isinf(amount)) return amount > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", amount);
    return buffer;
}

// Cents beyond the second decimal, once the binary noise of an amount (0.1 +
// 0.2 is 0.30000000000000004) is rounded away. Amounts up to the maximum
// carry that noise far below a millionth of a cent.
bool fractions_of_a_cent(double amount) {
    const double cents = amount * 100;
    return std::fabs(cents - std::round(cents)) > 1e-6;
}

}  // namespace

std::string amount_refusal(double AJFJE00, std::string_view AJFBZ00, double AMaximum) {
    const std::string text = "缴费金额[" + shown(AJFJE00) + "]";
    if (!std::isfinite(AJFJE00)) return text + "不是有效的金额";
    if (AJFJE00 == 0) return text + "不能为0";
    if (AJFBZ00 == "0" && AJFJE00 < 0) return text + "为负数,交款金额必须大于0";
    if (std::fabs(AJFJE00) > AMaximum) {
        return text + "超过单笔允许的最大金额[" + shown(AMaximum) + "]";
    }
    if (fractions_of_a_cent(AJFJE00)) return text + "超过两位小数";
    return {};
}

double amount_maximum() {
    const double maximum = text::strToFloat_bd(text::Trim(TJyxx.ZDJFJE));
    return std::isfinite(maximum) && maximum > 0 ? maximum : kDefaultMaximumAmount;
}

}  // namespace paxtide
