// The insured person's base data of a successful card swipe of an inpatient
// (20021), cached in BM_JKFHZ0 for the order, where the voucher and the later
// steps of the stay find it.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"
#include "medtide/adapters/sic/card_reply.h"

namespace medtide::adapters::sic {

// The cache column's width, in GBK bytes.
inline constexpr std::size_t kBaseInfoWidth = 2000;

// Inserts the row (a new id from SQ_BM_JKFHZ0_ID0000, the interface number,
// "易慧多点结算", the order and the base data as XML) and commits when ACOMMIT
// is "Y". The XML is stored whole or not at all: "" when stored, otherwise
// why not (too long for the column). A database error reaches the caller.
std::string Save_JKFHZ0_BaseInfo(db::Query& AQuery, double AJKLXBH, std::string_view ADDLSH0,
                                 const BaseInfo& AInfo, std::string_view ACOMMIT);

}  // namespace medtide::adapters::sic
