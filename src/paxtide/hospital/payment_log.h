// The payment log: the library records every request, reply, result code and
// state change of an order on its header row in BM_ZFRZ00 and on its field
// rows in BM_ZFRZMX (both created by the host's registration procedures).
// Texts are trimmed and cut to their columns, measured in GBK bytes.
//
// The writers used inside a channel exchange pass db::Error on, so the flow's
// own error handling applies; the others answer false after a database error.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace paxtide {

// Runs "COMMIT" on AQuery when the caller asked the library to commit
// (TJyxx.COMMIT = "Y"). Passes db::Error on.
void commit_if_asked(db::Query& AQuery);

// Before the library waits for a person or a peer (a polling or simulation
// form, a platform's or vendor library's answer): commits what the call has
// written when the caller lets the library commit, so that no write
// transaction holds the host's database for the wait (another desk would
// find it locked). With COMMIT "N" the host owns its transaction and nothing
// happens. Uses the running call's host object; passes db::Error on.
void commit_before_wait();

// The request (ACZLX00 = 0: INCS00, 800) or the reply (OUTCS0 800, JKXYBM 50,
// JKXYXX 100) of order ADDLSH0, then the commit point. Interface type 0 (the
// platform client's set-up) has no order: nothing is written and the answer
// is true. False after a database error.
bool Exe_update(db::Query& AQuery, std::string_view ADDLSH0, std::string_view ArespCode,
                std::string_view Adata, std::string_view ArespMsg, double AJKLXBH, double ACZLX00);

// One step of a channel exchange, chosen by AUPLX00: "100" request, "101"
// reply, "102" code, message and remark, "1" everything, "2" transaction
// query reply, "3" order query reply, "4" message, anything else request,
// reply, code and message. Never commits. True; passes db::Error on.
bool Update_YN_ZFRZ00(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view ArespCode,
                      std::string_view ArespMsg, std::string_view Aindata,
                      std::string_view AoutData, std::string_view ABZ0000,
                      std::string_view AUPLX00);

// A field value the platform returned (JKFHZ0, 100). True; passes db::Error on.
bool Update_ZFRZMX_JKFHZ0(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view AZDBM00,
                          std::string_view AJKFHZ0);

// A field value sent (VALUE0, 100) and its element-tagged form (XML000, the
// value as given). True; passes db::Error on.
bool Update_ZFRZMX_JKFSZ0(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view AZDBM00,
                          std::string_view AJKFSZ0);

// Replaces a field value (VALUE0, 50). True; passes db::Error on.
bool Update_BM_ZFRZMX_VALUE0(db::Query& AQryUpdate, std::string_view ADDLSH0,
                             std::string_view AZDBM00, std::string_view AVALUE0);

// The execution flag of an inpatient refund; false without writing for
// anything else, and after a database error.
bool Exe_Update_ZXZTBZ(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view AMZZYBZ,
                       std::string_view AJFBZ00, std::string_view AZXZTBZ);

// Marks a discharge refund the platform refused (TQTK00 and ZXZTBZ :=
// ATQTK00), and its payment document TJyxx.JFDJH0 when there is one. False
// after a database error.
bool Exe_Update_TQTK00(db::Query& AQryUpdate, double ABRID00, std::string_view ADDLSH0,
                       std::string_view AJFBZ00, std::string_view ATQTK00);

// Marks order ADDLSH0 as refunded inside the hospital instead of on the
// payment's channel APAYZFQDBM. Never commits. True; passes db::Error on.
bool Update_NotRefund_ZFRZ00(db::Query& AQryUpdate, std::string_view APAYZFQDBM,
                             std::string_view ADDLSH0, double ABRID00, std::string_view ATKDDH0);

// Runs one statement (the flows' "COMMIT" and "Rollback"). A database error
// is logged, shown to the operator in a plain message box and goes no
// further: the answer is false, with the database's text in AError when
// given, so that a flow whose COMMIT failed after a money step can say so.
bool ExecuteSQL(db::Query& AQuery, std::string_view AExecSQL, std::string* AError = nullptr);

// ---- orders whose outcome the platform left unknown ----

// The execution flag of an order the platform may or may not have carried
// out (a payment still open when the waiting ended on a platform that
// cannot cancel it, a request sent and never answered): neither paid nor
// failed, to be settled against the platform's records.
inline constexpr std::string_view kUnresolvedOrder = "3";

// Marks order ADDLSH0 unresolved (ZXZTBZ kUnresolvedOrder) with the
// operator's explanation in JKXYXX (300). Never commits. True; passes
// db::Error on.
bool Update_ZFRZ00_Unresolved(db::Query& AQryUpdate, std::string_view ADDLSH0,
                              std::string_view AJKXYXX);

}  // namespace paxtide
