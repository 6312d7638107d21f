// The bank terminal's library MisPos.dll (in the host program's folder),
// loaded for one call and released after it. Its entry BankTrans takes the
// fixed-width input record TInputBuf and fills the output record TOutputBuf
// (context/transaction_context.h lays both out byte for byte). How an
// order's data maps onto the input record, and how the terminal's reply is
// to be judged, is not settled: no payment path drives the terminal, and
// the output record is not read.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide::channels {

using BankTransEntry = int (*)(TInputBuf* input, TOutputBuf* output);

// The result of Exe_MisPos_Dll when the terminal could not be called.
inline constexpr int kMisPosNotCalled = -1;

// Hands AInputBuf and AOutPutBuf to BankTrans and returns its result. A
// missing library, one the loader refuses and one without BankTrans are
// shown to the operator (caption "调用MisPos.dll失败!") and logged, and no
// terminal call is made (kMisPosNotCalled); so is an exception out of the
// library.
int Exe_MisPos_Dll(TInputBuf& AInputBuf, TOutputBuf& AOutPutBuf);

// A terminal amount in cents (up to twelve digits) as yuan: "000000012345"
// gives "123.45"; an empty text gives "0".
std::string POS_OutAmountFormat(std::string_view APOSJYJE);

// The ZHLDZF channel. It was only ever a placeholder that drove the
// terminal with a dummy transaction of 0.01 and reported success whatever
// happened; it makes no terminal call: PERRMSG says the channel is not
// available and the answer is false, so nothing is booked as paid.
bool Exe_ZHLDZF_PAY(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02,
                    std::string_view ADDLSH0, text::Counted& PReCode, text::Counted& PERRMSG,
                    std::string& PMsgMx0);

}  // namespace paxtide::channels
