// Channel operations the dispatcher routes to but this build does not carry
// yet (the VM, LKWL, ZHLD, YL and RB platforms, the wristband vendors and the
// mobile-insurance services). Each keeps the signature its channel will have
// and answers with that channel's failure and a message that says the channel
// is not available, so a misconfigured hospital sees why nothing was paid.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide::channels {

// The operator's message for a channel operation that is not in this build.
std::string not_available(std::string_view operation);

// Payment or refund of order ADDLSH0 (false, PERRMSG says why).
bool Exe_YN_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                std::string& PMsgMx0);
bool Exe_LKWL_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                  std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                  std::string& PMsgMx0);
bool Exe_ZHLDZF_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                    std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                    std::string& PMsgMx0);
bool Exe_YL_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                std::string& PMsgMx0);
bool Exe_RBPAY_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                   std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                   std::string& PMsgMx0);

// Stand-alone order queries: always false; the outcome is in AReCode.
struct OrderQuery {
    std::string_view ADDLSH0, APTLSH0, AQDLSH0, AInData, AUrlStr, AAppID, APayType, ASFXSJG;
};
bool Exe_LKWL_PAY_JYCX(db::Query& AQuery, const OrderQuery& query, text::Counted& AReCode,
                       text::Counted& AERRMSG);
bool Exe_RB_PAY_JYCX(db::Query& AQuery, const OrderQuery& query, text::Counted& AReCode,
                     text::Counted& AERRMSG);

// Mobile-insurance pushes (0 pushed, -1 failed) and the e-card (1
// authorised, -1 failed).
int Exe_hop_mmpay_msg_push(db::Query& AQuery00, db::Query& AQuery01, text::Counted& ADDLSH0,
                           text::Counted& AReCode, text::Counted& AErrmsg);
int Exe_hop_mmpay_push_drug(db::Query& AQuery00, db::Query& AQuery01, text::Counted& ADDLSH0,
                            text::Counted& AReCode, text::Counted& AErrmsg);
int Exe_YDYBJS_Esccard(db::Query& AQuery00, db::Query& AQuery01, text::Counted& ADDLSH0,
                       text::Counted& AReCode, text::Counted& AErrmsg);

// Wristband bedside-card vendors: true when the vendor's success code came
// back.
bool Exe_JKZL_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                     double AZYID00, std::string_view ADDLSH0, text::Counted& respCode,
                     text::Counted& RespMessag, std::string& PMsgMx0);
bool Exe_YHKJ_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                     double AZYID00, std::string_view ADDLSH0, text::Counted& respCode,
                     text::Counted& RespMessag, std::string& PMsgMx0);
bool Exe_QROVM_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                      double AZYID00, std::string_view ADDLSH0, text::Counted& respCode,
                      text::Counted& RespMessag, std::string& PMsgMx0);

}  // namespace paxtide::channels
