// One check every channel runs before it reports an order paid (or a refund
// given). A reply that says so but names another order, or another amount,
// does not answer this order: the money may have moved for something else,
// or not at all. Its outcome is unknown, so it is neither booked nor
// refused: the order is left unresolved (ZXZTBZ "3") with the reply the
// channel has recorded, and the cashier is told why.
//
// What an order's answer must give back unchanged:
//   - the order's fields marked as sent and returned (FSLX00 "2") that hold
//     a value (its merchant serial, its amount), wherever the channel reads
//     its returned fields: the hospital marks so what a reply must carry back;
//   - the order number and amount a channel's reply format may carry (the
//     JKZLDMF platform's HisOrderId and TotalFee, the RB platform's biz_id
//     and total_fee), named by the channel.
// A field the reply does not carry, or the order holds no value for, is not
// compared: many replies name neither. A query whose own code is not its
// success code is not a paid answer at all; each channel tests that before
// it reads a paid state.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels {

// What the final query of an order decided: paid (or refunded), not, or
// nothing that can be booked either way (the order is held unresolved).
enum class QueryOutcome { done, not_done, unresolved };

// The code output of an order held unresolved.
inline constexpr std::string_view kUnresolvedCode = "UNRESOLVED";

// One field of the order: what it sent and what the reply gives back
// (empty: the reply does not carry the field).
struct AnsweredField {
    std::string key;
    std::string sent;
    std::string answered;
};

// Why the answer does not match its order; empty when every field the reply
// carries, and the order holds a value for, is the one sent. Numbers (amounts, numeric serials) compare as
// numbers to the cent, so "12.5" answers "12.50"; other values as trimmed
// texts.
std::string paid_answer_mismatch(const std::vector<AnsweredField>& fields);

// The order's fields it sends and expects back (FSLX00 "2"), each with what
// the reply gives for its key.
std::vector<AnsweredField> echoed_fields(
    const std::vector<FieldRow>& order,
    const std::function<std::string(const std::string& key)>& answered);

// What a paid answer is held to when the reply format itself carries the
// order number and amount under the keys `carried`: each carried key with
// the order's sent value under it, then the order's echoed fields that are
// not carried ones.
std::vector<AnsweredField> carried_and_echoed_fields(
    const std::vector<FieldRow>& order, std::initializer_list<std::string_view> carried,
    const std::function<std::string(const std::string& key)>& answered);

// The value the order sent under `key` (trimmed; the first such field),
// empty when it sent none.
std::string sent_value(const std::vector<FieldRow>& order, std::string_view key);

// Leaves order ADDLSH0 unresolved: ZXZTBZ "3" and the reason in JKXYXX
// (committed when the caller lets the library commit: the mark must
// outlive the failure's rollback). PReCode becomes kUnresolvedCode and
// PERRMSG the reason with what the cashier must do. Passes db::Error on.
void hold_unresolved(db::Query& log, std::string_view ADDLSH0, std::string_view reason,
                     text::Counted& PReCode, text::Counted& PERRMSG);

// The check itself: true when the paid answer may be booked; otherwise the
// order is held unresolved (above) and the answer is false.
bool accept_paid_answer(db::Query& log, std::string_view ADDLSH0,
                        const std::vector<AnsweredField>& fields, text::Counted& PReCode,
                        text::Counted& PERRMSG);

}  // namespace paxtide::channels
