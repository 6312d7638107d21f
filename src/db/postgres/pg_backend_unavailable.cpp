// The Windows build has no libpq (Debian ships none for MinGW): a PostgreSQL
// server is reached there through its ODBC driver, and the native backend
// says so instead of failing in silence.
#include "db/error.h"
#include "db/postgres/pg_backend.h"
#include "hisdb.h"

namespace hisdb_core::postgres {
namespace {

[[noreturn]] void unavailable() {
    throw Error(HISDB_MISUSE,
                "PostgreSQL through libpq is not part of this build: connect through the "
                "PostgreSQL ODBC driver (\"odbc:Driver={PostgreSQL Unicode};Server=...\")");
}

}  // namespace

std::unique_ptr<Backend> open(std::string_view) {
    unavailable();
}

std::unique_ptr<Backend> adopt(pg_conn*) {
    unavailable();
}

}  // namespace hisdb_core::postgres
