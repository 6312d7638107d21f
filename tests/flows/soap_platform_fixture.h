// A payment platform's web service on loopback for a cashier's day: the
// test scripts the answers to each operation, and the order's returned
// fields can be read back.
#pragma once

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform_peer.h"
#include "vendor_dispatch_fixture.h"

namespace flows {

class SoapPlatformDay : public VendorDay {
  public:
    using SoapAnswer = paxtide::testing::PlatformPeer::SoapAnswer;

  protected:
    void TearDown() override {
        unsetenv("PAXTIDE_SERVICE_TIMEOUT_MS");
        VendorDay::TearDown();
    }

    // The next scripted answer to `operation`, or `none` when the test
    // scripted nothing for it; the caller holds mutex_.
    SoapAnswer scripted(const std::string& operation, SoapAnswer none) {
        auto& queue = script_[operation];
        if (queue.empty()) return none;
        SoapAnswer answer = queue.front();
        if (queue.size() > 1) queue.pop_front();
        return answer;
    }

  public:
    // The platform's next answers to an operation (the last one repeats).
    void then(const std::string& operation, SoapAnswer answer) {
        std::lock_guard lock(mutex_);
        script_[operation].push_back(std::move(answer));
    }
    void then(const std::string& operation, const std::string& reply) {
        then(operation, SoapAnswer{reply});
    }

    // What the order kept of the platform's reply under `key`.
    std::string returned(const std::string& serial, const std::string& key) {
        return scalar("select coalesce(JKFHZ0,'') from BM_ZFRZMX where DDLSH0='" + serial +
                      "' and ZDBM00='" + key + "'");
    }

    paxtide::testing::PlatformPeer peer_;
    std::mutex mutex_;
    std::map<std::string, std::deque<SoapAnswer>> script_;
};

}  // namespace flows
