#include "platform/window_message.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& receiver_mutex() {
    static std::mutex m;
    return m;
}

WindowMessageReceiver& receiver() {
    static WindowMessageReceiver r;
    return r;
}

}  // namespace

WindowMessageReceiver set_window_message_receiver(WindowMessageReceiver next) {
    std::lock_guard lock(receiver_mutex());
    return std::exchange(receiver(), std::move(next));
}

bool post_window_message(std::uintptr_t window, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam) {
    if (window == 0) return false;
    // Held while the receiver runs, so that a receiver being replaced is
    // never called after set_window_message_receiver has returned it.
    std::lock_guard lock(receiver_mutex());
    if (!receiver()) return false;
    receiver()(window, message, wparam, lparam);
    return true;
}

}  // namespace platform
