// A stored procedure of a PostgreSQL database, called by name with the
// port's named parameters.
//
// A function is called as "select * from NAME(PIN => $1, ...)" with the
// inputs (IN and INOUT) in named notation; its OUT columns come back by name.
// Names stay unquoted, so the server folds them to lower case as it did
// when the function was created, and the host's spelling (SP_X, PDDLSH0)
// finds them. A database procedure (CREATE PROCEDURE) is called with CALL,
// its OUT parameters passed as NULL placeholders.
#pragma once

#include <string_view>

namespace hisdb_core {
class ParamSet;
}

namespace hisdb_core::postgres {

class Connection;

// Throws Error: HISDB_NOTFOUND when the database has no such routine (or none
// that takes these parameter names), HISDB_MISUSE for a name that is not a
// plain identifier, HISDB_ERROR with the server's text otherwise.
void call_procedure(Connection& connection, std::string_view name, ParamSet& params);

}  // namespace hisdb_core::postgres
