// One exchange with the platform client, as the payment flows run it: build
// the request, log it, record it on the order, call the client (or simulate
// it), read and record the reply.
#pragma once

#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide {

// Hands the client its service address and credentials (the set-up request
// of interface type AJKLXBH, normally 0). True when the client answered
// "000000"; TJyxx.respCode and respMsg hold its answer, AReCode its code and
// AErrmsg its raw reply.
bool Exe_Payclient_Service(db::Query& AQuery, db::Query& AQrycomm, db::Query& AQryUpdate,
                           double AJKLXBH, text::Counted& AReCode, text::Counted& AErrmsg,
                           text::Counted& AErrStr);

// Runs interface type AJKLXBH for order ADDLSH0 (0: the set-up) and records
// request and reply on the order. AReCode and AErrmsg get the reply's code
// and message, AErrStr the raw reply. True when the client answered
// "000000". A simulated exchange (TJyxx.SFMNJH "Y") calls no client and
// answers "000000". After a real payment that opens a new outpatient file
// or an admission deposit, the platform's result is moved onto the payment
// document, committed.
bool Exe_Payclient_DLL(db::Query& AQuery, db::Query& AQrycomm, db::Query& AQryUpdate,
                       double AJKLXBH, std::string_view ADDLSH0, text::Counted& AReCode,
                       text::Counted& AErrmsg, text::Counted& AErrStr);

}  // namespace paxtide
