// The bank terminal's settlement report (interface type 99): the cashier
// asks the platform client to print the day's POS settlement slip.
#pragma once

#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide {

// Asks for the settlement report of interface type AJKLXBH. The transaction
// type comes from BM_TYCJBM (row CJBM00 = the type), "hop.pos.settle" when
// the table has none; a row whose EXEDLL is "virtual" answers with a built-in
// success instead of calling the client. Returns 1 with FReCode
// "successful", or 0 with "failure" and the platform's code and message in
// FErrmsg. Always logged. AQrycomm may be null.
int Exe_YH_PosJSD(db::Query& AQuery, db::Query* AQrycomm, db::Query& AQryUpdate, double AJKLXBH,
                  std::string_view AInPara, text::Counted& FReCode, text::Counted& FErrmsg);

}  // namespace paxtide
