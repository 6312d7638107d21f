// TFrm_ShowPaySuccessful: the notice that a payment or top-up went through.
// It counts the seconds and closes itself after five; the operator may close
// it sooner by either picture. It always closes with Cancel: callers never
// read an OK from it.
#pragma once

#include <string>
#include <string_view>

#include "ui/form.h"

namespace medtide::forms {

class TFrm_ShowPaySuccessful : public ui::Form {
  public:
    static constexpr int kCloseAfterSeconds = 5;

    TFrm_ShowPaySuccessful();

    ui::Picture& Image_Back;
    ui::Button& Image_Success;
    ui::Label& lb_Notice;
    ui::Label& lb_time;
    ui::Button& Image_Close;
    ui::Timer& Timer1;

    void SetNotice(std::string_view ANotice);

  private:
    void Timer1Timer();
    int ticks_ = 0;
};

}  // namespace medtide::forms
