// The flows of the two bank-terminal and scan-code vendors reached from the
// general payment dispatch: register the order, run the vendor object with
// its waiting form, confirm or roll back.
#pragma once

#include <cstdint>

#include "paxtide/flows/export_flows.h"

namespace paxtide {

// The scan-code vendor AHLEAN: 0 done (also in the hospital-first refund
// mode), 100 registration or vendor failure, 101 the vendor answered with a
// failure code, 102 the confirmation failed.
int32_t Exe_AhLeanPay_new(TFrmPayMain& main, double AJKLXBH, const FlowOutputs& out);
// The bank-terminal vendor AHUNION: results as above.
int32_t Exe_AhUnionPay(TFrmPayMain& main, double AJKLXBH, const FlowOutputs& out);
// Terminal sign-in (attempt AQDCS00 0 or 1): 0 signed in, -1 failed.
int32_t Exe_AhUnionPay_SignIn(TFrmPayMain& main, int AQDCS00, double AJKLXBH,
                              const FlowOutputs& out);

}  // namespace paxtide
