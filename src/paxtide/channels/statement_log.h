// The day-log lines of the statement downloads: the section banners an
// operator finds each download by, written under the current log title.
#pragma once

#include <string>
#include <string_view>

#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {

// 54 dashes, the text, 62 dashes.
inline std::string statement_banner(std::string_view text) {
    return std::string(54, '-') + std::string(text) + std::string(62, '-');
}

inline void statement_log(const std::string& line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

}  // namespace paxtide
