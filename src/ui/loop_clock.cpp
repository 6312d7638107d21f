/*
 * Provides the two loop clocks: a real one counting steady-clock milliseconds from construction
 * and sleeping to wait, and a virtual one whose counter moves only through wait_until and advance
 * and maps onto a calendar start for log times.
 */
#include "ui/loop_clock.h"

#include <thread>

namespace ui {

LoopClock::~LoopClock() = default;

RealTimeClock::RealTimeClock() : origin_(std::chrono::steady_clock::now()) {}

std::int64_t RealTimeClock::now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 origin_)
        .count();
}

void RealTimeClock::wait_until(std::int64_t t) {
    // Sleeping to an absolute point means a target already passed returns at once.
    std::this_thread::sleep_until(origin_ + std::chrono::milliseconds(t));
}

VirtualClock::VirtualClock(const platform::DateTime& start)
    : start_(platform::to_time_point(start)) {}

void VirtualClock::wait_until(std::int64_t t) {
    std::int64_t now = now_.load(std::memory_order_acquire);
    // Only moves forward: if another thread has already passed t, the failed exchange reloads now
    // and the loop ends.
    while (now < t && !now_.compare_exchange_weak(now, t, std::memory_order_acq_rel)) {
    }
}

void VirtualClock::advance(std::int64_t ms) {
    if (ms > 0) now_.fetch_add(ms, std::memory_order_acq_rel);
}

platform::DateTime VirtualClock::now() const {
    return platform::from_time_point(start_ + std::chrono::milliseconds(now_ms()));
}

}  // namespace ui
