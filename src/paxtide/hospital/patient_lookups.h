// Filling the patient record TBrxx and the operator record TYgxx from the
// host's tables. A row that is not found leaves the records as they were; a
// database error is shown to the operator in a plain message box and ends the
// lookup, keeping whatever was copied before it.
#pragma once

#include <string_view>

#include "db/query.h"

namespace paxtide {

// The patient PBRID00 with his active card (IC_YHXX00.ZT0000 = '1'); a
// patient without one is not found. Nothing happens for PBRID00 = 0.
void Get_BM_BRXXB0(db::Query& AQuery, double PBRID00);

// The patient and the admission PZYID00 (of patient PBRID00 when it is above
// 0). When the admission found carries another number than PZYH000, the
// admission is looked up by that number instead and TJyxx.ZYGHID follows it.
// Nothing happens for PZYID00 = 0.
void Get_ZY_BRXXB0(db::Query& AQuery, std::string_view PZYH000, double PBRID00, double PZYID00);

// The employee PYGBH00.
void Get_BM_YGBM00(db::Query& AQuery, double PYGBH00);

}  // namespace paxtide
