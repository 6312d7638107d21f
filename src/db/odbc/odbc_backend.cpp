/*
 * Provides the ODBC backend. OdbcBackend turns SQL into OdbcStatement objects, each leasing a
 * prepared statement handle from the Connection and returning it through release when destroyed. A
 * statement keeps bound values by parameter number, copies them once per marker at its first step,
 * executes, then fetches each row as optional text with read_column. A failed execute, fetch or
 * column read marks the leased handle for discard, and a schema-changing statement makes the
 * connection forget its free handles. Transactions and procedure calls go to the connection and a
 * ProcedureCaller; host-defined database functions are refused.
 */
#include "db/odbc/odbc_backend.h"

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/odbc/odbc_connection.h"
#include "db/odbc/odbc_diagnostics.h"
#include "db/odbc/odbc_procedure_call.h"
#include "db/odbc/odbc_values.h"

namespace hisdb_core::odbc {
namespace {

// A statement that changes the schema outdates the kept statements' columns.
bool changes_schema(std::string_view sql) {
    // Leading whitespace and opening parentheses are skipped, so "  (DROP TABLE t)" matches; the
    // keyword test is a case-insensitive prefix.
    while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\t' || sql.front() == '\r' ||
                            sql.front() == '\n' || sql.front() == '(')) {
        sql.remove_prefix(1);
    }
    for (std::string_view word : {"create", "drop", "alter", "rename", "truncate"}) {
        if (sql.size() >= word.size() && iequals(sql.substr(0, word.size()), word)) return true;
    }
    return false;
}

// The text of a column of the current row (the driver converts), read in
// pieces of any length; none for NULL.
std::optional<std::string> read_column(SQLHSTMT st, SQLUSMALLINT column) {
    std::string out;
    char buffer[2048];
    for (;;) {
        SQLLEN indicator = 0;
        // SQL_C_CHAR makes the driver end each piece with a NUL, so a full piece holds at most
        // sizeof buffer - 1 bytes of data.
        const SQLRETURN rc = SQLGetData(st, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        // Seen after a first piece, this means the column has been read fully.
        if (rc == SQL_NO_DATA) break;  // the rest was read before
        if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_STMT, st, "reading a column");
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        // The driver either cannot tell the length or has more than fits: an indicator of 5000
        // appends 2047 bytes and loops for the rest. A plain SQL_SUCCESS means nothing was cut, so
        // the loop also ends then.
        const bool more = indicator == SQL_NO_TOTAL ||
                          indicator >= static_cast<SQLLEN>(sizeof buffer);
        out.append(buffer, more ? sizeof buffer - 1 : static_cast<std::size_t>(indicator));
        if (!more || rc == SQL_SUCCESS) break;
    }
    return out;
}

// One execution of a kept statement handle: the values are bound at the
// first step, the rows fetched one by one; stepping past the last row
// finishes it, and stepping again runs it again.
class OdbcStatement final : public Statement {
public:
    // markers holds, for each marker in order, its 1-based parameter number; param_count sizes
    // values_.
    OdbcStatement(Connection& connection, Prepared* prepared, std::vector<int> markers,
                  std::size_t param_count, bool changes_schema)
        : connection_(connection),
          prepared_(prepared),
          markers_(std::move(markers)),
          values_(param_count),
          changes_schema_(changes_schema) {}
    ~OdbcStatement() override { connection_.release(prepared_); }
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    void bind_null(int index) override { slot(index) = BoundValue(); }
    void bind_text(int index, std::string_view utf8) override {
        BoundValue& v = slot(index);
        v.kind = BoundValue::Kind::text;
        v.text = std::string(utf8);
    }
    void bind_int64(int index, int64_t value) override {
        // The stored form depends on the connection's server kind.
        slot(index) = bound_integer(connection_.server(), value);
    }
    void bind_double(int index, double value) override {
        slot(index) = bound_real(connection_.server(), value);
    }
    void reset() override { finish(); }

