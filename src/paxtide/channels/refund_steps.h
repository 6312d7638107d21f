// The hospital's own refund steps that the object channels run around a
// vendor refund: the refund-mode confirmation (SP_SF_PAY_YNZFQR with a mode),
// the in-hospital-first refund (SP_SF_PAY_YNVMTK), and the rollback of an
// in-hospital-first refund the vendor then refused (SP_SF_PAY_YNZFHG /
// SP_ZY_PAY_YNZFHG). Each runs on the host object's stored-procedure
// component, its inputs taken from the transaction context.
#pragma once

#include <string_view>

#include "common/bounded_text.h"
#include "paxtide/hospital/pay_main.h"

namespace paxtide::channels {

// Refund mode AYNZXMS with the caller's label AQTBYCS, for an outpatient
// refund; 1 without any call for everything else. Result: the procedure's
// state (1 done, 0 failed); FERRMSG its message (200). A database error gives
// 0 and the error text.
double Exe_MZ_ZY_PAY_Refund_Mode(TFrmPayMain& main, std::string_view AYNZXMS,
                                 std::string_view AQTBYCS, text::Counted& FERRMSG);

// The in-hospital-first refund of an outpatient refund; 1 without any call
// for everything else. Result and FERRMSG as above.
double Exe_SP_SF_PAY_YNVMTK(TFrmPayMain& main, text::Counted& FERRMSG);

// Undoes the in-hospital-first refund of order ADDLSH0 after the vendor
// refused the refund (inpatient or outpatient procedure by TJyxx.MZZYBZ).
// Returns the procedure's message (200); a database error gives its text.
std::string run_refund_rollback(TFrmPayMain& main, std::string_view ADDLSH0);

}  // namespace paxtide::channels
