/*
 * Calls a stored procedure by name through the ODBC call escape. signatures reads the procedure's
 * overloads from the catalog and caches them in known_, keyed by the upper-cased name. call then
 * picks the overload that covers the caller's parameter names, binds each parameter to a Slot,
 * runs "{call ...}", drains any result sets, and writes the outputs back into the ParamSet. When
 * PostgreSQL rejects the call as a procedure called like a function, the call is repeated in CALL
 * form and the outputs are read from the returned row instead. The Slot buffers must outlive the
 * execution, because the driver writes through the pointers bound to them.
 */
#include "db/odbc/odbc_procedure_call.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/odbc/odbc_connection.h"
#include "db/odbc/odbc_diagnostics.h"
#include "db/odbc/odbc_values.h"
#include "db/params.h"
#include "db/plain_identifier.h"
#include "hisdb.h"

namespace hisdb_core::odbc {
namespace {

// The SQLSTATE that makes call switch to the CALL form.
constexpr const char* kWrongObjectType = "42809";  // PostgreSQL: a procedure called as a function

// The largest output a call can return, per parameter.
constexpr std::size_t kMaxOutput = 1 << 20;

// Frees a statement handle on every way out.
class StatementHandle {
public:
    // new_statement throws if allocation fails, so the destructor only ever frees a handle that
    // was allocated.
    explicit StatementHandle(Connection& c) : st_(c.new_statement()) {}
    ~StatementHandle() { SQLFreeHandle(SQL_HANDLE_STMT, st_); }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return st_; }

private:
    SQLHSTMT st_;
};

// A name as the server stores it unquoted, escaped for a catalog search
// pattern ('_' and '%' are wildcards there).
std::string catalog_pattern(const Connection& c, std::string_view name) {
    // Folds the name the way the server stores unquoted names. Example: "pkg_a" on an upper-case
    // server whose escape is "\\" becomes "PKG\\_A".
    std::string folded = c.identifier_case() == SQL_IC_UPPER   ? upper(name)
                         : c.identifier_case() == SQL_IC_LOWER ? lower(name)
                                                               : std::string(name);
    // Without an escape, '_' and '%' stay wildcards and may match other names. signatures drops
    // those rows by comparing column 3.
    if (c.search_escape().empty()) return folded;
    std::string out;
    for (const char ch : folded) {
        if (ch == '_' || ch == '%') out += c.search_escape();
        out += ch;
    }
    return out;
}

std::string column_text(SQLHSTMT st, SQLUSMALLINT column) {
    char buffer[512] = {};
    SQLLEN indicator = 0;
    // A failed read and a NULL both give "", so callers cannot tell them apart from empty text.
    if (!SQL_SUCCEEDED(SQLGetData(st, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator)) ||
        indicator == SQL_NULL_DATA) {
        return {};
    }
    // A negative length other than NULL falls back to strlen of the NUL-terminated buffer. Longer
    // values are cut to 511 bytes.
    const auto n = indicator < 0 ? std::string::npos
                                 : std::min<std::size_t>(static_cast<std::size_t>(indicator),
                                                         sizeof buffer - 1);
    return std::string(buffer, n == std::string::npos ? std::strlen(buffer) : n);
}

long column_number(SQLHSTMT st, SQLUSMALLINT column) {
    // Non-numeric or empty text reads as 0.
    return std::strtol(column_text(st, column).c_str(), nullptr, 10);
}

// COLUMN_TYPE values that denote parameters. Result columns and return values are left out.
bool is_parameter(SQLSMALLINT column_type) {
    return column_type == SQL_PARAM_INPUT || column_type == SQL_PARAM_INPUT_OUTPUT ||
           column_type == SQL_PARAM_OUTPUT;
}

bool is_output(SQLSMALLINT direction) {
    return direction == SQL_PARAM_OUTPUT || direction == SQL_PARAM_INPUT_OUTPUT;
}

bool character_type(SQLSMALLINT t) {
    return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR ||
           t == SQL_WVARCHAR || t == SQL_WLONGVARCHAR;
}

// Room for an output: a character parameter's declared length in UTF-8 (or
// 64 KiB when the server declares none), a number's digits.
std::size_t output_capacity(const ProcedureParameter& p) {
    // Examples: a non-character output gets 128 bytes. VARCHAR(100) gets max(401, 256) = 401. A
    // size of 0, or one over 262144, gets 65536.
    if (!character_type(p.sql_type)) return 128;
    if (p.size == 0 || p.size > kMaxOutput / 4) return 64 * 1024;
    return std::max<std::size_t>(static_cast<std::size_t>(p.size) * 4 + 1, 256);
}

// The value of one parameter as the call binds it.
struct Slot {
    // input holds the value sent; output is the buffer the driver writes into; indicator is the
    // length, or SQL_NULL_DATA.
    std::optional<std::string> input;  // none: NULL
    std::vector<char> output;          // empty for an input
    SQLLEN indicator = 0;
};

// The signature that takes every name the caller gave, or none.
const std::vector<ProcedureParameter>* matching(
    const std::vector<std::vector<ProcedureParameter>>& signatures, const ParamSet& params) {
    // The first overload in catalog order wins if every given name appears in it, compared
    // case-insensitively. The overload may have extra parameters, and an empty ParamSet matches
    // the first one.
    for (const auto& signature : signatures) {
        bool all = true;
        for (const ParamValue& p : params.items()) {
            bool found = false;
            for (const ProcedureParameter& q : signature) found = found || iequals(q.name, p.name);
            all = all && found;
        }
        if (all) return &signature;
    }
    return nullptr;
}

void set_output(ParamSet& params, const std::string& name, SQLSMALLINT sql_type,
                const std::optional<std::string>& text) {
    const ParamValue* declared = params.find(name);
    // Direction comes from the caller's declaration, or HISDB_OUT for a name the caller did not
    // declare. A NULL keeps the declared type, or text.
    const int direction = declared ? declared->direction : HISDB_OUT;
    if (!text) {
        params.set_null(name, direction, declared ? declared->type : HISDB_TEXT);
        return;
    }
    // The kind value_type reports picks the setter. Anything other than an integer or a float is
    // stored as text.
    switch (value_type(sql_type, *text)) {
        case HISDB_INTEGER:
            params.set_int64(name, direction, integer_value(*text));
            break;
        case HISDB_FLOAT:
            params.set_double(name, direction, real_value(*text));
            break;
        default:
            params.set_text(name, direction, *text);
    }
}

// Binds one declared parameter of a call; slot keeps its value alive.
void bind(SQLHSTMT st, SQLUSMALLINT position, const ProcedureParameter& p, Slot& slot,
          bool output) {
    // A parameter with no SQL type from the catalog is bound as VARCHAR.
    const SQLSMALLINT sql_type = p.sql_type == 0 ? SQL_VARCHAR : p.sql_type;
    if (!output) {
        slot.indicator = slot.input ? static_cast<SQLLEN>(slot.input->size()) : SQL_NULL_DATA;
        // The column size is the largest of the declared size, the value's length and 1. For
        // example, a declared 10 with 25 bytes of text binds as 25.
        const SQLULEN size = std::max<SQLULEN>(
            {p.size, static_cast<SQLULEN>(slot.input ? slot.input->size() : 0), 1});
        const SQLRETURN rc = SQLBindParameter(
            st, position, SQL_PARAM_INPUT, SQL_C_CHAR, sql_type, size, p.digits,
            slot.input ? slot.input->data() : nullptr,
            slot.input ? static_cast<SQLLEN>(slot.input->size()) : 0, &slot.indicator);
        if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_STMT, st, "binding a procedure parameter");
        return;
    }
    std::size_t capacity = output_capacity(p);
    // An input-output value longer than the usual room grows the buffer to fit it plus a
    // terminator. It is copied in so the driver sends it as the input.
    if (slot.input) capacity = std::max(capacity, slot.input->size() + 1);
    slot.output.assign(capacity, '\0');
    if (slot.input) {
        std::copy(slot.input->begin(), slot.input->end(), slot.output.begin());
        slot.indicator = static_cast<SQLLEN>(slot.input->size());
    } else {
        slot.indicator = SQL_NULL_DATA;
    }
    // The column size is at least capacity - 1, and the buffer length is the whole capacity.
    const SQLRETURN rc = SQLBindParameter(
        st, position, p.direction, SQL_C_CHAR, sql_type,
        std::max<SQLULEN>(p.size, static_cast<SQLULEN>(capacity - 1)), p.digits,
        slot.output.data(), static_cast<SQLLEN>(capacity), &slot.indicator);
    if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_STMT, st, "binding a procedure parameter");
}

