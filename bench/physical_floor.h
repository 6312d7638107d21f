// The physical floor of a payment's database work: the statements a payment
// issued, run again through the database's own client API with no port in
// between. Each text is translated and prepared once per connection, its
// parameters are bound by number, and it is reset between uses; every column
// of every row is read as text, as a query component reads it. Procedures
// still go through hisdb (their own work runs where it runs for the library).
#pragma once

#include <memory>

#include "db_trace.h"

struct sqlite3;
struct pg_conn;

namespace bench {

// On a SQLite connection: a transaction is begun (BEGIN) before a statement
// when none is open, as the port's implicit transaction does.
std::unique_ptr<StatementRunner> sqlite_floor(sqlite3* db);

// On a libpq connection, with server-side prepared statements; BEGIN travels
// in one pipeline with the statement that opens a transaction, as it does for
// the port.
std::unique_ptr<StatementRunner> libpq_floor(pg_conn* conn);

}  // namespace bench
