// The LKWL channel (channel codes "LKWL" and "LKWLPAY", parameter letter
// "P"): barcode payments and refunds through the platform's hospital web
// service WSFromHospitalSoap, with a UTF-8 XML document built from the
// order's field rows. Methods the platform does not handle, and every
// method while the hospital simulates its platforms (PAY_Virtual_Open),
// take the simulation catalogue's reply. The platform has no order
// query of its own within a payment and no cancellation: a request it
// received and never answered leaves the order unresolved for the hospital
// to settle against the platform's records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/order_query.h"
#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels {

// Payment or refund (TJyxx.JFBZ00) of order ADDLSH0. AQuery00 reads the
// order's rows and records the exchange on its header, AQuery01 writes the
// returned fields. PReCode receives the reply's IsSuccess ("1": made),
// PERRMSG its Message, PMsgMx0 the reply. True when the platform answered
// (the caller judges PReCode); false when it could not be asked, did not
// answer, or answered "paid" for another order or amount (the order is
// then left unresolved, ZXZTBZ "3"). Nothing the service does escapes as
// an exception; database errors are passed on.
bool Exe_LKWL_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                  std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                  std::string& PMsgMx0);

// The request document of order ADDLSH0: the declaration, <xml><head>, the
// element snippets (XML000, trimmed) of its sent rows in MXID00 order,
// </head>, an empty body and sign; every line ends in CR LF.
std::string Get_LKWL_XML(db::Query& AQuery, std::string_view ADDLSH0);
std::string lkwl_order_document(const std::vector<FieldRow>& order);

// The stand-alone query of an order through the hospital web service
// (FWC_IF_Barcode_Pay_Query at query.AUrlStr; the simulation catalogue's
// reply with PAY_Virtual_Open): AReCode the reply's IsSuccess, AERRMSG its
// Message, or "99" and why when it could not be asked or read. With
// query.ASFXSJG "Y" the operator is shown the result. Always false: the
// outcome is in the code.
bool Exe_LKWL_PAY_JYCX(db::Query& AQuery, const OrderQuery& query, text::Counted& AReCode,
                       text::Counted& AERRMSG);

}  // namespace paxtide::channels
