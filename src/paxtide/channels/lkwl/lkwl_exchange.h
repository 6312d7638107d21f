// What the LKWL channel's payment and its stand-alone order query share: the
// service call that never throws, the simulation catalogue's replies, the
// log's section lines and the fields a paid answer is held to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/channels/soap/soap_client.h"
#include "paxtide/forms/simulation_replies.h"
#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels::lkwl {

inline constexpr std::string_view kPlatform = "联空网络支付平台";

// One call of the hospital web service at `url`. A call that failed leaves
// the reply empty and says why in `error`; `outcome_unknown` when the
// request went out and no answer came back, so the platform may have acted
// on it.
struct Answer {
    std::string reply;
    std::string error;
    bool outcome_unknown = false;
};
Answer call_service(std::string_view url, std::string_view operation, std::string_view document);

// The catalogue's reply in place of the platform's: the refusal when the
// switch given (PAY_Virtual_Error, PAY_Virtual_Query) is "Y".
std::string_view simulated_reply(std::string_view failure_switch);

// The log's dashes and a section line: 54 dashes, the word, 54 dashes.
std::string dashes_54();
std::string dashes_62();
void section(std::string_view word);

// What a reply that says "paid" must give back unchanged: the order number
// and amount it carries (OutTradeNo, TotalAmount) and the fields the
// hospital marked to come back, against what order `order` sent.
std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           std::string_view reply);

}  // namespace paxtide::channels::lkwl
