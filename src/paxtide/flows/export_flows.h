// The business flow behind each export, run inside the call frame after the
// settings are loaded and the arguments copied into the context.
#pragma once

#include <cstdint>

#include "common/boundary_text.h"
#include "paxtide/hospital/pay_main.h"

namespace paxtide {

// The caller's counted text outputs, as the call frame hands them over.
using text::TextOut;

// The caller's three text outputs, for flows that answer through them.
struct FlowOutputs {
    const TextOut& DDLSH0;
    const TextOut& ReCode;
    const TextOut& ERRMSG;
};

namespace flows {

int32_t QroPay_Service(TFrmPayMain& main);
int32_t QroPayPublic(TFrmPayMain& main, const FlowOutputs& out);
int32_t YN_PayPublic(TFrmPayMain& main, const FlowOutputs& out);
int32_t Tessel_Public(TFrmPayMain& main, const FlowOutputs& out);
int32_t Tessel_JYMXDZ(TFrmPayMain& main, const FlowOutputs& out);
int32_t DLL_PayPublic(TFrmPayMain& main, const FlowOutputs& out);
int32_t DLL_PayPublic_JYCX(TFrmPayMain& main, const FlowOutputs& out);
int32_t DLL_OtherPublic(TFrmPayMain& main, const FlowOutputs& out);
int32_t Three_PayPublic(TFrmPayMain& main, const FlowOutputs& out);
int32_t ALL_Factory_Pay(TFrmPayMain& main, const FlowOutputs& out);
// The payment-vendor configuration of interface type 1.
int32_t ShowPayFactory(TFrmPayMain& main);

}  // namespace flows
}  // namespace paxtide
