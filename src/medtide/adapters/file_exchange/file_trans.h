// The exchanges through request.txt and reply.txt with the insurance front
// end: the new inpatient interfaces and the daily-list upload. Each writes
// its request from the order's items in the message store, waits in the
// waiting form until the front end's reply is complete and read, and writes
// the returned values back into the store (never committing: the caller
// owns the transaction).
#pragma once

#include <string_view>

#include "common/boundary_text.h"
#include "db/query.h"

namespace medtide::file_exchange {

// The exchange of a new inpatient interface. The caller has set in TYbjk the
// interface code (the node of the order's items and the request's first
// line), the display name, the admission number, the operator and the log
// folder, and in TBrxx the patient's name. 1 when the reply of the requested
// type came back with the flag "TRUE"; otherwise 0, with the reason in
// AResult (the display name and " 医保接口交互失败!" when the wait was given
// up, the type message when the reply answers another interface).
int Exe_YBJK_FileTrans(db::Query& AQuery, db::Query& AQuery2, std::string_view ADDLSH0,
                       const text::TextOut& AResult);

// The daily-list upload: interface 5001 (single), 5002 (batch) or 5003
// (reversal). Get_YBJK_Dir has run. 1 when the reply came back of the
// requested type; 0 with the type message in AResult when it answers another
// one, 0 without a message when the wait was given up. AID0000 (the upload's
// id) is not consulted.
int Exe_RQD_FileTrans(db::Query& AQuery, db::Query& AQuery2, std::string_view ADDLSH0,
                      const text::TextOut& AResult, double AID0000, double AJKLXBH);

}  // namespace medtide::file_exchange
