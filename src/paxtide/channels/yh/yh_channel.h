// The YH platform ("易惠支付平台", channel codes "YHZF" and "YHPAY",
// parameter letter "Y") as the three-pay export reaches it: the platform
// client payclient.dll is set up with the hospital's service address and
// credentials, then carries the trade of the order, both as JSON built from
// the order's rows; "000000" is success. The platform client keeps its own
// records and has no order query here: a trade the client took and answered
// with nothing readable is left unresolved on the order, to be settled
// against the platform's records.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide::channels {

// The set-up, then the trade of interface type AJKLXBH for order ADDLSH0.
// AQuery builds the requests and records them on the order. AReCode receives
// the platform's code, AErrmsg its message (a failed set-up's prefixed
// "设置服务失败:"), AMsgMx0 its reply. True when the trade reply's code is
// "000000" and the reply answers this order. Nothing escapes as an
// exception.
bool Exe_YH_PAY(db::Query& AQuery, std::string_view ADDLSH0, double AJKLXBH, text::Counted& AReCode,
                text::Counted& AErrmsg, std::string& AMsgMx0);

}  // namespace paxtide::channels
