// TBTPay, channel code "BTPAY": an "<xml>" message handed to the vendor's
// automation object "BytePlugin.QcScreenv1" with the action "Recharge" or
// "Refund".
//
// On Linux the automation object is a plug-in library named after its
// program identifier, libBytePlugin.QcScreenv1.so in the host program's
// folder, loaded for one call (as the object is created for one call). It
// exports
//
//   const char* DoAction(const char* action, const char* request);
//
// taking the action and the request (zero-terminated GBK) and answering the
// reply text (zero-terminated GBK, owned by the plug-in and valid until its
// next call or until it is unloaded), or a null pointer when the action
// failed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "paxtide/channels/vendor_pay_object.h"

namespace paxtide::channels {

inline constexpr std::string_view kBtpayProgramId = "BytePlugin.QcScreenv1";
using DoActionEntry = const char* (*)(const char* action, const char* request);

class TBTPay : public TVendorPayObject {
  public:
    TBTPay(db::Query& AQuery00, std::string_view ADDLSH0, db::Query& AQuery02, db::Query& AQuery01);
    static std::shared_ptr<TBTPay> Create(db::Query& AQuery00, std::string_view ADDLSH0,
                                          db::Query& AQuery02, db::Query& AQuery01);

    void get_AnalogData(int Status, std::string& result) override;

  private:
    const Traits& traits() const override;
    std::string build_request() override;
    bool call_vendor(bool refund, const std::string& request, std::string& reply) override;
    bool settle(bool refund, const std::string& reply, text::Counted& PReCode) override;
    bool prepare_refund(text::Counted& PReCode, text::Counted& PERRMSG) override;
    void refund_failed(text::Counted& PERRMSG) override;
};

}  // namespace paxtide::channels