    bool step() override {
        // The first step executes; a statement with no result columns finishes at once, so its
        // step returns false after one run.
        if (!running_) {
            execute();
            if (prepared_->column_names.empty()) {
                finish();
                return false;
            }
        }
        const SQLRETURN rc = SQLFetch(prepared_->handle);
        if (rc == SQL_NO_DATA) {
            finish();
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) failed("fetch");
        row_.clear();
        for (std::size_t c = 0; c < prepared_->column_names.size(); ++c) {
            try {
                row_.push_back(read_column(prepared_->handle, static_cast<SQLUSMALLINT>(c + 1)));
            } catch (...) {
                // The failed read discards the handle and closes the cursor before rethrowing, so
                // the next step executes afresh.
                prepared_->discard = true;
                finish();
                throw;
            }
        }
        has_row_ = true;
        return true;
    }

    int column_count() const override { return static_cast<int>(prepared_->column_names.size()); }
    std::string column_name(int index) const override {
        return prepared_->column_names[static_cast<std::size_t>(index)];
    }
    int column_type(int index) const override {
        const auto& v = value(index);
        if (!v) return HISDB_NULL;
        // Uses the types this execution found; a NULL value reports HISDB_NULL whatever the column
        // type.
        return value_type(types_[static_cast<std::size_t>(index)], *v);
    }
    int64_t column_int64(int index) const override {
        const auto& v = value(index);
        return v ? integer_value(*v) : 0;
    }
    double column_double(int index) const override {
        const auto& v = value(index);
        return v ? real_value(*v) : 0;
    }
    std::string_view column_text(int index) const override {
        const auto& v = value(index);
        return v ? std::string_view(*v) : std::string_view();
    }

    int64_t changes() const override { return changes_; }
    // A statement is judged read-only by whether it returns columns.
    bool read_only() const override { return !prepared_->column_names.empty(); }

private:
    BoundValue& slot(int index) {
        // Parameter numbers are 1-based: 0 or anything above the count throws misuse.
        if (index < 1 || static_cast<std::size_t>(index) > values_.size()) {
            throw Error(HISDB_MISUSE, "parameter index out of range");
        }
        return values_[static_cast<std::size_t>(index) - 1];
    }

    const std::optional<std::string>& value(int index) const {
        static const std::optional<std::string> none;
        // No current row or a bad index reads as NULL through a static empty optional, so a
        // reference can still be returned.
        if (!has_row_ || index < 0 || static_cast<std::size_t>(index) >= row_.size()) return none;
        return row_[static_cast<std::size_t>(index)];
    }

    void execute() {
        SQLHSTMT st = prepared_->handle;
        // Earlier bindings are dropped because every marker is bound afresh on each execution.
        SQLFreeStmt(st, SQL_RESET_PARAMS);
        // One value per marker: a name written twice is bound twice.
        bound_.assign(markers_.size(), BoundValue());
        indicators_.assign(markers_.size(), 0);
        for (std::size_t k = 0; k < markers_.size(); ++k) {
            // bound_ holds copies whose addresses the driver reads during SQLExecute. With markers
            // {1, 2, 1}, three bindings are made, the first and third from parameter 1.
            bound_[k] = values_[static_cast<std::size_t>(markers_[k]) - 1];
            const ParameterBinding b = binding_of(bound_[k], indicators_[k]);
            const SQLRETURN rc = SQLBindParameter(st, static_cast<SQLUSMALLINT>(k + 1),
                                                  SQL_PARAM_INPUT, b.c_type, b.sql_type,
                                                  b.column_size, b.decimal_digits, b.data,
                                                  b.buffer_length, &indicators_[k]);
            if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_STMT, st, "binding a parameter");
        }
        // Set before SQLExecute so that the finish inside failed closes the cursor.
        running_ = true;
        changes_ = 0;
        const SQLRETURN rc = SQLExecute(st);
        // A searched UPDATE or DELETE that touched no row answers "no data".
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) failed("execute");
        if (prepared_->column_names.empty()) {
            SQLLEN rows = 0;
            // changes_ stays 0 for statements that return rows, for "no data", and when the driver
            // gives no positive count.
            if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLRowCount(st, &rows)) && rows > 0) {
                changes_ = rows;
            }
        }
        if (changes_schema_) connection_.forget_free();
        // What the driver says of the columns once the statement has run: a
        // SQLite driver only knows the type of a computed column then.
        types_ = prepared_->column_types;
        for (std::size_t c = 0; c < types_.size(); ++c) {
            SQLSMALLINT type = 0;
            if (SQL_SUCCEEDED(SQLDescribeCol(st, static_cast<SQLUSMALLINT>(c + 1), nullptr, 0,
                                             nullptr, &type, nullptr, nullptr, nullptr))) {
                types_[c] = type;
            }
        }
    }

    // The statement failed: its handle is not kept (a server may have
    // dropped what it prepared), and the failure carries the driver's text.
    [[noreturn]] void failed(const char* doing) {
        const Diagnostic d = read_diagnostic(SQL_HANDLE_STMT, prepared_->handle);
        // The connection sees the SQLSTATE before the handle is discarded and the error thrown.
        connection_.note_failure(d.sqlstate);
        prepared_->discard = true;
        finish();
        std::string message = operator_message(d.message);
        if (message.empty()) message = std::string("ODBC ") + doing + " failed";
        throw Error(HISDB_ERROR, message, d.sqlstate);
    }

    void finish() {
        // SQL_CLOSE only while running, closing the open cursor but keeping the prepared handle
        // for the next execution.
        if (running_) SQLFreeStmt(prepared_->handle, SQL_CLOSE);
        running_ = false;
        has_row_ = false;
    }

    Connection& connection_;
    Prepared* prepared_;
    std::vector<int> markers_;
    std::vector<BoundValue> values_;  // by parameter number
    std::vector<BoundValue> bound_;   // by marker, while the driver reads them
    std::vector<SQLLEN> indicators_;
    std::vector<std::optional<std::string>> row_;
    std::vector<SQLSMALLINT> types_;  // of the columns, as this execution found them
    bool changes_schema_;
    bool running_ = false;
    bool has_row_ = false;
    int64_t changes_ = 0;
};

