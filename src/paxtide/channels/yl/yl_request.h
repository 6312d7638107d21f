// The YL platform's requests: a GBK XML document (declared so; the library
// call converts it) whose header and body are the order's field rows, each
// row's element-tagged snippet on a line of its own. Built from rows already
// read, so that the documents can be checked without a database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels::yl {

// The function number of the order query.
inline constexpr std::string_view kQueryFunction = "YLPAY.01.01.03";

// The payment or refund: the sent rows (FSLX00 "0" or "2") of the groups
// "header" and "body" (either case), in the rows' order.
std::string payment_document(const std::vector<FieldRow>& order);

// The order query of order `serial`: the query's function number, `sign`
// (the hospital's id at the platform for the side), the serial as serial_no
// and as refund_no (a refund) or charge_no (a payment), the direction as
// trade_type, then the order's body rows that describe the payer and the
// desk (pay_way, card_no, card_type, account_type, operator_id,
// operator_name, patient_id, charge_type).
std::string query_document(const std::vector<FieldRow>& order, std::string_view serial,
                           std::string_view direction, std::string_view sign);

}  // namespace paxtide::channels::yl
