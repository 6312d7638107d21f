// How a payment flow answers a failure the host must see for what it is: an
// amount refused before anything is registered, an error that escapes once
// the order is registered (the channel may have taken the money), and a code
// output that never says "success" when the result says failure.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include "paxtide/flows/export_flows.h"
#include "paxtide/hospital/pay_main.h"

namespace paxtide::flows {

// Refuses the call's amount (TJyxx.JFJE00 in the direction TJyxx.JFBZ00)
// when no cashier could mean it (see amount_refusal). The outputs get an
// empty serial, AFailureCode and the reason, which the operator is shown and
// the day log keeps. True when the amount may go on.
bool amount_accepted(const FlowOutputs& out, std::string_view AFailureCode);

// An error that escaped after the order was registered: the serial stays in
// the outputs (the cashier looks the money up with it), the code output
// carries AFailureCode and the message the error's own words; the open work
// is rolled back and the day log keeps it. Result -1.
int32_t answer_escaped_after_registration(TFrmPayMain& main, const FlowOutputs& out,
                                          std::string_view AExport, std::string_view AFailureCode,
                                          const std::exception& error);

// Runs the steps that follow an order's registration; an error escaping them
// is answered as above.
template <class Steps>
int32_t after_registration(TFrmPayMain& main, const FlowOutputs& out, std::string_view AExport,
                           std::string_view AFailureCode, Steps&& steps) {
    try {
        return steps();
    } catch (const std::exception& e) {
        return answer_escaped_after_registration(main, out, AExport, AFailureCode, e);
    }
}

}  // namespace paxtide::flows
