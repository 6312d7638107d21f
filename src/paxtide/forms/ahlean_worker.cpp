/*
 * Runs the AHLEAN pay call on a worker thread, writing the reply and result straight into the
 * shared TJyxx context.
 */
#include "paxtide/forms/ahlean_worker.h"

#include "paxtide/context/transaction_context.h"

namespace paxtide::channels {

TThreadAhLeanPay::TThreadAhLeanPay(PayInterfacePtr APayInterface)
    : FPayInterface(std::move(APayInterface)), worker_([this] { Execute(); }) {}

void TThreadAhLeanPay::Execute() {
    // Without an interface, or with a flag other than "0", TJyxx.result is left untouched.
    if (FPayInterface == nullptr || beginEndFlag() != "0") return;
    const std::string serial = TJyxx.DDLSH0.str();
    TJyxx.result = FPayInterface->pay(serial, TJyxx.respCode, TJyxx.MsgMx0, TJyxx.ERRMSG);
}

}  // namespace paxtide::channels
