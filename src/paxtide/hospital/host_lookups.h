// Single values the payment flows ask the host database for: sequence
// numbers, the hospital's database functions (interface names, channel codes,
// payment states, hospital id), payment detail codes and channel codes of
// earlier orders.
//
// Which lookups swallow a database error and which pass it on is part of each
// one's contract: the flows rely on both.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace paxtide {

// Next value of the named sequence, as text. Passes db::Error on.
std::string GetSequence(db::Query& AQuery, std::string_view ASequenceName);

// Runs the caller's select and returns the trimmed column Nextval of its
// first row; empty for an empty statement or no row. Passes db::Error on.
std::string Get_SQ_Nextval(db::Query& AQuery, std::string_view ASqlStr);

// SF_SF_PAY_JKLXMC: kind 0 the interface type's display name, kind 1 its
// transaction type code. Empty on any error.
std::string Get_JKLXMC(db::Query& AQuery, double AJKLXBH, double AJKFHLX);

// SF_SF_GETYYID00, trimmed: the hospital id. Empty on any error.
std::string Get_YYID00(db::Query& AQuery);

// Trimmed SF_SF_PAYLX0 (TJyxx.MZZYBZ "0") or SF_ZY_PAYLX0 (otherwise): with
// kind AJKFHLX "3", the channel code. Passes db::Error on.
std::string Get_PAYLX0(db::Query& AQuery, double AJKLXBH, std::string_view AMKLXMC,
                       std::string_view AMZZYBZ, std::string_view AJFBZ00, std::string_view AZFFS00,
                       std::string_view AZFFSMC, std::string_view ACSLX00, std::string_view ANAME00,
                       std::string_view AVALUE0, std::string_view AJKFHLX);

// Trimmed SF_SF_PAYZT0 / SF_ZY_PAYZT0: "1" when the channel's reply means
// paid. The outpatient function takes no ABYRC00. Pass db::Error on.
std::string Get_PAYZT0_MZ(db::Query& AQuery, std::string_view AJGBM00, std::string_view AJKXYBM,
                          std::string_view AJKXYXX, std::string_view AVALUE0,
                          std::string_view ABYRC00);
std::string Get_PAYZT0_ZY(db::Query& AQuery, std::string_view AJGBM00, std::string_view AJKXYBM,
                          std::string_view AJKXYXX, std::string_view AVALUE0,
                          std::string_view ABYRC00);

// The payment detail code of an order: the first two characters of field 13
// (payment) or 14 (refund) of AINDATA when BM_ZFFSMX knows them, else for a
// refund of order ATKDDH0 the code of that order's payment document, else
// empty. Passes db::Error on.
std::string Get_ZFMXBH(db::Query& AQuery, double ABRID00, std::string_view AINDATA,
                       std::string_view AMZZYBZ, std::string_view AJFBZ00,
                       std::string_view ATKDDH0);

// The channel code of the log row of an inpatient refund (AMZZYBZ and
// AJFBZ00 both "1"); empty otherwise, without a row, or on any error.
std::string Get_NotRefundZFQDBM(db::Query& AQuery00, std::string_view ADDLSH0,
                                std::string_view AMZZYBZ, std::string_view AJFBZ00, double ABRID00);

// The vendor code of payment method PZFFSBH for the side PMZZYBZ, or PZFQDBM
// when the method has none, has no row, or on any error.
std::string Get_ZZFFSQDBM(db::Query& AQuery00, std::string_view PZFFSBH, std::string_view PZFQDBM,
                          std::string_view PMZZYBZ);

}  // namespace paxtide
