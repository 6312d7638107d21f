// The reference hospital database: the schema, dictionaries, database
// functions and stored procedures the libraries expect from a HIS. Used by the
// sample host, the demo and the tests.
#pragma once

#include "hisdb.h"

namespace refhis {

// Creates or updates the schema, seeds an empty database and registers the
// database functions and procedures on this connection. Commits. Throws
// db::Error with the database's text. On PostgreSQL (hisdb_dbms
// "postgresql", through libpq or ODBC) the functions and procedures are
// created in the database.
void install(hisdb* db);

// Registers the database functions and stored procedures on a connection to
// an existing reference database (each new SQLite connection needs them; on
// PostgreSQL they live in the database and this does nothing).
void register_routines(hisdb* db);

// Runs a script of statements separated by ';' (quotes and -- comments are
// respected). Throws db::Error.
void run_script(hisdb* db, const char* script);

}  // namespace refhis
