// The YL vendor's multi-point settlement through mps_client
// (Exe_YL_DDJS_DLL_MPS_Call): the XML request built from the order's items,
// the library call and the reply written back into the message store.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"
#include "medtide/adapters/vendor_outcome.h"

namespace medtide::adapters::mps {

// The request of order ADDLSH0: the XML declaration, then "<request>" with a
// "<Header>" and a "<Body>" holding the stored elements of the items sent of
// those nodes, in item order, every line ending in CR LF. A database error
// reaches the caller.
std::string Get_DDJS_RequestXml(db::Query& AQuery, std::string_view AMZZYBZ,
                                std::string_view ADDLSH0);

// One call for order ADDLSH0 and interface AJKLXBH on the side of the
// context. True when the reply's result is "0". Every failure comes back as
// false with its text in the outcome; nothing escapes.
bool Exe_YL_DDJS_DLL_MPS_Call(db::Query& AQuery, db::Query& AQryUpdate, std::string_view ADDLSH0,
                              double AJKLXBH, VendorOutcome out);

}  // namespace medtide::adapters::mps
