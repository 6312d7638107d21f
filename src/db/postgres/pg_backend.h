// The PostgreSQL backend (libpq): a connection the port opened itself from a
// "postgresql://" URI, or one the host opened and lends (adopted: the host
// keeps it open after hisdb_close).
//
// The hospital's SQL texts reach the server with "$n" parameters and
// nextval('SEQ') for SEQ.NextVal; dual, nvl and decode are the host
// database's own (the orafce extension, or the definitions the reference
// schema makes). Stored procedures are functions with OUT parameters, called
// in named notation.
#pragma once

#include <memory>
#include <string_view>

#include "db/backend.h"

struct pg_conn;

namespace hisdb_core::postgres {

// A libpq connection URI ("postgresql://user@host:port/db?...").
std::unique_ptr<Backend> open(std::string_view uri);

std::unique_ptr<Backend> adopt(pg_conn* connection);

}  // namespace hisdb_core::postgres
