// Holding a refund amount while the refund travels back through a payment
// channel, so the same money cannot be paid out twice, and releasing it when
// the channel gives a definite answer.
//
// Outpatient refunds by scan code (methods 24, 25) or by the detail codes K,
// L, M, B hold the amount on the patient's account (SF_BRZHXX.TYJE00) and on
// the order's log row; inpatient refunds leave the hold to the host's
// discharge-settlement procedure SP_ZY_PAY_YNCYJSSJXR. The platform client's
// own channel (YHPAY) holds nothing.
#pragma once

#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide {

// Result: 1 held, 2 no hold applies (nothing written), 0 failed. The
// account and the order's mark ("DJ") are written as one unit, committed
// together when the caller asked for commits. For an inpatient call FERRMSG
// receives the procedure's message (its first 200 characters), or the
// failure text.
double SF_SF_PAY_TKDJJE_DJ(db::Query& AQuery, std::string_view AZFQDBM, std::string_view ADDLSH0,
                           text::Counted& FERRMSG, double AJYJE00, std::string_view AJFBZ00,
                           std::string_view AZFMXBH, double AZFFS00, double ABRID00,
                           std::string_view AMZZYBZ);

// Result: 1 released, or nothing to release; 0 after a database error.
// Only an order marked held ("DJ") is released, by the amount held on it
// (AJYJE00 is not used); account and mark as one unit. FERRMSG is not
// written.
double SF_SF_PAY_TKDJJE_JD(db::Query& AQuery, std::string_view AZFQDBM, std::string_view ADDLSH0,
                           text::Counted& FERRMSG, double AJYJE00, std::string_view AJFBZ00,
                           std::string_view AZFMXBH, double AZFFS00, double ABRID00,
                           std::string_view AMZZYBZ);

}  // namespace paxtide
