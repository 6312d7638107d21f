// The SQLite backend: a connection the port opened itself, or one the host
// opened and lends (adopted: the host keeps it open after hisdb_close).
#pragma once

#include <memory>
#include <string_view>

#include "db/backend.h"

struct sqlite3;

namespace hisdb_core::sqlite {

// PATH or ":memory:" (SQLite URI file names are accepted too). A file that
// does not exist is created. A file is put in WAL mode (when it can be), and
// a statement waits up to 5 s for another connection's lock. A host's own
// connection (adopt) keeps its mode and busy handler.
std::unique_ptr<Backend> open(std::string_view path);

std::unique_ptr<Backend> adopt(sqlite3* connection);

}  // namespace hisdb_core::sqlite
