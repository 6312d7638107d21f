// The business flow behind each export, run inside the call frame after the
// settings are loaded and the arguments copied into the context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
// The remark sent to the platform client with a payment (from the context's
// side, interface type, document, visit and InData), at most 200 bytes.
std::string payment_notes(bool inpatient);
// "successful" when reply code AJKFHBM (trimmed) is the success code of
// channel ACJJKBM in the three-pay entry's table, "failure" otherwise.
std::string Get_Three_PAY_NBJKBM(std::string_view ACJJKBM, std::string_view AJKFHBM);
// The payment-vendor configuration of interface type 1.
int32_t ShowPayFactory(TFrmPayMain& main);

}  // namespace flows
}  // namespace paxtide