std::optional<std::string> output_text(const ProcedureParameter& p, const Slot& slot,
                                       std::string_view procedure) {
    if (slot.indicator == SQL_NULL_DATA) return std::nullopt;
    // A length at or past the buffer size means the value was cut. Example: a 256-byte buffer
    // reports "longer than 255 bytes".
    if (slot.indicator == SQL_NO_TOTAL || slot.indicator < 0 ||
        static_cast<std::size_t>(slot.indicator) >= slot.output.size()) {
        throw Error(HISDB_ERROR, "output " + p.name + " of procedure " + std::string(procedure) +
                                     " is longer than " + std::to_string(slot.output.size() - 1) +
                                     " bytes");
    }
    return std::string(slot.output.data(), static_cast<std::size_t>(slot.indicator));
}

// Whatever result sets the call answered are read past, so that the
// driver has put the outputs in place.
void finish_results(SQLHSTMT st) {
    // At most 64 rounds. An error fails the call; after 64 rounds without SQL_NO_DATA the function
    // simply returns.
    for (int spins = 0; spins < 64; ++spins) {
        const SQLRETURN rc = SQLMoreResults(st);
        if (rc == SQL_NO_DATA) return;
        if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_STMT, st, "procedure call");
    }
}

// PostgreSQL's own form for a procedure: CALL with a NULL in the place of
// each output, the outputs read from the answered row by name.
void call_postgres_procedure(Connection& connection, std::string_view name,
                             const std::vector<ProcedureParameter>& signature,
                             std::vector<Slot>& slots, ParamSet& params) {
    StatementHandle st(connection);
    // Example: parameters IN, OUT, INOUT give "CALL p(?, NULL, ?)", with markers 1 and 2. Only
    // pure outputs become NULL, so an INOUT is sent as an input.
    std::string sql = "CALL " + std::string(name) + "(";
    SQLUSMALLINT position = 0;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        if (i > 0) sql += ", ";
        if (signature[i].direction == SQL_PARAM_OUTPUT) {
            sql += "NULL";
            continue;
        }
        sql += "?";
        // Untyped text, as the native backend sends values: the server
        // picks the procedure by its arguments' places.
        ProcedureParameter untyped = signature[i];
        untyped.sql_type = SQL_VARCHAR;
        untyped.size = 0;
        untyped.digits = 0;
        bind(st.get(), ++position, untyped, slots[i], false);
    }
    sql += ")";
    if (!SQL_SUCCEEDED(SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(sql.data()),
                                     static_cast<SQLINTEGER>(sql.size())))) {
        fail(SQL_HANDLE_STMT, st.get(), "procedure call");
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st.get(), &columns);
    // A row is fetched only when the CALL answered result columns. With none, or no row, nothing
    // is set.
    const SQLRETURN fetched = columns > 0 ? SQLFetch(st.get()) : SQL_NO_DATA;
    if (fetched != SQL_NO_DATA && !SQL_SUCCEEDED(fetched)) {
        fail(SQL_HANDLE_STMT, st.get(), "procedure call");
    }
    if (fetched == SQL_NO_DATA) return;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
        const ColumnDescription column = describe_column(st.get(), c);
        // Each column is read as text into 64 KiB. A longer value is clamped to 65535 bytes.
        std::vector<char> buffer(64 * 1024);
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(SQLGetData(st.get(), c, SQL_C_CHAR, buffer.data(),
                                      static_cast<SQLLEN>(buffer.size()), &indicator))) {
            fail(SQL_HANDLE_STMT, st.get(), "reading an output");
        }
        std::optional<std::string> value;
        if (indicator != SQL_NULL_DATA) {
            value = std::string(buffer.data(),
                                indicator < 0 ? std::strlen(buffer.data())
                                              : std::min<std::size_t>(
                                                    static_cast<std::size_t>(indicator),
                                                    buffer.size() - 1));
        }
        const ParamValue* declared = params.find(column.name);
        // A column named after one of the caller's inputs is skipped. Any other column name,
        // declared or not, is set as an output.
        if (declared && declared->direction == HISDB_IN) continue;
        set_output(params, column.name, column.type, value);
    }
}

}  // namespace

