// The 健康通 platform's statement of a day, downloaded through its client
// library MstClient.dll (mst_SetServerAddr, then mst_downloadbilldata) and
// stored as the run's SF_SSTMX0 rows and SF_SSTDZ0 header. The hospital's
// outpatient terminal (termId_MZ) asks for it whichever side reconciles.
//
// Draws the run's reconciliation serial into FDZLSH0 and answers 0 once the
// client was called, FReCode "00" when the statement is stored ("99"
// otherwise, FERRMSG saying why; on success the client's error text); -1
// when the client could not be called. Rows are left uncommitted.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide {

int32_t Exe_JKT_JYMXDZ(db::Query& AQuery0, db::Query& AQuery1, std::string_view ADZLX00,
                       text::Counted& FERRMSG, text::Counted& FReCode, text::Counted& FDZLSH0);

}  // namespace paxtide
