/*
 * Holds what the object channels share: the order serial, and three borrowed queries kept as raw
 * pointers, so the caller's queries must outlive the object. The unused interface calls answer
 * fixed values. `Exe_Virtual` shows the simulation form on the host thread and takes its reply
 * back.
 */
#include "paxtide/channels/pay_object.h"

#include "paxtide/forms/host_thread.h"
#include "paxtide/forms/simulation_form.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {

TPayObject::TPayObject(db::Query& AQuery00, std::string_view ADDLSH0, db::Query& AQuery02,
                       db::Query& AQuery01)
    : FDDLSH0(ADDLSH0), FQuery00(&AQuery00), FQuery01(&AQuery01), FQuery02(&AQuery02) {}

// An empty placeholder answers 0, as the interface's unused slots always did.
int TPayObject::payQuery(std::string_view, int, std::vector<std::string>&) {
    return 0;
}

int TPayObject::payQueryLast(std::string_view) {
    return 0;
}

bool TPayObject::SignIn(std::string&) {
    return false;
}

void TPayObject::Exe_Virtual(std::string_view request, std::string_view name, std::string& reply,
                             std::string_view code) {
    // The reply starts as the call-failed reply, so cancelling the form or returning no output
    // leaves a failure.
    get_AnalogData(kStatusCallFailed, reply);
    commit_before_wait();
    on_host_thread([&] {
        forms::TfrmPay_virtual form;
        form.set_YBJK_JKCJMC(name);
        form.set_YBJK_YBJKBM(code);
        form.set_YBJK_JsonChar(request);
        // shared_from_this requires the object to be owned by a std::shared_ptr; the form's
        // reference is dropped as soon as the dialog closes.
        form.FPayInterface = shared_from_this();
        const ui::ModalResult result = form.ShowModal();
        form.FPayInterface.reset();
        if (result == ui::mrOk && !forms::Virtual_OutParams.empty()) {
            reply = forms::Virtual_OutParams;
        }
    });
}

}  // namespace paxtide::channels
