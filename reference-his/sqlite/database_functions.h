// Database functions of the reference HIS, registered on a SQLite connection
// (a server database defines them in its own schema instead).
#pragma once

#include "hisdb.h"

namespace refhis::sqlite_ref {

void register_database_functions(hisdb* db);
// Those of the mobile-insurance messages (registered with the others).
void register_mobile_insurance_functions(hisdb* db);

}  // namespace refhis::sqlite_ref
