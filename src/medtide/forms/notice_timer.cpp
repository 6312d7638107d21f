/*
 * Shared tick counting and amount formatting for the notices that close themselves.
 */
#include "medtide/forms/notice_timer.h"

#include <cstdio>

namespace medtide::forms {

void notice_tick(ui::Form& form, ui::Timer& timer, int& ticks, ui::Label& shown,
                 int close_after_seconds) {
    constexpr int kTicksPerSecond = 1000 / kNoticeTickMs;
    ++ticks;
    // At ten ticks per second, tick 30 shows "3"; with twenty seconds the form stops at tick 200.
    if (ticks % kTicksPerSecond == 0) shown.caption = std::to_string(ticks / kTicksPerSecond);
    if (ticks >= close_after_seconds * kTicksPerSecond) {
        timer.set_enabled(false);
        form.set_modal_result(ui::mrCancel);
    }
}

// For example, 12.5 becomes "12.50".
std::string money(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

}  // namespace medtide::forms
