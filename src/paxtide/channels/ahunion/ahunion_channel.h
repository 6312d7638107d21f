// TAhUnionPay, channel code "AHUNION": a fixed-width bank-terminal message
// spoken through Brenmoor.dll in the host program's folder, which stays
// loaded for the life of the channel. The terminal must be signed in
// (SignIn) before refunds.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "paxtide/channels/ah_pay_object.h"

namespace paxtide::channels {

using HisUnionPayEntry = int (*)(const char* request, char* reply, int reply_size);

class TAhUnionPay : public TAhPayObject {
  public:
    using TAhPayObject::TAhPayObject;
    static std::shared_ptr<TAhUnionPay> Create(db::Query& AQuery00, std::string_view ADDLSH0,
                                               db::Query& AQuery02, db::Query& AQuery01);

    // 2: a fixed-width success sample; the others as the pipe samples.
    void get_AnalogData(int Status, std::string& result) override;
    // Signs the terminal in with the message the hospital database builds;
    // Pmsg, TJyxx.ERRMSG and TJyxx.respCode receive the terminal's answer.
    bool SignIn(std::string& Pmsg) override;

  private:
    const Traits& traits() const override;
    std::string_view channel_code() const override { return "AHUNION"; }
    std::string build_request() override;
    bool call_vendor(bool refund, const std::string& request, std::string& reply) override;
    bool settle(bool refund, const std::string& reply, text::Counted& PReCode) override;
    void refund_failed(text::Counted& PERRMSG) override;

    HisUnionPayEntry His_Union_Pay = nullptr;
};

}  // namespace paxtide::channels