class OdbcBackend final : public Backend {
public:
    explicit OdbcBackend(std::unique_ptr<Connection> connection)
        : connection_(std::move(connection)) {}

    const char* name() const override { return "odbc"; }
    std::string dbms() const override { return connection_->dbms(); }
    const DialectOptions& dialect() const override { return dialect_for(connection_->server()); }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        Translation plain;
        plain.text = sql;
        return prepare_translated(plain);
    }

    std::unique_ptr<Statement> prepare_translated(const Translation& t) override {
        // A driver that runs every statement of a text would run more than
        // the caller meant as one.
        if (t.several_statements) throw Error(HISDB_ERROR, "only one statement can be run at a time");
        // The connection hands out a handle prepared for this exact text; the statement gives it
        // back in its destructor.
        Prepared* prepared = connection_->lease(t.text);
        return std::make_unique<OdbcStatement>(*connection_, prepared, t.markers, t.params.size(),
                                               changes_schema(t.text));
    }

    bool in_transaction() override { return connection_->in_transaction(); }
    void begin() override { connection_->begin(); }
    void commit() override { connection_->commit(); }
    void rollback() override { connection_->rollback(); }

    // SQLite has no procedures of its own: a host registers them.
    bool has_procedures() const override { return connection_->server() != Server::sqlite; }
    void call_procedure(std::string_view name, ParamSet& params) override {
        try {
            procedures_.call(*connection_, name, params);
        } catch (const Error& e) {
            // The SQLSTATE is noted on the connection, then the same Error goes on to the caller.
            connection_->note_failure(e.sqlstate());
            throw;
        }
    }

    // Always throws misuse, naming the function the caller should create in the database itself.
    void register_function(const std::string& name, int, HostFunction) override {
        throw Error(HISDB_MISUSE,
                    "through ODBC a database function is the database's own: create " + name +
                        " in the database");
    }

private:
    std::unique_ptr<Connection> connection_;
    ProcedureCaller procedures_;
};

}  // namespace

std::unique_ptr<Backend> open(std::string_view connection_string) {
    return std::make_unique<OdbcBackend>(Connection::open(connection_string));
}

std::unique_ptr<Backend> adopt(void* connection) {
    return std::make_unique<OdbcBackend>(Connection::adopt(static_cast<SQLHDBC>(connection)));
}

}  // namespace hisdb_core::odbc
