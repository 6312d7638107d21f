// The RB channel ("睿博支付平台", channel codes "RBZF" and "RBPAY", parameter
// letter "B"): barcode payments and refunds through the platform's SOAP
// service IWindowPayWebServiceV2, with signed XML documents built from the
// order's field rows. A payer still paying is waited for with the polling
// form, the order queried, and a payment that never completed cancelled
// (reverseOrder). Everything the platform says goes into the payment log.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/order_query.h"

namespace paxtide::channels {

// Payment or refund (TJyxx.JFBZ00) of order ADDLSH0. AQuery00 reads and
// signs the order's field rows, AQuery01 writes the payment log, AQuery02
// reads the rest. PReCode and PERRMSG receive the code and message for the
// caller, PMsgMx0 the last platform reply. True when the platform took the
// money or gave it back. Nothing the service does escapes as an exception;
// database errors are passed on.
bool Exe_RBPAY_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                   std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                   std::string& PMsgMx0);

// Signs order ADDLSH0: the signature of its sent rows and the hospital's
// signing key (TJyxx.appsecret, inpatient appsecret_ZY) goes into the
// order's row "sign" (so that its XML000 carries it) and into ASign.
void Get_RBbiz_content(db::Query& AQuery, std::string_view ADDLSH0, std::string& ASign);

// Writes a query or cancellation outcome on the log header of order ADDLSH0,
// with the kinds and columns of the other channels' writers and the names of
// the RB table. True; passes db::Error on.
bool Update_RBPAY_JYCX(db::Query& AQuery, std::string_view ADDLSH0, std::string_view ARespCode,
                       std::string_view AUPLX00, std::string_view ABZ0000, std::string_view AOutXml,
                       std::string_view ATradeState, std::string_view ATradeResult,
                       std::string_view ARespMessage);

// The stand-alone query of a platform serial through the hospital web
// service (WSFromHospitalSoap.FWC_IF_Barcode_Pay_Query at query.AUrlStr):
// AReCode the reply's result, AERRMSG its Message. Always false: the outcome
// is in the code.
bool Exe_RB_PAY_JYCX(db::Query& AQuery, const OrderQuery& query, text::Counted& AReCode,
                     text::Counted& AERRMSG);

}  // namespace paxtide::channels
