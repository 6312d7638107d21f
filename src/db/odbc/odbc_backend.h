// The ODBC backend: the hospital's own database through the driver the
// hospital already has (unixODBC on Linux), whatever server it is. A
// connection the port opened from a connection string, or one the host
// opened and lends (adopted: the host keeps it after hisdb_close).
//
// The SQL the server takes follows the server the driver reports (see
// odbc_dialect.h); procedures are called through the ODBC call escape.
#pragma once

#include <memory>
#include <string_view>

#include "db/backend.h"

namespace hisdb_core::odbc {

// A connection string as the driver manager takes it ("DSN=...;UID=...",
// "Driver=/path/to/driver.so;Database=...").
std::unique_ptr<Backend> open(std::string_view connection_string);

// An SQLHDBC the host has connected.
std::unique_ptr<Backend> adopt(void* connection);

}  // namespace hisdb_core::odbc
