// What the RB channel's payment, order query and cancellation share: the
// service call that never throws, the simulated-interaction decision and
// the working values of a call.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels::rb {

inline constexpr std::string_view kTag = ".睿博支付平台";

// One call of the payment service (IWindowPayWebServiceV2 at
// TJyxx.serveraddr). A call that failed leaves the reply empty and says why
// in `error`; `outcome_unknown` when the request went out and no answer came
// back, so the platform may have acted on it.
struct ServiceAnswer {
    std::string reply;
    std::string error;
    bool outcome_unknown = false;
};
ServiceAnswer call_service(std::string_view operation, std::string_view document);

// Whether this transaction only simulates its interaction ("Y") or reaches
// the platform ("N"): a method in the side's simulated list (MZMLZFFS /
// ZYMLZFFS, whole numbers between commas) is simulated; otherwise the
// payment detail decides as for the other barcode channels. PAY_Virtual_Open
// "Y" simulates everything.
std::string simulated_interaction(db::Query& general);

// The hospital's id and signing key at the platform for the call's side.
std::string hospital_id();
std::string signing_key();

// What a reply that says "paid" must give back unchanged: the order number
// and amount it carries (biz_id, total_fee), and the fields the hospital
// marked to come back, against what order `order` sent.
std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           std::string_view reply);

// The polling form, then the final order query (qryPayStatus, qryRefund):
// done when the payment was made or the refund given. A query whose own
// result is not success decides nothing (not done); one that says "paid"
// with a code that says otherwise, or for another order or amount, leaves
// the order unresolved. PReCode, PERRMSG and PMsgMx0 take the query's
// outcome.
QueryOutcome query_order(db::Query& log, db::Query& general, const std::string& serial,
                         const std::vector<FieldRow>& order, text::Counted& PReCode,
                         text::Counted& PERRMSG, std::string& PMsgMx0);

// Cancels a payment the query did not show as made (reverseOrder); the call
// has failed either way, PReCode, PERRMSG and PMsgMx0 say how the
// cancellation went.
void cancel_payment(db::Query& log, const std::string& serial, text::Counted& PReCode,
                    text::Counted& PERRMSG, std::string& PMsgMx0);

}  // namespace paxtide::channels::rb
