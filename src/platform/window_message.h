// Messages posted to the host's windows, for work that ends after the export
// call has returned (the asynchronous card reading tells the host's form that
// the card has been read). On Windows this is PostMessage to the window
// handle the host gave. Elsewhere a host's windows belong to its own toolkit:
// the host (or a test) sets a receiver that takes each posted message into
// its own event loop.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Called on the posting thread: a receiver only queues the message for its
// own thread and returns.
using WindowMessageReceiver = std::function<void(std::uintptr_t window, std::uint32_t message,
                                                 std::uintptr_t wparam, std::intptr_t lparam)>;

// Sets the process's receiver (an empty one removes it) and returns the one
// it replaces.
WindowMessageReceiver set_window_message_receiver(WindowMessageReceiver receiver);

// Posts the message to the window without waiting for it to be handled.
// False when the window is 0 or nobody receives the host's messages.
bool post_window_message(std::uintptr_t window, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam);

}  // namespace platform
