// What the YH vendor's card reading is asked with: the parameter text built
// from the settings, the side and the operator, or the request the hospital
// database builds for the module that asks for it.
#pragma once

#include <string>

#include "db/query.h"

namespace medtide::adapters::sic {

// The card-reading parameter text: a JSON object with, in this order, the
// reader ("nDeviceType", "nCom", "nBaud" as numbers, "pRegion"), the
// department ("pDeptID", "pDeptKey"), "pReadType" ("06" when an electronic
// voucher is in use), the side's application, terminal, user and password
// ("from", "termid", "userid", "userpw"), the operator block
// ("operator_hisId", "operator_id", "operator_idType", "operator_name",
// "operator_type": "002" for inpatients, "001" for outpatients) and the
// organisation's user and password. An operator field named in the side's
// ReadCardInfoNote list (comma-separated) is left out.
std::string Get_DDJS_ReadCardParam();

// The request the database builds (Get_Public_Request, platform "YH",
// business "2") when the module code is "7", the version "5.0" and
// ReadCardInfoNote is empty; "" otherwise or when the database has none.
std::string card_reading_request_from_database(db::Query& AQuery);

// The database's request when it gives one, otherwise the parameter text.
std::string card_reading_request(db::Query& AQuery);

}  // namespace medtide::adapters::sic
