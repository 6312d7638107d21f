// The payment a refund gives back, as the payment log keeps it: the channels
// that query a refund name the platform's serials of that payment.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace paxtide {

// Reads the payment TJyxx.TKDDH0 of patient TJyxx.BRID00 from BM_ZFRZ00 into
// TJyxx.OrderId_Ord (JYLSH0), TransactionId_Ord (YKTSH0), FKTM00_Ord,
// TK_YCZYXM (its operator's name), JKLXBH_ORD and ZFFS00_ORD; they stay as
// they are when there is no such payment. Passes db::Error on.
void load_refunded_payment(db::Query& general);

// The channel code (ZFQDBM, trimmed) of order ADDLSH0 in BM_ZFRZ00; empty
// when there is no such order. Passes db::Error on.
std::string Get_ZFRZ00_ZFQDBM(db::Query& AQuery, std::string_view ADDLSH0);

}  // namespace paxtide