const std::vector<std::vector<ProcedureParameter>>& ProcedureCaller::signatures(
    Connection& connection, std::string_view name) {
    // The upper-cased key makes "pkg.p" and "PKG.P" share one cache entry.
    const std::string key = upper(name);
    if (auto it = known_.find(key); it != known_.end()) return it->second;

    std::string schema;
    std::string procedure(name);
    // The last dot splits the schema from the procedure, so "a.b.c" searches schema "a.b" for "c".
    if (const auto dot = procedure.rfind('.'); dot != std::string::npos) {
        schema = catalog_pattern(connection, procedure.substr(0, dot));
        procedure = procedure.substr(dot + 1);
    }
    const std::string pattern = catalog_pattern(connection, procedure);
    StatementHandle st(connection);
    // With no catalog and no column-name pattern, every column of every matching procedure is
    // listed.
    const SQLRETURN rc = SQLProcedureColumns(
        st.get(), nullptr, 0,
        schema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(schema.data()),
        static_cast<SQLSMALLINT>(schema.size()),
        reinterpret_cast<SQLCHAR*>(const_cast<char*>(pattern.data())),
        static_cast<SQLSMALLINT>(pattern.size()), nullptr, 0);
    if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_STMT, st.get(), "reading the procedure's parameters");

    std::vector<Signature> found;
    std::string last_owner;
    long last_position = 0;
    bool any_row = false;
    while (SQL_SUCCEEDED(SQLFetch(st.get()))) {
        // Rows of other procedures that the pattern still matched (another
        // letter case on a server that keeps it) are not this one's.
        if (!iequals(column_text(st.get(), 3), procedure)) continue;
        // Result-set columns used: 2 schema, 3 procedure, 4 column name, 5 column type, 6 data
        // type, 8 column size, 10 decimal digits, 18 ordinal position.
        const std::string owner = column_text(st.get(), 2) + "." + column_text(st.get(), 3);
        const auto column_type = static_cast<SQLSMALLINT>(column_number(st.get(), 5));
        const long position = column_number(st.get(), 18);
        // A new overload starts when the owner changes or the positions
        // start over.
        if (!any_row || owner != last_owner || position <= last_position) found.emplace_back();
        any_row = true;
        last_owner = owner;
        last_position = position;
        if (!is_parameter(column_type)) continue;
        ProcedureParameter p;
        p.name = column_text(st.get(), 4);
        p.direction = column_type;
        p.sql_type = static_cast<SQLSMALLINT>(column_number(st.get(), 6));
        p.size = static_cast<SQLULEN>(std::max<long>(column_number(st.get(), 8), 0));
        p.digits = static_cast<SQLSMALLINT>(column_number(st.get(), 10));
        found.back().push_back(std::move(p));
    }
    SQLFreeStmt(st.get(), SQL_CLOSE);
    // One matching row in the procedure catalog records a single empty signature: a procedure with
    // no parameters.
    if (!any_row) {
        // No parameters, or no procedure: the catalogue of procedures says.
        const SQLRETURN listed = SQLProcedures(
            st.get(), nullptr, 0,
            schema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(schema.data()),
            static_cast<SQLSMALLINT>(schema.size()),
            reinterpret_cast<SQLCHAR*>(const_cast<char*>(pattern.data())),
            static_cast<SQLSMALLINT>(pattern.size()));
        if (!SQL_SUCCEEDED(listed)) fail(SQL_HANDLE_STMT, st.get(), "looking the procedure up");
        while (SQL_SUCCEEDED(SQLFetch(st.get()))) {
            if (iequals(column_text(st.get(), 3), procedure)) {
                found.emplace_back();
                break;
            }
        }
    }
    if (connection.server() == Server::postgresql) {
        // The PostgreSQL driver (13.02) loses its statement-level rollback
        // for the one statement that follows a catalog call: were that the
        // procedure call and were it to fail, the whole transaction would
        // be aborted and the next COMMIT would quietly roll it back. A
        // statement of nothing in between puts the driver right.
        SQLFreeStmt(st.get(), SQL_CLOSE);
        char nothing[] = "select 1";
        if (!SQL_SUCCEEDED(SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(nothing), SQL_NTS))) {
            fail(SQL_HANDLE_STMT, st.get(), "reading the procedure's parameters");
        }
        SQLFreeStmt(st.get(), SQL_CLOSE);
    }
    if (found.empty()) {
        // Not kept: the host may create it before the next call.
        throw Error(HISDB_NOTFOUND, "procedure " + std::string(name) + " not found");
    }
    return known_.emplace(key, std::move(found)).first->second;
}

