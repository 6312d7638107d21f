// The YL platform ("医联支付平台", channel code "YLPAY", parameter letter
// "Q"): payments and refunds as a GBK XML document handed to the vendor
// library pay_client.dll, answered in XML with result "00" for success. A
// barcode payment the payer has not finished, or a request the library took
// and never answered readably, is waited for with the polling form and
// queried once more. The platform has no cancellation: an order it leaves
// open or unanswered is marked unresolved, to be settled against its
// records. An inpatient refund can go inside the hospital first.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide::channels {

// Payment or refund (TJyxx.JFBZ00) of order ADDLSH0. AQuery00 reads the
// order's rows and records its header, AQuery01 writes field values and runs
// the refund hold, AQuery02 reads for the simulation decision and the query.
// PReCode receives the platform's code ("00" when the money moved, also
// after the final query), PERRMSG its message, PMsgMx0 its reply. True when
// the payment reply or the final query shows success; the dispatcher judges
// by PReCode. Nothing the library does escapes as an exception; database
// errors outside the final query are passed on.
bool Exe_YL_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                std::string& PMsgMx0);

// The payment or refund document of order ADDLSH0 from its field rows.
std::string Get_YL_PAY_XML(db::Query& AQuery, std::string_view ADDLSH0);

// The order-query document of order ADDLSH0 (the direction and side from the
// transaction context; sign the hospital's id of the side, appid_ZY for
// inpatients, appid for outpatients).
std::string Get_YL_PAY_XML_DDCX(db::Query& AQuery, std::string_view ADDLSH0);

// Writes a final query's outcome on the log header of order ADDLSH0 (kind
// "2"): the reply, the remark, the payment reply's code and message, the
// trade state as result with its name, and the verdict "00"/"交易成功" when
// the state says the money moved, else "99"/"交易失败". True; passes
// db::Error on.
bool Update_YL_Pay_JYCX(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view ARespCode,
                        std::string_view ArespMsg, std::string_view ATradeResult,
                        std::string_view ATradeState, std::string_view AoutData,
                        std::string_view ABZ0000, std::string_view AUPLX00);

}  // namespace paxtide::channels
