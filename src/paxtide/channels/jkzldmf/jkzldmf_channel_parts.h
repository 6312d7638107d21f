// What the JKZLDMF payment, query and cancellation have in common: the start
// of a call, the connectivity check, the platform's XML replies, the form
// fields of queries and cancellations, and the write-back of returned fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/jkzldmf/jkzldmf_reply.h"
#include "paxtide/channels/paid_answer_check.h"

namespace paxtide::channels::jkzldmf {

inline constexpr std::string_view kChannel = "JKZLPAY";

// Clears the caller's outputs and the call's working values, loads the
// hospital id, decides the simulated interaction and sets the log context.
void start_call(db::Query& general, std::string_view serial, text::Counted& PReCode,
                text::Counted& PERRMSG, std::string& PMsgMx0);

// The connectivity check; false (with PReCode and PERRMSG set) when the
// platform cannot be reached.
bool check_connectivity(text::Counted& PReCode, text::Counted& PERRMSG);

// The order's sent fields (FSLX00 "0" or "2", from its field rows read by
// order_rows) as "key=value"; the rows' XML000 joined with "&" become
// TJyxx.InXmlStr.
std::vector<std::string> sent_fields(const std::vector<FieldRow>& order);

// The fields of a query (cancel false) or cancellation (cancel true) of the
// transaction: for a refund the refunded payment must have been read
// (read_refunded_payment).
std::vector<std::string> order_fields(std::string_view serial, bool cancel);
void read_refunded_payment(db::Query& general, std::string_view serial);

// The returned fields (FSLX00 "1" or "2") of the order's field rows written
// back from the reply. Nothing between the request and the reply changes the
// rows, so the ones the request was built from serve.
void write_back(const std::vector<FieldRow>& order, db::Query& log, std::string_view serial,
                const std::string& xml);

// The simulated interaction: TJyxx.SFMNJH "Y".
bool simulated();

// What a reply that says "paid" must give back unchanged: the order number
// and amount the platform's replies carry (HisOrderId, TotalFee), and the
// order's fields sent and expected back.
std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           std::string_view serial, const Reply& reply,
                                           const std::string& xml);

// A channel state that says the payment did not happen or no longer stands
// (WeChat NOTPAY, CLOSED, REVOKED, USERPAYING, PAYERROR, REFUND; Alipay
// WAIT_BUYER_PAY, TRADE_CLOSED): a query answering "paid" with it
// contradicts itself.
bool unpaid_state(std::string_view TradeState);

}  // namespace paxtide::channels::jkzldmf
