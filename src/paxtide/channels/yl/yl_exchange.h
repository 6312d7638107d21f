// What the YL channel's payment and its final order query share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/paid_answer_check.h"
#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels::yl {

inline constexpr std::string_view kTag = ".医联支付平台";
inline constexpr std::string_view kChannel = "YLPAY";
inline constexpr std::string_view kPlatform = "医联支付平台";
inline constexpr std::string_view kSuccess = "00";

// One exchange with pay_client.dll, or its canned stand-in.
struct Answer {
    int result = -1;       // the library's result (0 for a canned reply)
    std::string reply;     // the reply text (UTF-8)
    std::string code;      // "-9999" when the library failed
    std::string error;     // why
    bool reached = false;  // the request was handed to the library
};

// Sends `request` to the library.
Answer call_library(const std::string& request);

// A canned reply standing in for the library (simulation): result 0.
Answer canned(std::string_view reply);

// The order's fields sent and expected back (FSLX00 "2"), each with the
// element of the same name in `reply`.
std::vector<AnsweredField> answered_fields(const std::vector<FieldRow>& order,
                                           const std::string& reply);

// After an answer that left the outcome open: the polling form, then the
// final query. True when the query shows the money moved (PReCode "00");
// otherwise PReCode and PERRMSG say why: failed for good (the trade state),
// or unresolved (the order marked so and the mark committed when the caller
// lets the library commit).
bool query_order(db::Query& log, db::Query& fields, db::Query& general,
                 const std::vector<FieldRow>& order, const std::string& serial,
                 text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0);

}  // namespace paxtide::channels::yl
