// Neither library is re-entrant: its context is one per process. A guard is
// held for the length of one call; a call that enters while another runs (a
// second thread, or a host timer firing inside a modal form of the library)
// finds it taken and must leave the context alone.
#pragma once

#include <atomic>

namespace common {

class CallGuard {
  public:
    explicit CallGuard(std::atomic<bool>& running)
        : running_(running), owned_(!running.exchange(true)) {}
    ~CallGuard() {
        if (owned_) running_.store(false);
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
    explicit operator bool() const { return owned_; }

  private:
    std::atomic<bool>& running_;
    bool owned_;
};

}  // namespace common
