// What the four object channels have in common: the reply fields every one
// of them keeps, the three queries borrowed from the host object, and the
// simulation hook that shows the operator the request and lets him choose or
// edit the reply.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "db/query.h"
#include "paxtide/context/pay_interface.h"

namespace paxtide::channels {

class TPayObject : public IPayInterface, public std::enable_shared_from_this<TPayObject> {
  public:
    // Borrows the three queries (the dispatcher passes its temporary queries
    // 1, 3 and 2 in this order) and keeps the order serial.
    TPayObject(db::Query& AQuery00, std::string_view ADDLSH0, db::Query& AQuery02,
               db::Query& AQuery01);

    // Placeholders of the interface that no caller invokes on these channels.
    int payQuery(std::string_view JFBZ00, int ACXNum, std::vector<std::string>& MsgList) override;
    int payQueryLast(std::string_view JFBZ00) override;
    void test() override {}
    bool SignIn(std::string& Pmsg) override;

  protected:
    // The simulation form: the reply starts as the call-error reply; the
    // operator's reply replaces it when he closes the form with OK and has
    // given one. Runs on the host thread (from a worker it is handed over).
    void Exe_Virtual(std::string_view request, std::string_view name, std::string& reply,
                     std::string_view code);

    std::string Ferrorcode;
    std::string FMessage;
    std::string FDDLSH0;
    std::string FpayOrderId;
    int FAllStatus = kStatusCallFailed;
    // Why the vendor could not be called (a library that is missing or
    // cannot be used, an error inside the call), for the message output.
    std::string FVendorFailure;
    // Reads the order's rows; records the exchange; commits and reads single
    // values.
    db::Query* FQuery00;
    db::Query* FQuery01;
    db::Query* FQuery02;
};

}  // namespace paxtide::channels
