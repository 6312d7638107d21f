/*
 * Builds the plain waiting notice and its one-second counter. Show starts the timer and puts the
 * form up modelessly, Hide stops the timer and takes it down, and the showing_ flag makes a
 * repeated Show or Hide do nothing.
 */
#include "paxtide/forms/plain_waiting_form.h"

namespace paxtide::forms {

TFrm_ShowWaiting::TFrm_ShowWaiting()
    : ui::Form("TFrm_ShowWaiting"),
      Label1(add<ui::Label>("Label1")),
      lb_time(add<ui::Label>("lb_time")),
      Timer1(add_timer("Timer1", 1000, false)) {
    caption = "等待";
    width = 300;
    height = 90;
    position = ui::Position::screen_center;
    stay_on_top = true;
    Label1.caption = "正在与支付平台交换数据";
    Label1.left = 24, Label1.top = 16;
    Label1.font.bold = true;
    lb_time.caption = "0";
    lb_time.left = 24, lb_time.top = 48;
    Timer1.on_timer = [this] { Timer1Timer(); };
}

void TFrm_ShowWaiting::Show() {
    if (showing_) return;
    visible = true;
    Timer1.set_enabled(true);
    show_modeless();
    showing_ = true;
}

void TFrm_ShowWaiting::Hide() {
    if (!showing_) return;
    Timer1.set_enabled(false);
    visible = false;
    showing_ = false;
    close_modeless();
}

// Seconds is never reset by Show or Hide, so a second showing of the same form continues counting
// from where the first stopped.
void TFrm_ShowWaiting::Timer1Timer() {
    ++Seconds;
    lb_time.caption = std::to_string(Seconds);
}

}  // namespace paxtide::forms
