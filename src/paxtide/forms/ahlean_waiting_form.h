// TFrm_ShowWaiting_new: the form the host thread shows while the AHLEAN
// payment runs on its worker thread. One second after it appears it starts
// the worker; every second it counts and looks at beginEndFlag, and closes
// once the payment has finished ("2"). Closing it before the payment has
// started asks the operator first.
#pragma once

#include <chrono>
#include <memory>

#include "paxtide/context/pay_interface.h"
#include "paxtide/forms/ahlean_worker.h"
#include "ui/form.h"

namespace paxtide::forms {

class TFrm_ShowWaiting_new : public ui::Form {
  public:
    TFrm_ShowWaiting_new();
    // Joins a worker still running (a form destroyed by an exception).
    ~TFrm_ShowWaiting_new() override;

    ui::Label& Label1;
    ui::Label& Label2;
    ui::Label& lb_time;
    ui::Timer& Timer1;
    ui::Timer& Timer_YBJK;

    // The channel whose pay the worker runs.
    channels::PayInterfacePtr FPayInterface;

    // Shows the form modally and returns once it has closed and the worker,
    // if it was started, has finished: only then do the context and the
    // connection belong to the caller again. An exception that escaped pay
    // on the worker is rethrown here.
    ui::ModalResult ShowModalAndWait();

    void FormShow();
    void Timer1Timer();
    void Timer_YBJKTimer();
    void FormCloseQuery(bool& CanClose);

    int Seconds = 0;

  private:
    // How long one tick may wait for the worker: on a virtual clock until it
    // finishes or needs the host thread (its work takes no virtual time);
    // on the real clock not at all.
    std::chrono::milliseconds progress_wait() const;

    std::unique_ptr<channels::TThreadAhLeanPay> thread_;
};

}  // namespace paxtide::forms
