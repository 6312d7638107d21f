// Database functions of the reference HIS, registered on a SQLite connection
// (a server database defines them in its own schema instead).
#pragma once

#include "hisdb.h"

namespace refhis::sqlite_ref {

void register_database_functions(hisdb* db);

}  // namespace refhis::sqlite_ref
