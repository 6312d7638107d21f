// A one-shot HTTP peer on 127.0.0.1 inside the test host (Winsock): it takes
// one request, keeps it, and sends a canned reply. Enough to check that the
// port's WinHTTP client speaks to a server the way the channels need.
#pragma once

#include <string>
#include <thread>

namespace win32_host {

class LoopbackPeer {
  public:
    // Listens on a free port; `reply` is sent whole (status line, headers, body).
    explicit LoopbackPeer(std::string reply);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }
    // The request as received (headers and body); complete once the reply
    // was sent, that is once the client has its answer.
    const std::string& request() const { return request_; }

  private:
    std::string reply_;
    std::string request_;
    unsigned int listener_ = ~0u;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace win32_host
