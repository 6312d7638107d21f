// What every channel does the same way: the simulated-success rule, amounts
// written as the messages want them, the host object of the running call and
// the refund holds taken before a refund reaches the vendor. The exchange's
// log lines are in context/exchange_log.h, the order's field rows in
// hospital/order_fields.h.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/whole_number.h"
#include "paxtide/context/exchange_log.h"
#include "paxtide/hospital/order_fields.h"
#include "paxtide/hospital/pay_main.h"

namespace paxtide::channels {

// "N" when the payment method is one of the channel's real-interaction
// methods, "Y" (simulate a successful interaction) otherwise.
std::string simulated_success_flag(double method, std::initializer_list<double> real_methods);

// An amount as "0.00" (absolute value when asked).
std::string amount_text(double amount);

// The host object of the running call (its stored-procedure components);
// throws when there is none.
TFrmPayMain& host_object();

// The outpatient refund hold of the refund mode "Y" (SF_SF_PAY_TKDJJE_DJ on
// the channel's name), logged as the freeze step; TJyxx.ZHDJZT "Y" when an
// amount was held, "N" when none was. False (stop before the
// vendor, PReCode "0" and PERRMSG saying why) when the hold failed: a refund
// sent without its hold could be paid out twice.
bool hold_outpatient_refund(db::Query& work, std::string_view channel, std::string_view serial,
                            text::Counted& PReCode, text::Counted& PERRMSG);

// The inpatient refund hold every object channel runs before an inpatient
// refund reaches the vendor: SF_SF_PAY_TKDJJE_DJ on the channel's name. Its
// result goes to YNTKMS_Result and is logged with `message_prefix`. 0: the
// hold's work is rolled back, PReCode is emptied, PERRMSG takes the hold's
// message, JKZXZTBZ becomes "N" and the answer is false (stop before the
// vendor). 1: committed when the caller asked for commits. 2: nothing to do.
bool hold_inpatient_refund(db::Query& work, db::Query& general, std::string_view channel,
                           std::string_view serial, std::string_view message_prefix,
                           text::Counted& PReCode, text::Counted& PERRMSG);

// The side's list of methods that only simulate their exchange (MZMLZFFS
// outpatient, ZYMLZFFS inpatient; whole numbers between commas) applied to
// the transaction's method: "Y" listed, "N" not listed, empty when the list
// is empty or "0" (no list). `position` receives where ",method," stands in
// ",list," (from 1; 0 when it does not).
std::string listed_simulation(std::size_t* position = nullptr);

// Whether this transaction only simulates its interaction ("Y") or reaches
// the platform ("N"): barcode methods 24 and 25 reach it, other methods do
// not, and the payment detail's own switches (BM_ZFFSMX) decide for those
// methods and for method 8. PAY_Virtual_Open "Y" simulates everything.
std::string Get_SFMNJH(db::Query& general);

// An order whose outcome the platform left unknown (still open when the
// waiting ended, or a request sent and never answered): marked unresolved on
// its log header, logged, and the cashier told in PERRMSG that it must be
// settled against the platform's records before the payer pays or is
// refunded again; the platform's last words follow. Passes db::Error on.
void leave_unresolved(db::Query& log, std::string_view serial, std::string_view platform,
                      text::Counted& PERRMSG);

// The opening lines of a function channel's exchange: the host's request
// parameters, then one line naming the order, its barcode, refunded order,
// interface, method, (with_detail) payment detail, operator, patient and
// amount.
void log_order_request(std::string_view serial, bool with_detail);

// Writes what the reply returned for each of the order's returned fields
// (FSLX00 "1" or "2", in the rows' order) into its JKFHZ0, non-empty values
// only, each logged. `returned` gives the reply's value for a field key.
void write_back_returned(const std::vector<FieldRow>& order, db::Query& fields,
                         std::string_view serial,
                         const std::function<std::string(const std::string& key)>& returned);

}  // namespace paxtide::channels
