// The port's SQLite helpers as a SQLite extension, for a SQLite database
// reached through the SQLite ODBC driver: the driver loads it at connect
// (connection string "LoadExt=/path/to/libhisdb_sqlite_helpers.so"), and the
// connection then has what the native SQLite backend registers itself: nvl,
// decode, and the sequence functions SEQ.NextVal and SEQ.CurrVal are
// translated into (see oracle_functions.h).
#include <sqlite3ext.h>

#include <exception>
#include <new>

#include "db/sqlite/oracle_functions.h"

SQLITE_EXTENSION_INIT1

namespace {

void delete_state(void* state) {
    delete static_cast<hisdb_core::sqlite::SequenceState*>(state);
}

// Holds the connection's sequence state; SQLite frees it with the connection.
void holder(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_null(ctx);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    auto* state = new (std::nothrow) hisdb_core::sqlite::SequenceState;
    if (!state) return SQLITE_NOMEM;
    if (sqlite3_create_function_v2(db, "hisdb_helpers_state", 0, SQLITE_UTF8, state, holder,
                                   nullptr, nullptr, delete_state) != SQLITE_OK) {
        return SQLITE_ERROR;  // SQLite has freed the state
    }
    try {
        hisdb_core::sqlite::register_functions(db, state);
    } catch (const std::exception& e) {
        if (error) *error = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
