/*
 * Supplies the process's local time and formats it in the host's pattern letters. clock() hands
 * out the SystemClock unless set_clock has stored a substitute, such as a FixedClock, in an atomic
 * pointer. DateTime converts to and from a millisecond time point, so FixedClock can store and
 * advance a point. format_datetime walks the pattern in runs of one letter and writes zero-padded
 * numbers through append_number.
 */
#include "platform/clock.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace platform {
namespace {

class SystemClock final : public Clock {
  public:
    DateTime now() const override {
        const auto t = std::chrono::system_clock::now();
        const std::time_t secs = std::chrono::system_clock::to_time_t(t);
        std::tm local{};
        localtime_r(&secs, &local);
        // Milliseconds come from the same time point as the seconds; before the epoch the
        // remainder is negative, and adding 1000 below brings it back into 0..999.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() %
            1000;
        return DateTime{local.tm_year + 1900,
                        local.tm_mon + 1,
                        local.tm_mday,
                        local.tm_hour,
                        local.tm_min,
                        local.tm_sec,
                        static_cast<int>(ms < 0 ? ms + 1000 : ms)};
    }
};

const SystemClock system_clock_instance;
// nullptr means the real clock; acquire on load and release on store make a substitute set by one
// thread fully visible to a thread calling clock().
std::atomic<const Clock*> substitute_clock{nullptr};

// Every log line's stamp is made of these: written digit by digit, as
// "%0*d" would write them.
void append_number(std::string& out, int value, int width) {
    // Negative values keep the printf form, with the sign counted in the width: -5 at width 2
    // gives "-5".
    if (value < 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
        out.append(buf);
        return;
    }
    // Twelve places hold every digit of a non-negative int. Digits are made in reverse, then
    // written from the last one: 7 at width 2 gives "07", and 2024 at width 2 stays "2024", since
    // the width only pads.
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    if (width > n) out.append(static_cast<std::size_t>(width - n), '0');
    while (n > 0) out.push_back(digits[--n]);
}

// Length of the run of letter c (case-insensitive) at pattern[i].
std::size_t run_length(std::string_view pattern, std::size_t i) {
    const int c = std::tolower(static_cast<unsigned char>(pattern[i]));
    std::size_t n = 0;
    while (i + n < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + n])) == c) {
        ++n;
    }
    return n;
}

}  // namespace

Clock::~Clock() = default;

LocalMillis to_time_point(const DateTime& t) {
    using namespace std::chrono;
    // The fields are laid on the system clock's line as if they were UTC, so no time zone or
    // daylight-saving shift applies.
    const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} /
                        day{static_cast<unsigned>(t.day)}};
    return LocalMillis{date} + hours{t.hour} + minutes{t.minute} + seconds{t.second} +
           milliseconds{t.millisecond};
}

DateTime from_time_point(LocalMillis t) {
    using namespace std::chrono;
    // floor rather than a cast keeps times before the epoch on the right day.
    const sys_days date = floor<days>(t);
    const year_month_day ymd{date};
    const hh_mm_ss<milliseconds> time{t - date};
    return DateTime{static_cast<int>(ymd.year()),
                    static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())),
                    static_cast<int>(time.hours().count()),
                    static_cast<int>(time.minutes().count()),
                    static_cast<int>(time.seconds().count()),
                    static_cast<int>(time.subseconds().count())};
}

const Clock& clock() {
    const Clock* c = substitute_clock.load(std::memory_order_acquire);
    return c != nullptr ? *c : system_clock_instance;
}

void set_clock(const Clock* substitute) {
    substitute_clock.store(substitute, std::memory_order_release);
}

FixedClock::FixedClock(const DateTime& start) : now_(to_time_point(start)) {}

DateTime FixedClock::now() const {
    std::lock_guard lock(mutex_);
    return from_time_point(now_);
}

void FixedClock::set(const DateTime& t) {
    std::lock_guard lock(mutex_);
    now_ = to_time_point(t);
}

void FixedClock::advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
}

std::string yyyymmdd(const DateTime& t) {
    return format_datetime(t, "yyyymmdd");
}

std::string yyyymm(const DateTime& t) {
    return format_datetime(t, "yyyymm");
}

std::string log_timestamp(const DateTime& t) {
    return format_datetime(t, "yyyy-mm-dd hh:nn:ss:zzz");
}

std::string format_datetime(const DateTime& t, std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size() + 4);
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        const std::size_t run = run_length(pattern, i);
        std::size_t used = 0;
        // Runs are consumed only as far as used: "yyyyy" writes the four-digit year, then the
        // leftover y is matched again and copied as a literal.
        if (c == 'y' && run >= 4) {
            append_number(out, t.year, 4);
            used = 4;
        } else if (c == 'y' && run >= 2) {
            append_number(out, t.year % 100, 2);
            used = 2;
        } else if (c == 'z' && run >= 3) {
            append_number(out, t.millisecond, 3);
            used = 3;
        } else if (run >= 2 && (c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's')) {
            const int value = c == 'm'   ? t.month
                              : c == 'd' ? t.day
                              : c == 'h' ? t.hour
                              : c == 'n' ? t.minute
                                         : t.second;
            append_number(out, value, 2);
            used = 2;
        }
        // Characters that start no pattern, including runs of one or two z's, are copied one at a
        // time in their original case.
        if (used == 0) {
            out.push_back(pattern[i]);
            used = 1;
        }
        i += used;
    }
    return out;
}

}  // namespace platform
