// TThreadAhLeanPay: the worker that runs the AHLEAN payment while the host
// thread shows the waiting form. It shares the transaction context and the
// database connection with the host thread only while the host thread is
// blocked in that form (see host_thread.h for how the two take turns).
#pragma once

#include <string>

#include "db/query.h"
#include "paxtide/context/pay_interface.h"
#include "paxtide/forms/host_thread.h"

namespace paxtide::channels {

class TThreadAhLeanPay {
  public:
    // Created suspended: nothing runs before Start.
    explicit TThreadAhLeanPay(PayInterfacePtr APayInterface);

    void Start() { worker_.start(); }
    bool Started() const { return worker_.started(); }
    WorkerThread& worker() { return worker_; }

    // Handed over by the creator; the body needs only the interface.
    db::Query* FQuery = nullptr;
    std::string FStr;
    PayInterfacePtr FPayInterface;

  private:
    // pay(TJyxx.DDLSH0, respCode, MsgMx0, ERRMSG) into TJyxx.result, when
    // nothing has started the payment yet (beginEndFlag "0").
    void Execute();

    WorkerThread worker_;
};

}  // namespace paxtide::channels
