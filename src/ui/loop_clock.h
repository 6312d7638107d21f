// The time a headless modal loop runs on. Unattended it is the real time and
// the loop sleeps until the next timer is due; in tests it is virtual and the
// loop jumps straight there, so minutes of polling take milliseconds.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/clock.h"
#include "ui/api.h"

namespace ui {

class PAX_UI_API LoopClock {
  public:
    virtual ~LoopClock();
    // Milliseconds since the clock's own origin; never goes back.
    virtual std::int64_t now_ms() const = 0;
    // Returns once now_ms() >= t (at once when it already is).
    virtual void wait_until(std::int64_t t) = 0;
    // Virtual time only moves when told to, so a loop with nothing left to
    // wait for would wait forever.
    virtual bool is_virtual() const = 0;
};

class PAX_UI_API RealTimeClock final : public LoopClock {
  public:
    RealTimeClock();
    std::int64_t now_ms() const override;
    void wait_until(std::int64_t t) override;
    bool is_virtual() const override { return false; }

  private:
    std::chrono::steady_clock::time_point origin_;
};

// Virtual time starting at 0 = `start` on the calendar. It is also a process
// clock (platform::Clock), so that log lines written during a test carry the
// virtual time; TestScenario installs it as such. Code under test that
// "spends" time (a slow query) calls advance().
class PAX_UI_API VirtualClock final : public LoopClock, public platform::Clock {
  public:
    static constexpr platform::DateTime kDefaultStart{2024, 3, 5, 9, 0, 0, 0};

    explicit VirtualClock(const platform::DateTime& start = kDefaultStart);

    std::int64_t now_ms() const override { return now_.load(std::memory_order_acquire); }
    void wait_until(std::int64_t t) override;
    bool is_virtual() const override { return true; }
    void advance(std::int64_t ms);

    // platform::Clock: the calendar time at now_ms().
    platform::DateTime now() const override;

  private:
    platform::LocalMillis start_;
    std::atomic<std::int64_t> now_{0};
};

}  // namespace ui
