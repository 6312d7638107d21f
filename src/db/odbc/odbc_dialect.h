// Which SQL a server behind an ODBC driver takes, by the name the driver
// reports for it (SQL_DBMS_NAME).
//
// The hospital's texts are written for an Oracle-like database, so Oracle,
// and every server not named here (the domestic servers a hospital runs are
// Oracle-compatible), take them as they are: only the named parameters
// become the "?" markers ODBC binds. PostgreSQL and SQLite get the
// translations of their native backends (sequences, sysdate, "from dual").
#pragma once

#include <string>
#include <string_view>

#include "db/dialect.h"

namespace hisdb_core::odbc {

enum class Server { postgresql, sqlite, other };

// The driver's name for its server, in ASCII lower case ("postgresql").
std::string dbms_key(std::string_view dbms_name);

Server server_of(std::string_view dbms_key);

const DialectOptions& dialect_for(Server server);

}  // namespace hisdb_core::odbc
