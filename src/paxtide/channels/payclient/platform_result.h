// What the platform reports back about a completed payment, moved onto the
// hospital's own records. The platform writes its result row BM_ZFPTCS for
// the order; the library copies it onto the payment document and the order's
// payment-log header.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace paxtide {

// The payment detail code of a bank operation kind ("01" → "H" … "09" →
// "B"); empty for any other kind.
std::string YHPAY_ZFMXBH(std::string_view CZLX00);

// Copies the platform result of order ADDLSH0 onto the payment document
// ADJH000 (SF_BRJFB0, inpatient ZY_BRJFB0) and onto the order's BM_ZFRZ00
// row, and keeps the bank card information in TJyxx.YHSKXX. Nothing happens
// for interface type 0 or while the platform has written no row for the
// order. Commits nothing. False after a database error.
bool Exe_MZJDDJ_update(db::Query& AQuery, db::Query& AQrycomm, db::Query& AQryUpdate,
                       std::string_view ADDLSH0, double ADJH000, double AJKLXBH);

}  // namespace paxtide
