// Functions a host registers for its SQL texts (the database functions a
// server database would define in its schema), as SQLite functions.
#pragma once

#include <string>

#include "db/backend.h"

struct sqlite3;

namespace hisdb_core::sqlite {

// Throws Error with SQLite's text on failure.
void register_host_function(sqlite3* db, const std::string& name, int nargs, HostFunction fn);
void unregister_host_function(sqlite3* db, const std::string& name, int nargs);

}  // namespace hisdb_core::sqlite
