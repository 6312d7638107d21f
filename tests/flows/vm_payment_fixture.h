// The VM platform of a cashier's day: an HTTP peer on loopback answering
// GETs in JSON as the test scripts it, with the hospital's settings pointing
// at it.
#pragma once

#include <string>
#include <vector>

#include "platform_peer.h"
#include "vendor_dispatch_fixture.h"

namespace flows {
namespace vm_platform {

inline constexpr const char* kPay = "GET /qroUP/zhifu/pay";
inline constexpr const char* kQuery = "GET /qroUP/pay/querystatus";
inline constexpr const char* kRefund = "GET /qroUP/pay/refund";

// A reply of the platform.
inline std::string vm(const std::string& result, const std::string& status = "",
                      const std::string& id = "VM-PT-1") {
    std::string json = "{\"result\":\"" + result + "\",\"faildes\":\"平台说明\",\"id\":\"" + id +
                       "\",\"channel_id\":\"VM-QD-1\"";
    if (!status.empty()) json += ",\"status\":\"" + status + "\"";
    return json + "}";
}

}  // namespace vm_platform

class VmDay : public VendorDay {
  protected:
    void SetUp() override {
        VendorDay::SetUp();
        configure();
    }

  public:
    // The hospital's settings and the platform's address.
    void configure() {
        route("VMPAY");
        setting("PAY_Virtual_Open", "N");
        setting("serveraddr", peer_.url(""));
        setting("serveraddr_tk", peer_.url(""));
        setting("appid", "VM-HOSP");
        setting("VMPAY_KEY", "K9Z2");
    }
    std::vector<paxtide::testing::PlatformPeer::Request> gets(const std::string& route) const {
        std::vector<paxtide::testing::PlatformPeer::Request> out;
        for (const auto& r : peer_.requests()) {
            if (r.method + " " + r.path == route) out.push_back(r);
        }
        return out;
    }
    paxtide::testing::PlatformPeer peer_;
};

}  // namespace flows
