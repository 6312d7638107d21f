/*
 * Builds one tag per exchange and keeps it in TJyxx.LogTem, with the log title in TJyxx.Log_Title.
 * The step, begin and end writers read both back and pass each line to WriteNonTaxLog.
 * set_log_context must run first in each call, or lines carry the tag left by an earlier call.
 */
#include "paxtide/context/exchange_log.h"

#include <string>

#include "common/number_text.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {

void set_log_context(std::string_view serial, std::string_view tag, std::string_view pay_word,
                     std::string_view refund_word) {
    std::string log_tem = "[" + std::string(serial) + "]" + "[" +
                          text::FloatTostr_bd(TJyxx.BRID00) + "_" + TBrxx.BRXM00 + "]" +
                          std::string(tag);
    log_tem += is_outpatient() ? ".门诊" : ".住院";
    log_tem += ".";
    // Only "0" picks pay_word; an empty or any other value picks refund_word, whereas is_refund
    // requires exactly "1".
    log_tem += TJyxx.JFBZ00 == "0" ? pay_word : refund_word;
    TJyxx.LogTem = log_tem;
    TJyxx.Log_Title = std::string(kPayLogTitle);
}

void log_line(std::string_view text) {
    WriteNonTaxLog(text, TJyxx.Log_Title);
}

void log_step(std::string_view label) {
    log_line(std::string(kStepPrefix) + TJyxx.LogTem + std::string(label));
}

void log_begin() {
    log_line(std::string(kBeginPrefix) + TJyxx.LogTem + ".begin" + std::string(kStepSuffix));
}

void log_end() {
    log_line(std::string(kEndPrefix) + TJyxx.LogTem + ".end" + std::string(kStepSuffix));
}

bool is_refund() {
    return TJyxx.JFBZ00 == "1";
}
bool is_outpatient() {
    return TJyxx.MZZYBZ == "0";
}
bool is_inpatient() {
    return TJyxx.MZZYBZ == "1";
}

}  // namespace paxtide
