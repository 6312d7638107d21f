// Interface type 1 of His_ALL_Factory_Pay: the payment-vendor configuration.
#include "paxtide/flows/export_flows.h"
#include "paxtide/forms/pay_factory_form.h"

namespace paxtide::flows {

int32_t ShowPayFactory(TFrmPayMain& main) {
    forms::TfrmPayFactory form(main.DBHis);
    form.ShowModal();
    // Whatever the operator did, the host is told nothing was paid.
    return -1;
}

}  // namespace paxtide::flows
