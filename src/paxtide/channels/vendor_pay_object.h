// The exchange the BTPAY, AHLEAN and AHUNION channels share: a payment is
// one "Recharge", a refund one "Refund" (after the hospital's own refund
// step), each built from the order's rows, recorded as steps "100", "101"
// and "102" of the payment log, answered by the vendor, a simulated success
// or the simulation form, and read back into the order's returned fields.
// The members differ only in the hooks below.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/pay_object.h"

namespace paxtide::channels {

class TVendorPayObject : public TPayObject {
  public:
    using TPayObject::TPayObject;

    bool pay(std::string_view ADDLSH0, text::Counted& PReCode, std::string& PMsgMx0,
             text::Counted& PERRMSG) override;

  protected:
    struct Traits {
        std::string_view tag;       // in LogTem, e.g. ".拜特支付"
        std::string_view pay_word;  // direction words in LogTem
        std::string_view refund_word;
        std::string_view log_name;         // "...接口发送报文:" / "...接口返回报文:"
        std::vector<double> real_methods;  // payment methods the vendor really handles
        std::string_view pay_name, pay_code, refund_name, refund_code;  // simulation form
    };
    virtual const Traits& traits() const = 0;

    bool Recharge(text::Counted& PReCode, std::string& PMsgMx0, text::Counted& PERRMSG);
    bool Refund(text::Counted& PReCode, std::string& PMsgMx0, text::Counted& PERRMSG);

    virtual std::string build_request() = 0;
    // The vendor's reply to the request; false when the vendor step failed
    // (the operator has been told why). May raise for a library that cannot
    // be used at all.
    virtual bool call_vendor(bool refund, const std::string& request, std::string& reply) = 0;
    // Reads the reply (Ferrorcode, FMessage, the order's returned fields),
    // sets PReCode and answers whether the transaction succeeded.
    virtual bool settle(bool refund, const std::string& reply, text::Counted& PReCode) = 0;
    // The hospital's own step before a refund reaches the vendor; false
    // stops the refund (PReCode and PERRMSG say why).
    virtual bool prepare_refund(text::Counted& PReCode, text::Counted& PERRMSG) = 0;
    // A refund the vendor did not carry out: what the hospital undoes and
    // tells the operator.
    virtual void refund_failed(text::Counted& PERRMSG) = 0;

    // Writes a returned value into the order's row and logs it; the value
    // is kept for the check of a paid answer against its order.
    void store_returned(const FieldRow& row, const std::string& value);

  private:
    std::map<std::string, std::string> FAnswered;
    bool exchange(bool refund, text::Counted& PReCode, std::string& PMsgMx0,
                  text::Counted& PERRMSG);
};

}  // namespace paxtide::channels