void ProcedureCaller::call(Connection& connection, std::string_view name, ParamSet& params) {
    // The name is checked here because it is pasted into the SQL text, not bound.
    if (!plain_identifier(name, true)) {
        throw Error(HISDB_MISUSE, "invalid procedure name \"" + std::string(name) + "\"");
    }
    const std::vector<ProcedureParameter>* signature =
        matching(signatures(connection, name), params);
    if (!signature) {
        throw Error(HISDB_NOTFOUND,
                    "procedure " + std::string(name) + " takes no parameters of these names");
    }
    // The slots vector is sized once and never grows, so the pointers bound to its buffers stay
    // valid. Only non-NULL values given for IN and INOUT parameters are sent; any other input is
    // bound as NULL.
    std::vector<Slot> slots(signature->size());
    for (std::size_t i = 0; i < signature->size(); ++i) {
        const ParamValue* given = params.find((*signature)[i].name);
        if (given && !given->null && (*signature)[i].direction != SQL_PARAM_OUTPUT) {
            slots[i].input = given->text;
        }
    }

    // Declared after slots, so the handle is freed before the buffers it points into.
    StatementHandle st(connection);
    // One marker per declared parameter, for example "{call p(?, ?, ?)}" for three.
    std::string sql = "{call " + std::string(name) + "(";
    for (std::size_t i = 0; i < signature->size(); ++i) sql += i == 0 ? "?" : ", ?";
    sql += ")}";
    for (std::size_t i = 0; i < signature->size(); ++i) {
        bind(st.get(), static_cast<SQLUSMALLINT>(i + 1), (*signature)[i], slots[i],
             is_output((*signature)[i].direction));
    }
    const SQLRETURN rc = SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(sql.data()),
                                       static_cast<SQLINTEGER>(sql.size()));
    // SQL_NO_DATA counts as success.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        const Diagnostic d = read_diagnostic(SQL_HANDLE_STMT, st.get());
        if (connection.server() == Server::postgresql && d.sqlstate == kWrongObjectType) {
            // The fallback reuses the slots' inputs on a statement handle of its own and writes
            // the outputs itself, so nothing below runs.
            call_postgres_procedure(connection, name, *signature, slots, params);
            return;
        }
        std::string message = operator_message(d.message);
        if (message.empty()) message = "procedure " + std::string(name) + " failed";
        throw Error(HISDB_ERROR, message, d.sqlstate);
    }
    // Outputs are read only after the result sets are drained, once the driver has put them in
    // place.
    finish_results(st.get());
    for (std::size_t i = 0; i < signature->size(); ++i) {
        const ProcedureParameter& p = (*signature)[i];
        if (!is_output(p.direction)) continue;
        // Each OUT or INOUT parameter is written back into params, as NULL or as a typed value.
        set_output(params, p.name, p.sql_type, output_text(p, slots[i], name));
    }
}

}  // namespace hisdb_core::odbc
