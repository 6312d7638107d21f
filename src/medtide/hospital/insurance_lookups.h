// Lookups of the insurance flows in the hospital database: patient, admission,
// operator and department records, the hospital id, sequences, and the
// database functions that name interfaces, channels and requests.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace medtide {

// Fills TBrxx from the patient, his active card and his account (the three
// balances). A patient without an active card or without an account is not
// found. False when not found or on a database error; 0 gives false without a
// query.
bool Get_BM_BRXXB0(db::Query& AQuery, double ABRID00);

// Fills TBrxx from the admission ZYID00 and its patient (no card, no
// balances). False when not found or on a database error; 0 gives true
// without a query.
bool Get_ZY_BRXXB0(db::Query& AQuery, double AZYID00);

// Fills TYgxx from the employee and his department, and the operator block of
// the vendor messages in TJkxx. A database error is shown in a message box.
void Get_BM_YGBM00(db::Query& AQuery, double AYGBH00);

// Refreshes the department number and name of TYgxx. A database error is
// shown in a message box.
void Get_BM_BMBM00(db::Query& AQuery, double ABMBH00);

// The hospital id from SF_SF_GETYYID00 as the database returns it; "0" when
// the query fails.
std::string Get_YYID00(db::Query& AQuery);

// The same id trimmed into a counted text, for the flows that let a database
// error reach their own handling.
text::Counted get_yyid00_checked(db::Query& AQuery);

// Runs a select of a sequence ("select SEQ.Nextval from dual") and returns the
// trimmed column Nextval of its first row; "" for an empty statement or no
// row. A database error reaches the caller.
std::string Get_SQ_Nextval(db::Query& AQuery, std::string_view ASqlStr);

// The payment channel code of a pay way (SF_SF_PAYZFQDBM), trimmed; "" on any
// error.
std::string Get_PAYZFQDBM(db::Query& AQuery, std::string_view AMZZYBZ, double AZFFS00,
                          std::string_view AZFMXBH, std::string_view ALOGCS0,
                          std::string_view ABYCS00);

// SF_ZY_YBJKMC of an interface number: kind 0 the code written on the first
// line of request.txt, 1 a second code, 2 the display name. "" on an error
// or a missing row.
std::string Get_ZY_YBJKMC(db::Query& AQuery, double AJKLXBH, double AFHLX00);

// The request text the database builds (SF_SF_PUBLIC_REQEUST_VARSTR),
// trimmed; "" on any error.
std::string Get_Public_Request(db::Query& AQuery, std::string_view AJKCJBH,
                               std::string_view AYWCJBH, std::string_view AJKLXBH,
                               std::string_view AMZZYBZ, double ACZY000, double ACZYKS0,
                               double ABRID00, double ABWFHLX, std::string_view ADDLSH0,
                               std::string_view AINTXML);

}  // namespace medtide
