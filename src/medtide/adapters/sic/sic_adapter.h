// The YH vendor's multi-point settlement through SicClient
// (Exe_DLL_fjinterFaceForSic): the server addresses, the card reading where
// the interface asks for it, the transaction built from the order's items,
// and the reply written back into the message store.
#pragma once

#include <string_view>

#include "db/query.h"
#include "medtide/adapters/vendor_outcome.h"

namespace medtide::adapters::sic {

// One call for order ADDLSH0 and interface AJKLXBH on the side of the
// context. True when the insurer answered "0000" (the reversal of a mobile
// settlement, 20015, "000000"). Every failure, also a library without an
// entry point or a database error, comes back as false with its text in the
// outcome; nothing escapes.
bool Exe_DLL_fjinterFaceForSic(db::Query& AQuery, db::Query& AQryUpdate, std::string_view ADDLSH0,
                               double AJKLXBH, VendorOutcome out);

// The in-hospital settlement of a bedside settlement (20025) exists: a row of
// ZY_JZB000 for the order and the stay with a positive JZDH00.
bool hospital_settlement_exists(db::Query& AQuery, std::string_view ADDLSH0, double AZYID00);

}  // namespace medtide::adapters::sic
