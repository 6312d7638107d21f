// Local date and time behind one interface, so that tests can fix the time
// and a modal loop can run on a virtual clock.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// A local calendar date and time (no time zone attached).
struct DateTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

using LocalMillis = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

// Calendar arithmetic on local times: a DateTime as a point on a plain
// millisecond line (no daylight-saving gaps), and back.
LocalMillis to_time_point(const DateTime& t);
DateTime from_time_point(LocalMillis t);

class Clock {
  public:
    virtual ~Clock();
    virtual DateTime now() const = 0;
};

// The clock the process uses: the real local time unless a substitute is set.
const Clock& clock();

// Substitutes the process clock (the caller keeps it alive while it is set);
// nullptr restores the real one.
void set_clock(const Clock* substitute);

// A clock that stands still until told to move. Safe to read from one thread
// while another moves it.
class FixedClock : public Clock {
  public:
    explicit FixedClock(const DateTime& start);
    DateTime now() const override;
    void set(const DateTime& t);
    void advance(std::chrono::milliseconds by);

  private:
    mutable std::mutex mutex_;
    LocalMillis now_;
};

// "20240305"
std::string yyyymmdd(const DateTime& t);
// "202403"
std::string yyyymm(const DateTime& t);
// "2024-03-05 09:07:31:042", the stamp of a log line.
std::string log_timestamp(const DateTime& t);

// The host's date-time pattern letters, in either case: yyyy, yy, mm (month),
// dd, hh, nn (minutes), ss, zzz (milliseconds). Anything else is copied as
// it is. format_datetime(t, "yyyymmddhhnnsszzz") gives "20240305090731042".
std::string format_datetime(const DateTime& t, std::string_view pattern);

}  // namespace platform
