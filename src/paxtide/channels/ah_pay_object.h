// What the two terminal-side vendors AHLEAN (Quillet.dll, pipe-delimited
// messages) and AHUNION (Brenmoor.dll, fixed-width messages) share: the
// initialisation path taken from the service address, the hospital's own
// refund before the vendor's, and the canned replies of the simulation form.
//
// Their libraries write the reply into the caller's area:
//
//   int His_Lean_Pay(const char* init_path, const char* request,
//                    char* reply, int reply_size);
//   int His_Union_Pay(const char* request, char* reply, int reply_size);
//
// texts zero-terminated GBK; the result is the library's own status.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "paxtide/channels/vendor_pay_object.h"
#include "platform/library.h"

namespace paxtide::channels {

inline constexpr int kAhReplyArea = 8192;

class TAhPayObject : public TVendorPayObject {
  public:
    // FStartInit_Path is the service address of the context at creation.
    TAhPayObject(db::Query& AQuery00, std::string_view ADDLSH0, db::Query& AQuery02,
                 db::Query& AQuery01);

    // 1, -1 and -2: the pipe-delimited samples; 2: a success reply.
    void get_AnalogData(int Status, std::string& result) override;

  protected:
    // Outpatient: the in-hospital-first refund; inpatient: the refund hold on
    // the channel's name.
    bool prepare_refund(text::Counted& PReCode, text::Counted& PERRMSG) override;
    void refund_failed(text::Counted& PERRMSG) override;
    virtual std::string_view channel_code() const = 0;

    // The "missing library" message of both vendors.
    static std::string missing_library_message(const std::string& file);

    std::string FStartInit_Path;
    std::unique_ptr<platform::Library> LibHandle;
};

}  // namespace paxtide::channels
