/*
 * Builds the borderless payment-success notice over a stretched background: a success mark, a
 * green centred notice text, a red seconds label and a close picture. Both pictures close the form
 * with Cancel, and each Timer1 tick hands the form's tick counter, the seconds label and
 * kCloseAfterSeconds to notice_tick.
 */
#include "medtide/forms/pay_success_form.h"

#include "medtide/forms/notice_timer.h"
#include "medtide/forms/picture_controls.h"

namespace medtide::forms {
TFrm_ShowPaySuccessful::TFrm_ShowPaySuccessful()
    : ui::Form("TFrm_ShowPaySuccessful"),
      Image_Back(background_picture(*this, "Image_Back", "success_background")),
      Image_Success(picture_button(*this, "Image_Success", "mark_success", 130, 30, 80, 80)),
      lb_Notice(placed_label(*this, "lb_Notice", 20, 124, "")),
      lb_time(placed_label(*this, "lb_time", 300, 176, "")),
      Image_Close(picture_button(*this, "Image_Close", "button_close", 308, 6, 26, 26)),
      Timer1(add_timer("Timer1", kNoticeTickMs, true)) {
    picture_form_frame(*this, "支付充值成功页面", 340, 206);
    // Auto-size is off so the fixed 300 by 44 box set below holds, and word wrap lets a long
    // notice break onto a second line inside that box.
    lb_Notice.auto_size = false;
    lb_Notice.word_wrap = true;
    lb_Notice.alignment = ui::TextAlign::center;
    lb_Notice.width = 300, lb_Notice.height = 44;
    lb_Notice.font = {"", 14, true, ui::colors::green};
    lb_time.font = {"", 12, true, ui::colors::red};

    Image_Success.on_click = [this] { set_modal_result(ui::mrCancel); };
    Image_Close.on_click = [this] { set_modal_result(ui::mrCancel); };
    Timer1.on_timer = [this] { Timer1Timer(); };
}

void TFrm_ShowPaySuccessful::SetNotice(std::string_view ANotice) {
    // An empty notice leaves the caption as it was, which stays empty until a first non-empty
    // call.
    if (!ANotice.empty()) lb_Notice.caption = std::string(ANotice);
}

void TFrm_ShowPaySuccessful::Timer1Timer() {
    notice_tick(*this, Timer1, ticks_, lb_time, kCloseAfterSeconds);
}

}  // namespace medtide::forms
