// The interface-message store: every message of an insurance exchange kept
// item by item in the hospital database, as sent and as returned. The
// settlement flows' procedures create the rows; the adapters read them and
// write the values back through these operations.
//
// The side argument is "0" for the outpatient tables (SF_) and anything else
// for the inpatient ones (ZY_). Widths are measured in GBK bytes and a value
// is never cut inside a character. A database error reaches the caller unless
// an operation says otherwise.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/query.h"

namespace medtide {

// Rows of an order: ZY_YBFSZX items of the node AJDBM00 (a null node counts
// as "Body") sent only (AKind "0") or returned ("1"), or, for any other kind,
// all ZY_YBFSMX detail rows of the order.
int64_t Get_YBFS_Count(db::Query& AQuery, std::string_view AKind, std::string_view ADDLSH0,
                       std::string_view AJDBM00);

// Stores the value to send of one item (cut to 250) and the item as an
// element "<code>value</code>", the value escaped for XML. Commits when the
// writer's own ACOMMIT is "Y" (a setting left by an earlier call never
// decides).
void Update_YBFSZX_JKFSZ0(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ACOMMIT,
                          std::string_view AJKFSZ0, std::string_view AJKFSBM,
                          std::string_view ADDLSH0);

// Stores the returned value of one item (cut to 250); commits when ACOMMIT
// is "Y".
void Update_YBFSZX_JKFHZ0(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ACOMMIT,
                          std::string_view AJKFHZ0, std::string_view AJKFSBM,
                          std::string_view ADDLSH0);

// The file exchange's returned value of an inpatient item: trimmed, cut to
// 300; never commits.
void Update_ZY_YBFSZX_JKFHZ0(db::Query& AQuery, std::string_view ADDLSH0, std::string_view AJKFSBM,
                             std::string_view AJKFHZ0);

// The return code and message (trimmed, cut to 200) of an order; commits when
// ACOMMIT is "Y". A database error is shown ("更新日志表异常:原因" and its
// text) and the flow goes on.
void Update_YBJK00_JKFHXX(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ACOMMIT,
                          std::string_view AJKFHXX, std::string_view AJKFHBM,
                          std::string_view ADDLSH0);

// The whole request (ALX0000 "0") or reply (otherwise) message of an order,
// cut to 2000; commits when ACOMMIT is "Y".
void Update_YBJK00_JKCS(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ACOMMIT,
                        std::string_view ALX0000, std::string_view AMessage,
                        std::string_view ADDLSH0);

}  // namespace medtide
