/*
 * Writes exchange log lines through WriteYBJKFileLog into TYbjk.log_title's folder, only while
 * Log_Open is exactly "Y".
 */
#include "medtide/adapters/file_exchange/exchange_log.h"

#include "medtide/context/insurance_context.h"
#include "medtide/context/ybjk_log.h"

namespace medtide::file_exchange {

bool exchange_logging() {
    return TXtcs.Log_Open == "Y";
}

void exchange_log(std::string_view line) {
    if (exchange_logging()) WriteYBJKFileLog(line, TYbjk.log_title, "Y");
}

}  // namespace medtide::file_exchange
