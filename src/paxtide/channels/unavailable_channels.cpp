#include "paxtide/channels/unavailable_channels.h"

#include "paxtide/channels/channel_steps.h"

namespace paxtide::channels {
namespace {

bool refuse_payment(std::string_view operation, text::Counted& PReCode, text::Counted& PERRMSG,
                    std::string& PMsgMx0) {
    PReCode.clear();
    PMsgMx0.clear();
    PERRMSG = not_available(operation);
    log_line(PERRMSG.str());
    return false;
}

int refuse_service(std::string_view operation, text::Counted& ADDLSH0, text::Counted& AReCode,
                   text::Counted& AErrmsg) {
    ADDLSH0.clear();
    AReCode.clear();
    AErrmsg = not_available(operation);
    log_line(AErrmsg.str());
    return -1;
}

}  // namespace

std::string not_available(std::string_view operation) {
    return "支付渠道功能[" + std::string(operation) + "]在本版本中不可用,请核对支付渠道配置！";
}

#define PAX_PENDING_PAYMENT(name)                                                              \
    bool name(db::Query&, db::Query&, db::Query&, std::string_view, text::Counted& PReCode,   \
              text::Counted& PERRMSG, std::string& PMsgMx0) {                                  \
        return refuse_payment(#name, PReCode, PERRMSG, PMsgMx0);                               \
    }
PAX_PENDING_PAYMENT(Exe_YN_PAY)
PAX_PENDING_PAYMENT(Exe_LKWL_PAY)
PAX_PENDING_PAYMENT(Exe_ZHLDZF_PAY)
PAX_PENDING_PAYMENT(Exe_YL_PAY)
PAX_PENDING_PAYMENT(Exe_RBPAY_PAY)
#undef PAX_PENDING_PAYMENT

#define PAX_PENDING_WRISTBAND(name)                                                            \
    bool name(db::Query&, db::Query&, db::Query&, double, std::string_view,                    \
              text::Counted& respCode, text::Counted& RespMessag, std::string& PMsgMx0) {      \
        return refuse_payment(#name, respCode, RespMessag, PMsgMx0);                           \
    }
PAX_PENDING_WRISTBAND(Exe_JKZL_WDFCTK)
PAX_PENDING_WRISTBAND(Exe_YHKJ_WDFCTK)
PAX_PENDING_WRISTBAND(Exe_QROVM_WDFCTK)
#undef PAX_PENDING_WRISTBAND

#define PAX_PENDING_SERVICE(name)                                                              \
    int name(db::Query&, db::Query&, text::Counted& ADDLSH0, text::Counted& AReCode,          \
             text::Counted& AErrmsg) {                                                         \
        return refuse_service(#name, ADDLSH0, AReCode, AErrmsg);                               \
    }
PAX_PENDING_SERVICE(Exe_hop_mmpay_msg_push)
PAX_PENDING_SERVICE(Exe_hop_mmpay_push_drug)
PAX_PENDING_SERVICE(Exe_YDYBJS_Esccard)
#undef PAX_PENDING_SERVICE

bool Exe_LKWL_PAY_JYCX(db::Query&, const OrderQuery&, text::Counted& AReCode,
                       text::Counted& AERRMSG) {
    AReCode.clear();
    AERRMSG = not_available("Exe_LKWL_PAY_JYCX");
    log_line(AERRMSG.str());
    return false;
}

bool Exe_RB_PAY_JYCX(db::Query&, const OrderQuery&, text::Counted& AReCode,
                     text::Counted& AERRMSG) {
    AReCode.clear();
    AERRMSG = not_available("Exe_RB_PAY_JYCX");
    log_line(AERRMSG.str());
    return false;
}

}  // namespace paxtide::channels
