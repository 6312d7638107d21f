/*
 * Keeps the installed renderer and the host's owner window in process-wide atomics. pump, wait_ms
 * and the prompts go through whichever renderer is current, falling back to the default one.
 */
#include "ui/renderer.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/renderer_choice.h"

namespace ui {
namespace {

std::atomic<Renderer*> installed{nullptr};
std::atomic<std::uintptr_t> host_window{0};

}  // namespace

Renderer::~Renderer() = default;

std::vector<ModalResult> offered_answers(Buttons b) {
    switch (b) {
        case Buttons::ok:
            return {mrOk};
        case Buttons::ok_cancel:
            return {mrOk, mrCancel};
        case Buttons::yes_no:
            return {mrYes, mrNo};
        case Buttons::yes_no_cancel:
            return {mrYes, mrNo, mrCancel};
        case Buttons::retry_cancel:
            return {mrRetry, mrCancel};
        case Buttons::abort_retry_ignore:
            return {mrAbort, mrRetry, mrIgnore};
    }
    // Reached only for a value outside the enumerators; the one element still gives callers a
    // front().
    return {mrOk};
}

Renderer& renderer() {
    Renderer* r = installed.load(std::memory_order_acquire);
    // Read on every call, so set_renderer affects the next prompt or form.
    return r != nullptr ? *r : default_renderer();
}

Renderer* set_renderer(Renderer* r) {
    return installed.exchange(r, std::memory_order_acq_rel);
}

void pump() {
    renderer().pump();
}

void wait_ms(std::int64_t ms) {
    renderer().wait(ms);
}

void Renderer::wait(std::int64_t ms) {
    // Pumping while the time passes keeps a notice's counter moving.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Pumps in 50 ms slices, so the wait can overrun by about one slice; zero or negative ms
    // returns without pumping.
    while (std::chrono::steady_clock::now() < until) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void set_owner_window(std::uintptr_t window) {
    host_window.store(window, std::memory_order_release);
}

std::uintptr_t owner_window() {
    return host_window.load(std::memory_order_acquire);
}

}  // namespace ui
