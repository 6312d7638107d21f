// The interface of the object-shaped payment channels (YJPAY, BTPAY, AHLEAN,
// AHUNION). The dispatcher holds one channel per transaction in the host
// object's FPayInterface slot; the polling and simulation forms hold the same
// interface to call back into the channel while they are open.
//
// It sits at the bottom of the library because the host object holds the
// running channel and the forms call back into it; the channels implement it.
//
// Reference counting is std::shared_ptr: whoever holds the interface keeps
// the channel alive, and the last release frees it (and the vendor library
// it loaded).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"

namespace paxtide::channels {

// Order states a channel reports from the vendor's reply.
inline constexpr int kStatusCallFailed = -2;  // no status: the call itself failed
inline constexpr int kStatusFailed = -1;
inline constexpr int kStatusWaiting = 1;  // the payer has not finished yet
inline constexpr int kStatusSucceeded = 2;

class IPayInterface {
  public:
    virtual ~IPayInterface() = default;

    // One payment or refund of order ADDLSH0. PReCode and PERRMSG receive the
    // code and message for the caller, PMsgMx0 the raw vendor reply. True when
    // the transaction succeeded.
    virtual bool pay(std::string_view ADDLSH0, text::Counted& PReCode, std::string& PMsgMx0,
                     text::Counted& PERRMSG) = 0;
    // One order-status query of a polling cycle (JFBZ00 "0" pay, "1" refund;
    // ACXNum from 1); progress lines are appended to MsgList.
    virtual int payQuery(std::string_view JFBZ00, int ACXNum,
                         std::vector<std::string>& MsgList) = 0;
    // The final status query after the polling form has closed.
    virtual int payQueryLast(std::string_view JFBZ00) = 0;
    // A canned vendor reply for the simulation form: 1 success-like, 2 the
    // success reply built from the order's own rows, -1 failed, -2 call error.
    virtual void get_AnalogData(int Status, std::string& result) = 0;
    virtual void test() = 0;
    // Terminal sign-in; Pmsg receives the terminal's message.
    virtual bool SignIn(std::string& Pmsg) = 0;
};

using PayInterfacePtr = std::shared_ptr<IPayInterface>;

}  // namespace paxtide::channels
