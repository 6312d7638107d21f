/*
 * Builds the titles of vendor-call log lines and writes those lines, reading the shared context
 * TJkxx and TBrxx. Because the title is taken from the context at the moment of the call, the
 * context must already hold the current order's operator and patient.
 */
#include "medtide/adapters/vendor_call_log.h"

#include "common/number_text.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/interface_names.h"
#include "medtide/context/ybjk_log.h"

namespace medtide::adapters {

std::string call_title(std::string_view platform_name, std::string_view order,
                       double interface_number) {
    // Only "0" counts as outpatient; any other value, an empty one included, gives the inpatient
    // wording and the admission number.
    const bool outpatient = TJkxx.MZZYBZ == "0";
    std::string title(platform_name);
    title += outpatient ? ".门诊" : ".住院";
    title += "." + Get_DDJS_JKMC(interface_number, "0") + "[" +
             text::FloatTostr_bd(interface_number) + "]";
    // The label carries its own opening bracket. For example, part("订单号:[", "A1") appends
    // ".订单号:[A1]".
    auto part = [&title](std::string_view label, std::string_view value) {
        title += ".";
        title += label;
        title += value;
        title += "]";
    };
    part("订单号:[", order);
    part("操作员:[", TJkxx.CZYXM0);
    part("病人ID:[", text::FloatTostr_bd(TJkxx.BRID00));
    part("病人姓名:[", TBrxx.BRXM00);
    if (outpatient) {
        part("卡号:[", TJkxx.CARDNO);
    } else {
        part("住院号:[", TBrxx.ZYH000);
    }
    return title;
}

void clear_vendor_texts() {
    TJkxx.vendor_request.clear();
    TJkxx.vendor_reply.clear();
    TJkxx.vendor_status.clear();
    TJkxx.vendor_code.clear();
    TJkxx.vendor_message.clear();
}

void log_vendor_line(std::string_view line) {
    // Only exactly "Y" enables logging; "y" or an empty value skip the line.
    if (TJkxx.Log_Open != "Y") return;
    WriteYBJKLog(line, TJkxx.Log_Title, "Y");
}

}  // namespace medtide::adapters
