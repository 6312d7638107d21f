// What every object channel does the same way: the log context and progress
// lines of an exchange, the order's field rows, the simulated-success rule,
// and amounts written as the messages want them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/whole_number.h"
#include "paxtide/entry/pay_main.h"

namespace paxtide::channels {

// Log line prefixes of an exchange.
inline constexpr std::string_view kStepPrefix = "----------------------";
inline constexpr std::string_view kBeginPrefix = "▼--------------------";
inline constexpr std::string_view kEndPrefix = "▲--------------------";
inline constexpr std::string_view kStepSuffix = "----------------------";
inline constexpr std::string_view kPayLogTitle = "医院统一支付平台日志";

// TJyxx.LogTem := "[serial][patient id_name]" + tag + ".门诊"/".住院" + "." +
// the direction word (pay_word for JFBZ00 "0", refund_word otherwise), and
// TJyxx.Log_Title := the payment platform's log title.
void set_log_context(std::string_view serial, std::string_view tag, std::string_view pay_word,
                     std::string_view refund_word);

// A whole line into the payment log (when the log is on).
void log_line(std::string_view text);
// "----------------------" + LogTem + label.
void log_step(std::string_view label);
// The opening (".begin") and closing (".end") lines of an exchange.
void log_begin();
void log_end();

// One message field of an order (a BM_ZFRZMX row). Everything is trimmed but
// VALUE0 and XML000: fixed-width messages need their values as stored.
struct FieldRow {
    std::string CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, SFJM00, XML000;
    int MXID00 = 0;
    int BWCD00 = 0;
};

// The order's field rows in MXID00 order. Passes db::Error on.
std::vector<FieldRow> order_rows(db::Query& query, std::string_view serial);
// Returned fields: FSLX00 "1" or "2".
bool is_returned(const FieldRow& row);

// "N" when the payment method is one of the channel's real-interaction
// methods, "Y" (simulate a successful interaction) otherwise.
std::string simulated_success_flag(double method, std::initializer_list<double> real_methods);

// An amount as "0.00" (absolute value when asked).
std::string amount_text(double amount);

// The host object of the running call (its stored-procedure components);
// throws when there is none.
TFrmPayMain& host_object();

// The direction of the transaction in the context: JFBZ00 "1".
bool is_refund();
bool is_outpatient();
bool is_inpatient();

// The outpatient refund hold of the refund mode "Y" (SF_SF_PAY_TKDJJE_DJ on
// the channel's name), logged as the freeze step. False (stop before the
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

}  // namespace paxtide::channels
