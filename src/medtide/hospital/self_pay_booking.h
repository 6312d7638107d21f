// The local settlement of a pending settlement as self-paid: the patient pays
// the whole amount, nothing goes to the insurer. The YB vendor flow books
// each pending settlement of a patient whose settlement type is self-pay.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/query.h"

namespace medtide {

// Books the settlement AXTGZH0 of patient ABRID00 in SST_JSDP_JBXX as
// self-paid when RNewYB's settlement type is not "1" (insurance), and keeps
// the outcome in RNewYB: 0 with the result text "true" when exactly that one
// settlement was booked; 1 with "false" and the reason (the database's words,
// or the number of settlements found) in the error and detail texts
// otherwise. With the insurance type nothing is booked and the answer is
// 9999. AAKC190 and AMZZYBZ are the settlement's text and side.
int32_t Exe_DDJS_Common_Dll(db::Query& AQuery, double ABRID00, std::string_view AXTGZH0,
                            std::string_view AAKC190, std::string_view AMZZYBZ);

}  // namespace medtide
