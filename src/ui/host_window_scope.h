// For the length of an export call the library's windows belong to the host's
// window, and what an unattended renderer answers on its own goes to the
// calling library's log. Both are put back afterwards, so a call nested in
// the other library's call leaves that one as it was.
#pragma once

#include <cstdint>
#include <utility>

#include "ui/prompts.h"
#include "ui/renderer.h"

namespace ui {

class HostWindowScope {
  public:
    HostWindowScope(std::uintptr_t window, MessageSink sink)
        : previous_window_(owner_window()), previous_sink_(set_message_sink(std::move(sink))) {
        set_owner_window(window);
    }
    ~HostWindowScope() {
        set_message_sink(std::move(previous_sink_));
        set_owner_window(previous_window_);
    }
    HostWindowScope(const HostWindowScope&) = delete;
    HostWindowScope& operator=(const HostWindowScope&) = delete;

  private:
    std::uintptr_t previous_window_;
    MessageSink previous_sink_;
};

}  // namespace ui
