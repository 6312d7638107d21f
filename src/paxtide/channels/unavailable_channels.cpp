#include "paxtide/channels/unavailable_channels.h"

#include "paxtide/channels/channel_steps.h"

namespace paxtide::channels {
namespace {

bool refuse_payment(std::string_view operation, text::Counted& PReCode, text::Counted& PERRMSG,
                    std::string& PMsgMx0) {
    // The outputs are cleared so the caller never reads a code or reply left over from an earlier
    // order.
    PReCode.clear();
    PMsgMx0.clear();
    PERRMSG = not_available(operation);
    log_line(PERRMSG.str());
    return false;
}

}  // namespace

std::string not_available(std::string_view operation) {
    return "支付渠道功能[" + std::string(operation) + "]在本版本中不可用,请核对支付渠道配置！";
}

// Defines a function with the payment signature; the queries and order number are left unnamed.
// #name turns the function's own name into the message, for example "Exe_LKWL_PAY".
#define PAX_PENDING_PAYMENT(name)                                                           \
    bool name(db::Query&, db::Query&, db::Query&, std::string_view, text::Counted& PReCode, \
              text::Counted& PERRMSG, std::string& PMsgMx0) {                               \
        return refuse_payment(#name, PReCode, PERRMSG, PMsgMx0);                            \
    }
PAX_PENDING_PAYMENT(Exe_LKWL_PAY)
PAX_PENDING_PAYMENT(Exe_ZHLDZF_PAY)
#undef PAX_PENDING_PAYMENT

bool Exe_LKWL_PAY_JYCX(db::Query&, const OrderQuery&, text::Counted& AReCode,
                       text::Counted& AERRMSG) {
    // Same handling as refuse_payment, but for the order-query signature.
    AReCode.clear();
    AERRMSG = not_available("Exe_LKWL_PAY_JYCX");
    log_line(AERRMSG.str());
    return false;
}

}  // namespace paxtide::channels
