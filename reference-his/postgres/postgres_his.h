// The reference HIS on PostgreSQL: the same tables, dictionaries and seed
// data as on SQLite, with the database functions and stored procedures
// defined in the database itself (PL/pgSQL), sequences as the database's own,
// and the Oracle-style helpers (dual, nvl, decode) from orafce or from the
// schema.
#pragma once

#include <string_view>

#include "hisdb.h"

namespace refhis::postgres_ref {

// True for a connection to a PostgreSQL database.
bool is_postgres(hisdb* db);

// Runs a PostgreSQL script: statements end at ';' outside string literals,
// quoted names, comments and dollar-quoted bodies. Throws db::Error.
void run_script(hisdb* db, std::string_view script);

// dual, nvl and decode, as a hospital database provides them. Commits.
void install_oracle_helpers(hisdb* db);

// The helpers, the schema, the functions and procedures (replaced on every
// install), and the seed data when the database has none yet. Commits.
void install(hisdb* db);

}  // namespace refhis::postgres_ref
