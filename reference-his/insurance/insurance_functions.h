// Database functions of the reference HIS's insurance side, registered on a
// SQLite connection (a server database defines them in its own schema).
#pragma once

#include "hisdb.h"

namespace refhis::insurance_ref {

void register_insurance_functions(hisdb* db);

}  // namespace refhis::insurance_ref
