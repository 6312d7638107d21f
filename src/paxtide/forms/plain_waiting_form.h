// TFrm_ShowWaiting: the plain waiting notice shown, without blocking, while
// the AHUNION payment runs on the calling thread. It is put up (painted)
// before the terminal call and taken down after it. While the call blocks
// the thread nothing repaints it; its seconds counter moves whenever the
// thread gets to ui::pump() (or any modal dialog runs).
#pragma once

#include "ui/form.h"

namespace paxtide::forms {

class TFrm_ShowWaiting : public ui::Form {
  public:
    TFrm_ShowWaiting();

    ui::Label& Label1;
    ui::Label& lb_time;
    ui::Timer& Timer1;

    // Puts the notice up through the renderer's modeless show (recorded in
    // the transcript as shown, and as closed by Hide) and takes it down again.
    void Show();
    void Hide();
    bool showing() const { return showing_; }

    void Timer1Timer();
    int Seconds = 0;

  private:
    bool showing_ = false;
};

}  // namespace paxtide::forms
