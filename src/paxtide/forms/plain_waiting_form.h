// TFrm_ShowWaiting: the plain waiting notice shown, without blocking, while
// the AHUNION payment runs on the calling thread. It is put up before the
// terminal call and taken down after it; while the call blocks the thread
// nothing repaints it, so its seconds counter only moves under a renderer
// that runs it on its own.
#pragma once

#include "ui/form.h"

namespace paxtide::forms {

class TFrm_ShowWaiting : public ui::Form {
  public:
    TFrm_ShowWaiting();

    ui::Label& Label1;
    ui::Label& lb_time;
    ui::Timer& Timer1;

    // Puts the notice up (recorded in the transcript as shown) and takes it
    // down again.
    void Show();
    void Hide();
    bool showing() const { return showing_; }

    void Timer1Timer();
    int Seconds = 0;

  private:
    bool showing_ = false;
};

}  // namespace paxtide::forms
