// The VM platform ("Vomar支付平台", channel codes "QROF" and "VMPAY",
// parameter letter "M"), also the in-hospital exports' channel: payments and
// refunds as an HTTP GET whose query string carries the order's sent fields,
// answered in JSON. A barcode payment the payer has not finished is waited
// for with the polling form and queried once more; an order the platform
// leaves open or unanswered is marked unresolved, the platform having no
// cancellation. Outpatient refunds can hold the amount on the patient's
// account while the platform works on them.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide::channels {

// Payment or refund (TJyxx.JFBZ00) of order ADDLSH0. AQuery00 reads the
// order's rows and records its header, AQuery01 writes field values and runs
// the refund holds, AQuery02 reads for the replies and the queries. PReCode
// and PERRMSG receive the platform's code and message, PMsgMx0 its reply.
// True when the payment reply or the final query shows the money moved.
// Nothing the platform does escapes as an exception; database errors outside
// the final query are passed on.
bool Exe_YN_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                std::string& PMsgMx0);

// The stand-alone query of order ADDLSH0 (the order's sent rows to the query
// address of its direction): true when the platform answers "success" with a
// finished status. PReCode the code, PERRMSG the summary of code and status,
// PMsgMx0 the reply.
bool Exe_YN_PAY_DDCX(db::Query& AQuery00, db::Query& AQuery02, std::string_view ADDLSH0,
                     text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0);

// The order-query address of order ADDLSH0 (the polling form's request):
// system_id and the hospital's userid (TJyxx.appid).
std::string Get_VMPay_JYCX(db::Query& AQuery, std::string_view ADDLSH0);

// Writes a query outcome on the log header of order ADDLSH0: AUPLX00 "2" with
// remark and verdict ("success"/"fail" by the status, ArespMsg), "5" without.
// True; passes db::Error on.
bool Update_VMPay_JYCX(db::Query& AQryUpdate, std::string_view ADDLSH0,
                       std::string_view ARespCode, std::string_view ArespMsg,
                       std::string_view ATradeResult, std::string_view ATradeState,
                       std::string_view AoutData, std::string_view ABZ0000,
                       std::string_view AUPLX00);

}  // namespace paxtide::channels
