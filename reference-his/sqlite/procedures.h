// Stored procedures of the reference HIS, registered on a SQLite connection
// as callbacks (a server database defines them in its own schema instead).
#pragma once

#include "hisdb.h"

namespace refhis::sqlite_ref {

void register_procedures(hisdb* db);

// Registration in the payment log and the POS journal of platform-client
// payments (payment_log_procedures.cpp).
void register_payment_log_procedures(hisdb* db);

// Top-up and withdrawal of the patients' prepaid accounts
// (prepaid_account_procedures.cpp).
void register_prepaid_account_procedures(hisdb* db);

// Orders of the vendor channels, the wristband bedside-card orders and the
// wristband numbers (channel_order_procedures.cpp).
void register_channel_order_procedures(hisdb* db);

// The prepaid platforms' top-ups and one-card recharges
// (prepaid_platform_procedures.cpp).
void register_prepaid_platform_procedures(hisdb* db);

// The matching of the prepaid platforms' statements
// (reconciliation_procedures.cpp).
void register_reconciliation_procedures(hisdb* db);

}  // namespace refhis::sqlite_ref
