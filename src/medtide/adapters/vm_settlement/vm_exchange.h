// The exchanges with the VM vendor's HTTP services: the multi-point
// settlement (Exe_VM_DDJS_HTTP_Post) and the mobile settlement
// (Exe_VM_YDJS_HTTP_Post). Each posts the XML request built from the order's
// items, reads the XML answer and writes it back into the message store.
#pragma once

#include <string_view>

#include "db/query.h"
#include "medtide/adapters/vendor_outcome.h"

namespace medtide::adapters::vm_settlement {

// The content type both services are posted with.
inline constexpr std::string_view kXmlContentType = "text/xml; Charset=UTF-8";
// The mobile service's read time-out, whatever the settings say.
inline constexpr long kMobileReadTimeoutMs = 30000;

// One multi-point call for order ADDLSH0 and interface AJKLXBH on the side of
// the context: the voucher's token when the HIS gave a voucher order, the
// request posted to chargeaddress (with "/settlement" for 20014) within
// ReadTimeout, or the built-in answer in simulation. The answer's result,
// msg and arrears (qfje00, into TJkxx.QFJE00) come back in the outcome and
// the store; true when result is "0". A failure of the exchange is code "1"
// with "http访问异常,原因:" and its text, and leaves the returned values of
// the order's items as they were. Nothing escapes.
bool Exe_VM_DDJS_HTTP_Post(db::Query& AQuery, db::Query& AQryUpdate, std::string_view ADDLSH0,
                           double AJKLXBH, VendorOutcome out);

// The mobile settlement: the same with the context's token, the address
// serveraddr as it stands, 30 000 ms, and the answer's code and message;
// true when code is "0".
bool Exe_VM_YDJS_HTTP_Post(db::Query& AQuery, db::Query& AQryUpdate, std::string_view ADDLSH0,
                           double AJKLXBH, VendorOutcome out);

}  // namespace medtide::adapters::vm_settlement
