// The general payment dispatch: which vendor channel serves an order, running
// it, and turning its answer into the export's result with the hospital's
// confirmation or rollback. Shared by the general payment export and the
// vendor-object flows of the bank-terminal and scan-code vendors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "paxtide/hospital/pay_main.h"

namespace paxtide {

// The code output of every failure of the dispatcher's exports: whatever a
// channel answered, a failure never reaches the host as a success code.
inline constexpr std::string_view kVendorFailureCode = "fail";

// The channels the dispatcher knows, in the order it tests for them.
enum class VendorRoute {
    platform_client,  // YHZF / YHPAY / "Y": only through the platform-client exports
    vm,               // QROF / VMPAY / "M"
    lkwl,             // LKWL / LKWLPAY / "P"
    zhldzf,           // ZHLDZF
    jkzldmf,          // JKZLPAY / "R"
    yl,               // YLPAY / "Q"
    rbpay,            // RBZF / RBPAY
    yjpay,            // YJPAY / "J"
    btpay,            // BTPAY / "T"
    undefined,
};

// The route of channel code ZFQDBM or the caller's parameter letter XTCSZ0
// (compared in upper case); the first row of the table that matches wins.
VendorRoute route_vendor(std::string_view ZFQDBM, std::string_view XTCSZ0);

// True when reply code AJKFHBM is the success code of the channel named by
// ACJJKBM or by the letter AXTCS00.
bool Get_JK_Result(std::string_view AXTCS00, std::string_view ACJJKBM, std::string_view AJKFHBM);

// The wristband vendor's display name (AJKLX00 "1"), empty for anything else.
std::string Get_JKCJMC(std::string_view AJKLX00, std::string_view ACJBM00);

// Runs the route's channel on order TJyxx.DDLSH0: TJyxx.result says whether
// the exchange worked; respCode, ERRMSG and MsgMx0 hold the channel's code,
// message and raw reply. An object channel lives in FPayInterface for the
// exchange only.
void run_vendor_channel(TFrmPayMain& main, VendorRoute route);

// How an exchange ended, as the flow judged it.
struct ExchangeVerdict {
    bool exchanged = false;       // the channel call itself worked
    bool paid = false;            // the reply means the money moved
    bool hospital_first = false;  // the refund was made inside the hospital first
    bool refund_undone = false;   // the vendor refused and the hospital refund was undone
    // The caller committed what the exchange wrote and has only read since:
    // there is nothing to commit before the confirmation.
    bool committed = false;
};

// Confirms a paid order or rolls back and tells the operator why: 0 done
// (also when the hospital refunded first and the vendor refused), 100 the
// exchange failed, 101 not paid, 102 the confirmation failed. With 101 the
// code becomes kVendorFailureCode and the message says what failed (the
// channel's code stays in the payment log); with 100 a channel code that
// means success on the channel (a cancelled order's) becomes it too.
int32_t conclude_exchange(TFrmPayMain& main, const ExchangeVerdict& verdict);

// Registers the order of the context with the in-hospital procedure of its
// side, into TJyxx.DDLSH0/respCode/ERRMSG. On refusal: the operator's dialog,
// "Rollback", and false.
bool register_vendor_order(TFrmPayMain& main);

}  // namespace paxtide
