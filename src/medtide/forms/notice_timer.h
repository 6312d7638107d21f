// The 100 ms tick of the notices that close themselves: the seconds shown in
// a corner label, and the end of the notice's time.
#pragma once

#include <string>

#include "ui/form.h"

namespace medtide::forms {

inline constexpr int kNoticeTickMs = 100;

// Counts one tick; every tenth shows the elapsed seconds in `shown`. At
// `close_after_seconds` the timer stops and the form closes with Cancel.
void notice_tick(ui::Form& form, ui::Timer& timer, int& ticks, ui::Label& shown,
                 int close_after_seconds);

// An amount as the forms show it: two decimals.
std::string money(double value);

}  // namespace medtide::forms
