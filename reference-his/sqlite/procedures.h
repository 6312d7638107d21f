// Stored procedures of the reference HIS, registered on a SQLite connection
// as callbacks (a server database defines them in its own schema instead).
#pragma once

#include "hisdb.h"

namespace refhis::sqlite_ref {

void register_procedures(hisdb* db);

}  // namespace refhis::sqlite_ref
