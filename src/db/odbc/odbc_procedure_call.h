// A stored procedure of the server behind an ODBC driver, called by name
// with the port's named parameters.
//
// ODBC binds a call's parameters by position, so the procedure's own list
// (SQLProcedureColumns: names, directions, types, in order) is read once per
// connection and procedure, and the call goes through the ODBC call escape
// "{call NAME(?, ?, ...)}" with one marker per declared parameter: the
// caller's inputs by name (NULL for those it leaves out), every output
// bound to a buffer. Outputs come back by name; outputs the caller did not
// declare are added under the server's spelling.
//
// A PostgreSQL procedure (CREATE PROCEDURE, as opposed to a function) is
// not something the PostgreSQL driver's call escape can reach; it is called
// in the server's own form, "CALL NAME(?, NULL, ...)", its outputs read
// from the row it answers.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sql.h>

namespace hisdb_core {
class ParamSet;
}

namespace hisdb_core::odbc {

class Connection;

struct ProcedureParameter {
    std::string name;             // as the server spells it
    SQLSMALLINT direction = 0;    // SQL_PARAM_INPUT, _INPUT_OUTPUT or _OUTPUT
    SQLSMALLINT sql_type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
};

class ProcedureCaller {
public:
    // Throws Error: HISDB_NOTFOUND when the server has no such procedure, or
    // none that takes the caller's parameter names; HISDB_MISUSE for a name
    // that is not a plain identifier; HISDB_ERROR with the driver's text
    // otherwise.
    void call(Connection& connection, std::string_view name, ParamSet& params);

private:
    using Signature = std::vector<ProcedureParameter>;
    // Every signature the server has under the name (overloads), in the
    // server's order.
    const std::vector<Signature>& signatures(Connection& connection, std::string_view name);

    std::unordered_map<std::string, std::vector<Signature>> known_;  // by upper-case name
};

}  // namespace hisdb_core::odbc
