// Reading the insurance card through the card library ICK_DLL.dll
// (SBK_YKT_ICGETINFO), for the card number of interface 20017 when the
// settings read the card neither through the vendor nor through fzyktclient.
#pragma once

#include <cstdint>
#include <string>

#include "db/query.h"
#include "medtide/adapters/ick/ick_answer.h"

namespace medtide::adapters::ick {

// The card record of the last reading; emptied at the start of each.
extern YKTInfo YKT_Info;

// Asks the library with the hospital id and mode 3; a non-empty answer is
// split into YKT_Info. Returns the library's result (0 read). The library's
// error text lands in AMessage. A missing file or one that does not load
// gives -1 with its text, a library without the function, or one that
// raises, -1 with the reason. The library's texts are copied before it is
// released.
int32_t Exe_ICK_GetInfo(db::Query& AQuery, std::string& AMessage);

}  // namespace medtide::adapters::ick
