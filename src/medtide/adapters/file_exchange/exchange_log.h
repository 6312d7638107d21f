// The log of the file exchange: the upload dictionary's Log_Open switches it,
// and its lines go to the folder the calling flow named (TYbjk.log_title).
#pragma once

#include <string_view>

namespace medtide::file_exchange {

bool exchange_logging();
// One time-stamped line, when logging is on.
void exchange_log(std::string_view line);

}  // namespace medtide::file_exchange
