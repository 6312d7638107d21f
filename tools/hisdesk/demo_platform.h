// A JKZLDMF payment platform on 127.0.0.1 for the length of the demo. It
// plays a payer who is still entering the password when the payment arrives:
// the payment is answered "payer still paying", the first order query "still
// waiting", every later one "paid". It also plays the VM platform, which
// takes a payment at once. Nothing leaves the machine.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace hisdesk {

class DemoPlatform {
  public:
    struct Request {
        std::string method;
        std::string path;
        double at_seconds = 0;  // since the platform started
        std::string answer;     // what the platform told the library, in short
    };

    // Listens on a free port of 127.0.0.1; throws std::runtime_error when it
    // cannot.
    DemoPlatform();
    ~DemoPlatform();
    DemoPlatform(const DemoPlatform&) = delete;
    DemoPlatform& operator=(const DemoPlatform&) = delete;

    // The address the library is given as 'serveraddr': http://127.0.0.1:PORT
    std::string url() const;
    std::vector<Request> requests() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hisdesk
