// The sample host's demo: a fresh reference HIS and the calls a cashier's
// desk makes through the payment library.
#pragma once

#include "hisdb.h"
#include "host_library.h"

namespace hisdesk {

// Runs every step of the demo against `db` (a reference HIS just installed)
// with the payment library `lib`, printing what the cashier would see.
// Returns 0 when every step succeeded, 1 otherwise.
int run_demo(const HostLibrary& lib, hisdb* db);

}  // namespace hisdesk
