// The ODBC drivers the odbc suite connects through, registered by nothing
// but their file: every connection string names the driver's library
// ("Driver=/usr/lib/.../psqlodbcw.so"), so the system's odbcinst.ini is
// neither read for them nor changed. The paths are found when the build is
// configured (Debian: odbc-postgresql, libsqliteodbc) and may be replaced
// by PAXTIDE_ODBC_PG_DRIVER and PAXTIDE_ODBC_SQLITE_DRIVER.
#pragma once

#include <string>

#include "pg_server.h"

namespace odbc_testing {

// The driver's library, or "" with the reason (not installed).
std::string postgres_driver(std::string& why_not);
std::string sqlite_driver(std::string& why_not);

// The port's SQLite helper extension the SQLite driver loads.
std::string sqlite_helpers();

// "odbc:..." for a database of the pg suite's server through the
// PostgreSQL driver; "" with the reason when the driver is missing.
std::string postgres_uri(const pg_testing::ScratchDatabase& database, std::string& why_not);
// The bare connection string of the same (for SQLDriverConnect).
std::string postgres_connection(const pg_testing::ScratchDatabase& database, std::string& why_not);

// "odbc:..." for a SQLite file through the SQLite driver, with the helper
// extension loaded; "" with the reason when the driver is missing.
std::string sqlite_uri(const std::string& file, std::string& why_not);

}  // namespace odbc_testing
