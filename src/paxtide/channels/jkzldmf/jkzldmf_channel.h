// The JKZLDMF channel ("健康之路当面付", channel code "JKZLPAY"): barcode
// payments and refunds on the platform's HTTP interface, with its
// connectivity check, the order query after the payer has been waited for,
// the cancellation of a payment that never completed, and the stand-alone
// query and cancellation of an existing order. Everything the platform says
// goes into the payment log (BM_ZFRZ00, BM_ZFRZMX).
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide::channels {

// Payment or refund (TJyxx.JFBZ00) of order ADDLSH0. AQuery00 reads the
// order's field rows, AQuery01 writes the payment log, AQuery02 reads the
// rest. PReCode and PERRMSG receive the code and message for the caller,
// PMsgMx0 the last platform reply. True when the platform took the money or
// gave it back. Passes db::Error on.
bool Exe_JKZLDMF_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                     std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                     std::string& PMsgMx0);

// Stand-alone status query of order ADDLSH0: true when the payment was made
// (or the refund given).
bool Exe_JKZLDMF_PAY_JYCX(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                          std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                          std::string& PMsgMx0);

// Stand-alone cancellation of the order TJyxx.CXDDH0 through order ADDLSH0:
// true when the platform cancelled it.
bool Exe_JKZLDMF_PAY_DDCX(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                          std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                          std::string& PMsgMx0);

// Writes a query or cancellation outcome on the log header of order ADDLSH0;
// AUPLX00 chooses the columns: "2" payment query, "3" cancellation, "4"
// refund query, "5" stand-alone query, "6" stand-alone cancellation, "7" the
// cancelled order, anything else the remark only. True; passes db::Error on.
bool Update_JKZLDMF_JYCX(db::Query& AQuery, std::string_view ADDLSH0, std::string_view ARespCode,
                         std::string_view AUPLX00, std::string_view ABZ0000,
                         std::string_view AOutXml, std::string_view ATradeState,
                         std::string_view ATradeResult, std::string_view ARespMessage);

}  // namespace paxtide::channels
