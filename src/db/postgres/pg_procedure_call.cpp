/*
 * Calls a stored routine by name. It first runs the routine as a function with select * from and
 * reads the OUT values from the result; when the server says the name is a procedure, it retries
 * with CALL. The call text is built from the ParamSet with named notation and $n placeholders,
 * then prepared and run through Connection. A failure inside a transaction is therefore undone as
 * for any other statement. Outputs are written back into the same ParamSet by column name.
 */
#include "db/postgres/pg_procedure_call.h"

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "db/params.h"
#include "db/plain_identifier.h"
#include "db/postgres/pg_connection.h"
#include "db/postgres/pg_values.h"
#include "hisdb.h"

namespace hisdb_core::postgres {
namespace {

// The SQLSTATE for no routine matching the name and parameter names; it is mapped to
// HISDB_NOTFOUND.
constexpr const char* kUndefinedFunction = "42883";
constexpr const char* kWrongObjectType = "42809";  // a procedure called as a function

// Every value is sent as text; double_text writes a whole double without a fraction, so 100.0 is
// sent as "100".
Value value_of(const ParamValue& p) {
    if (p.null) return std::nullopt;
    switch (p.type) {
        case HISDB_INTEGER:
            return std::to_string(p.integer);
        case HISDB_FLOAT:
            return double_text(p.number);
        default:
            return p.text;
    }
}

// The call statement and its values. As a function only the inputs are
// named; a procedure takes a NULL in the place of each output.
std::string call_text(std::string_view name, const ParamSet& params, bool procedure,
                      std::vector<Value>& values) {
    std::string sql = procedure ? "CALL " : "select * from ";
    sql.append(name);
    sql += "(";
    bool first = true;
    values.clear();
    for (const ParamValue& p : params.items()) {
        const bool output_only = p.direction == HISDB_OUT;
        // A function returns its outputs as columns, so OUT-only parameters are left out of its
        // argument list.
        if (output_only && !procedure) continue;
        // Names are spliced into the SQL text, so each one must pass plain_identifier before it is
        // appended.
        if (!plain_identifier(p.name, false)) {
            throw Error(HISDB_MISUSE, "invalid procedure parameter name \"" + p.name + "\"");
        }
        if (!first) sql += ", ";
        first = false;
        sql += p.name + " => ";
        if (output_only) {
            sql += "NULL";
        } else {
            values.push_back(value_of(p));
            // Placeholders count only bound values. For example, input A, OUT C and input B in a
            // procedure give "A => $1, C => NULL, B => $2".
            sql += "$" + std::to_string(values.size());
        }
    }
    sql += ")";
    return sql;
}

Result run(Connection& connection, const std::string& sql, const std::vector<Value>& values) {
    // The call text is cached like any statement, so repeated calls with the same parameter names
    // reuse one prepared statement.
    auto statement = connection.prepare(sql);
    return connection.execute(*statement, values);
}

// The outputs by column name: declared ones take their value, others are
// added as outputs in the server's spelling.
void read_outputs(const PGresult* result, ParamSet& params) {
    // Only the first row is read; when there is no row, the parameters keep their values.
    if (PQntuples(result) == 0) return;
    for (int c = 0; c < PQnfields(result); ++c) {
        const std::string name = PQfname(result, c);
        const ParamValue* declared = params.find(name);
        // A column named like a pure input parameter does not overwrite that input.
        if (declared && declared->direction == HISDB_IN) continue;
        const int direction = declared ? declared->direction : HISDB_OUT;
        if (PQgetisnull(result, 0, c)) {
            // An undeclared output that comes back NULL is recorded as text.
            params.set_null(name, direction, declared ? declared->type : HISDB_TEXT);
            continue;
        }
        const std::string_view text(PQgetvalue(result, 0, c),
                                    static_cast<std::size_t>(PQgetlength(result, 0, c)));
        const TypeOid type = PQftype(result, c);
        // The column type chooses the setter: a numeric "42" goes to set_int64, while "4.2" goes
        // to set_double.
        switch (value_type(type, text)) {
            case HISDB_INTEGER:
                params.set_int64(name, direction, integer_value(type, text));
                break;
            case HISDB_FLOAT:
                params.set_double(name, direction, real_value(type, text));
                break;
            default:
                params.set_text(name, direction, text);
        }
    }
}

}  // namespace

void call_procedure(Connection& connection, std::string_view name, ParamSet& params) {
    if (!plain_identifier(name, true)) {
        throw Error(HISDB_MISUSE, "invalid procedure name \"" + std::string(name) + "\"");
    }
    std::vector<Value> values;
    Result result;
    try {
        result = run(connection, call_text(name, params, false, values), values);
    } catch (const ServerError& e) {
        // Only the wrong-object-type error leads to the CALL retry; any other server error
        // propagates unchanged.
        if (e.sqlstate() == kUndefinedFunction) throw Error(HISDB_NOTFOUND, e.what());
        if (e.sqlstate() != kWrongObjectType) throw;
        try {
            // call_text rebuilds values for the procedure form, because OUT parameters now take
            // their place in the argument list.
            result = run(connection, call_text(name, params, true, values), values);
        } catch (const ServerError& again) {
            if (again.sqlstate() == kUndefinedFunction) throw Error(HISDB_NOTFOUND, again.what());
            throw;
        }
    }
    read_outputs(result.get(), params);
}

}  // namespace hisdb_core::postgres
