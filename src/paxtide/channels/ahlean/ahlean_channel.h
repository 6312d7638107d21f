// TAhLeanPay, channel code "AHLEAN": a pipe-delimited message
// ("#*|v1|v2|...|*#") spoken through Quillet.dll in the host program's folder,
// loaded and freed around every call. Its pay runs on the worker thread
// TThreadAhLeanPay while the host thread shows TFrm_ShowWaiting_new; it moves
// beginEndFlag to "1" on entry and to "2" on every way out.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "paxtide/channels/ah_pay_object.h"

namespace paxtide::channels {

using HisLeanPayEntry = int (*)(const char* init_path, const char* request, char* reply,
                                int reply_size);

class TAhLeanPay : public TAhPayObject {
  public:
    using TAhPayObject::TAhPayObject;
    static std::shared_ptr<TAhLeanPay> Create(db::Query& AQuery00, std::string_view ADDLSH0,
                                              db::Query& AQuery02, db::Query& AQuery01);

    bool pay(std::string_view ADDLSH0, text::Counted& PReCode, std::string& PMsgMx0,
             text::Counted& PERRMSG) override;

  private:
    const Traits& traits() const override;
    std::string_view channel_code() const override { return "AHLEAN"; }
    std::string build_request() override;
    bool call_vendor(bool refund, const std::string& request, std::string& reply) override;
    bool settle(bool refund, const std::string& reply, text::Counted& PReCode) override;
};

}  // namespace paxtide::channels
