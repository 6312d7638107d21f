// What PostgreSQL takes in place of the hospital's Oracle constructs, for
// the native backend and for PostgreSQL reached through ODBC.
#pragma once

#include "db/dialect.h"

namespace hisdb_core::postgres {

const DialectOptions& dialect_options();

}  // namespace hisdb_core::postgres
