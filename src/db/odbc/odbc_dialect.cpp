/*
 * Maps the DBMS name a driver reports to a server kind by its lower-case prefix, and gives each
 * kind one set of dialect options. Each set is built once, on first use, as a function-local
 * static, and is returned by reference for the life of the program.
 */
#include "db/odbc/odbc_dialect.h"

#include "db/ascii_case.h"
#include "db/postgres/pg_dialect.h"
#include "db/sqlite/sqlite_dialect.h"

namespace hisdb_core::odbc {

std::string dbms_key(std::string_view dbms_name) {
    return lower(dbms_name);
}

Server server_of(std::string_view key) {
    // Prefix match on the lowered key: "postgresql" and "sqlite3" are recognised, and any other
    // name, including "", is Server::other.
    if (key.substr(0, 10) == "postgresql") return Server::postgresql;
    if (key.substr(0, 6) == "sqlite") return Server::sqlite;
    return Server::other;
}

const DialectOptions& dialect_for(Server server) {
    static const DialectOptions postgresql = [] {
        DialectOptions o = postgres::dialect_options();
        o.placeholder_prefix = '?';
        o.positional_markers = true;
        return o;
    }();
    // The sequence functions come from the port's SQLite helper extension,
    // which the driver loads (LoadExt).
    static const DialectOptions sqlite = [] {
        DialectOptions o = sqlite::dialect_options();
        o.positional_markers = true;
        return o;
    }();
    // Options for every other server: the defaults, with "?" positional markers and "from dual"
    // left in place.
    static const DialectOptions as_written = [] {
        DialectOptions o;
        o.placeholder_prefix = '?';
        o.positional_markers = true;
        o.drop_from_dual = false;
        return o;
    }();
    switch (server) {
        case Server::postgresql:
            return postgresql;
        case Server::sqlite:
            return sqlite;
        default:
            return as_written;
    }
}

}  // namespace hisdb_core::odbc
