// What SQLite takes in place of the hospital's Oracle constructs, for the
// native backend and for SQLite reached through ODBC (which marks parameters
// its own way).
#pragma once

#include "db/dialect.h"

namespace hisdb_core::sqlite {

const DialectOptions& dialect_options();

}  // namespace hisdb_core::sqlite
