// The regional deposit platform's statement of a day, downloaded through its
// client library FZ_PreAmtClient.dll (entry PreAmtTrans) and stored as the
// run's SF_SSTMX0 rows and SF_SSTDZ0 header. Three ways the lines reach the
// hospital, by the hospital's settings:
//   Exe_Tessel_JYMXDZ           in the reply itself (reserve1);
//   Exe_Tessel_JYMXDZ_1         in a file the client writes into the
//                               statement folder (FZ_PreAmtClient.ini LogFlag 1);
//   Exe_Tessel_JYMXDZ_FromFile  in a file the reply names, anywhere
//                               (LYTDZMXPTSJHQFS 1).
// Each draws the run's reconciliation serial into FDZLSH0 and answers 0 once
// the client was called, FReCode "00" when the statement is stored (the
// platform's own code or "99" otherwise, FERRMSG saying why); -1 when the
// client could not be called. Rows are left uncommitted.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide {

int32_t Exe_Tessel_JYMXDZ(db::Query& AQuery0, db::Query& AQuery1, std::string_view ADZLX00,
                          text::Counted& FERRMSG, text::Counted& FReCode,
                          text::Counted& FDZLSH0);
int32_t Exe_Tessel_JYMXDZ_1(db::Query& AQuery0, db::Query& AQuery1, std::string_view ADZLX00,
                            text::Counted& FERRMSG, text::Counted& FReCode,
                            text::Counted& FDZLSH0);
int32_t Exe_Tessel_JYMXDZ_FromFile(db::Query& AQuery0, db::Query& AQuery1,
                                   std::string_view ADZLX00, text::Counted& FERRMSG,
                                   text::Counted& FReCode, text::Counted& FDZLSH0);

}  // namespace paxtide
