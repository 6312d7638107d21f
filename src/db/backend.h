// What a database backend provides to the port. The C API, the implicit
// transactions, the parameter names and the statement translation are the
// same for every database and live above this interface; a backend only runs
// translated statements on its own connection.
//
// Every failure is thrown as hisdb_core::Error carrying the database's text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "db/dialect.h"

namespace hisdb_core {

class ParamSet;

// One prepared statement. Parameters are numbered from 1 in the order of
// Translation::params; an unbound parameter is NULL.
class Statement {
public:
    virtual ~Statement() = default;

    virtual void bind_null(int index) = 0;
    virtual void bind_text(int index, std::string_view utf8) = 0;
    virtual void bind_int64(int index, int64_t value) = 0;
    virtual void bind_double(int index, double value) = 0;
    // Makes the statement ready to run again from the start (bindings stay).
    virtual void reset() = 0;

    // true: a row is ready; false: the statement has finished.
    virtual bool step() = 0;

    // True once after the database compiled the statement again on its own
    // (a schema change): its columns may have changed since they were read.
    virtual bool recompiled() { return false; }

    virtual int column_count() const = 0;
    virtual std::string column_name(int index) const = 0;
    // HISDB_NULL, HISDB_INTEGER, HISDB_FLOAT or HISDB_TEXT for the current row.
    virtual int column_type(int index) const = 0;
    virtual int64_t column_int64(int index) const = 0;
    virtual double column_double(int index) const = 0;
    virtual std::string_view column_text(int index) const = 0;

    // Rows changed by this statement once it has finished (for the statements
    // Translation::changes_rows marks), and whether it only reads.
    virtual int64_t changes() const = 0;
    virtual bool read_only() const = 0;
};

// A database function a host registered: it reads its arguments from the set
// (named "1".."n") and leaves its value under "result" (absent or NULL gives
// NULL). Throws Error with the text the statement calling it fails with.
using HostFunction = std::function<void(ParamSet& args)>;

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* name() const = 0;
    virtual const DialectOptions& dialect() const = 0;

    virtual std::unique_ptr<Statement> prepare(const std::string& translated_sql) = 0;
    // The whole translation, for a backend that needs more than the text
    // (where each positional marker belongs).
    virtual std::unique_ptr<Statement> prepare_translated(const Translation& translation) {
        return prepare(translation.text);
    }

    // The database server behind the connection, in lower case: the
    // backend's own name, or through ODBC the server the driver reports
    // ("postgresql", "sqlite", "oracle" ...).
    virtual std::string dbms() const { return name(); }

    virtual bool in_transaction() = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Called before a statement that writes runs; it starts the transaction
    // when none is open. A database that locks for writing makes sure here
    // that the write waits for another connection's write (up to its busy
    // time-out) rather than failing at once. By default: begin() when no
    // transaction is open.
    virtual void prepare_write() {
        if (!in_transaction()) begin();
    }

    // Stored procedures of the database itself (a registered callback is
    // looked up first). A database without procedures says so and the port
    // reports "not found" without running anything.
    virtual bool has_procedures() const = 0;
    virtual void call_procedure(std::string_view name, ParamSet& params) = 0;

    // Makes a host function callable from SQL by name (any letter case) with
    // nargs arguments (-1: any number); registering a name again replaces
    // it. A database that defines its own functions may refuse.
    virtual void register_function(const std::string& name, int nargs, HostFunction fn) = 0;
};

// Opens a connection from a URI ("sqlite:PATH", "sqlite::memory:",
// "postgresql://...", "odbc:CONNECTION-STRING"). An
// unknown scheme throws Error(HISDB_MISUSE); a connection failure throws
// Error(HISDB_ERROR) with the database's text.
std::unique_ptr<Backend> open_backend(std::string_view uri);

}  // namespace hisdb_core
