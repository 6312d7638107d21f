// The log lines of one channel exchange: the tag that names the order, the
// patient and the direction on every line, and the step, opening and closing
// lines the channels, the forms and the flows write around it.
#pragma once

#include <string_view>

namespace paxtide {

// Log line prefixes of an exchange.
inline constexpr std::string_view kStepPrefix = "----------------------";
inline constexpr std::string_view kBeginPrefix = "▼--------------------";
inline constexpr std::string_view kEndPrefix = "▲--------------------";
inline constexpr std::string_view kStepSuffix = "----------------------";
inline constexpr std::string_view kPayLogTitle = "医院统一支付平台日志";

// TJyxx.LogTem := "[serial][patient id_name]" + tag + ".门诊"/".住院" + "." +
// the direction word (pay_word for JFBZ00 "0", refund_word otherwise), and
// TJyxx.Log_Title := the payment platform's log title.
void set_log_context(std::string_view serial, std::string_view tag, std::string_view pay_word,
                     std::string_view refund_word);

// A whole line into the payment log (when the log is on).
void log_line(std::string_view text);
// "----------------------" + LogTem + label.
void log_step(std::string_view label);
// The opening (".begin") and closing (".end") lines of an exchange.
void log_begin();
void log_end();

// The direction of the transaction in the context: JFBZ00 "1".
bool is_refund();
bool is_outpatient();
bool is_inpatient();

}  // namespace paxtide
