/*
 * Implements Backend over the libpq Connection wrapper. PgStatement collects parameters as text
 * Values, runs the shared Prepared statement through connection_.execute on the first step, and
 * then walks that Result's rows by index. PgBackend passes transactions to the Connection and
 * passes procedure calls to postgres::call_procedure; it refuses host functions. open builds a
 * connection the backend owns, and adopt wraps one it does not own.
 */
#include "db/postgres/pg_backend.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/postgres/pg_connection.h"
#include "db/postgres/pg_dialect.h"
#include "db/postgres/pg_procedure_call.h"
#include "db/postgres/pg_values.h"

namespace hisdb_core::postgres {
namespace {

// The server runs the whole statement when it is first stepped and the rows
// are read from its result; stepping past the last row finishes it, and
// stepping again runs it again.
class PgStatement final : public Statement {
public:
    // values_ starts with one default Value per declared parameter, so parameters that are never
    // bound are still sent.
    PgStatement(Connection& connection, std::shared_ptr<const Prepared> prepared)
        : connection_(connection),
          prepared_(std::move(prepared)),
          values_(static_cast<std::size_t>(prepared_->param_count)) {}

    void bind_null(int index) override { slot(index).reset(); }
    void bind_text(int index, std::string_view utf8) override { slot(index) = std::string(utf8); }
    // Numbers travel as text and the server types them by their place in the statement.
    void bind_int64(int index, int64_t value) override { slot(index) = std::to_string(value); }
    void bind_double(int index, double value) override { slot(index) = double_text(value); }
    // Only the result is dropped; bound values persist for the next run.
    void reset() override {
        result_ = Result();
        running_ = false;
    }

    // With two rows, three steps give true, true, false; the fourth step executes the statement
    // again. With no rows the first step already returns false.
    bool step() override {
        if (running_) {
            ++row_;
        } else {
            // The old result is freed before executing. If execute throws, result_ stays empty and
            // has_row is false.
            result_ = Result();
            result_ = connection_.execute(*prepared_, values_);
            running_ = true;
            row_ = 0;
        }
        if (row_ < PQntuples(result_.get())) return true;
        running_ = false;
        return false;
    }

    int column_count() const override { return static_cast<int>(prepared_->column_names.size()); }
    std::string column_name(int index) const override {
        return prepared_->column_names[static_cast<std::size_t>(index)];
    }
    int column_type(int index) const override {
        // A NULL is detected before value_type sees its empty text.
        if (!has_row() || PQgetisnull(result_.get(), row_, index)) return HISDB_NULL;
        return value_type(type(index), column_text(index));
    }
    int64_t column_int64(int index) const override {
        return has_row() ? integer_value(type(index), column_text(index)) : 0;
    }
    double column_double(int index) const override {
        return has_row() ? real_value(type(index), column_text(index)) : 0;
    }
    std::string_view column_text(int index) const override {
        if (!has_row()) return {};
        return {PQgetvalue(result_.get(), row_, index),
                static_cast<std::size_t>(PQgetlength(result_.get(), row_, index))};
    }

    int64_t changes() const override {
        // PQcmdTuples gives "" for commands without a count, which atoll turns into 0.
        return result_ ? std::atoll(PQcmdTuples(result_.get())) : 0;
    }
    bool read_only() const override {
        // A statement is read-only when its command tag begins with "SELECT", or when it has not
        // run yet.
        return !result_ || std::string_view(PQcmdStatus(result_.get())).substr(0, 6) == "SELECT";
    }

private:
    // Indexes are 1-based. An index past the declared count grows values_ instead of failing.
    Value& slot(int index) {
        if (index < 1) throw Error(HISDB_MISUSE, "parameter index out of range");
        if (static_cast<std::size_t>(index) > values_.size()) {
            values_.resize(static_cast<std::size_t>(index));
        }
        return values_[static_cast<std::size_t>(index) - 1];
    }
    // Guards every column read, so reading after the last row or before the first step gives NULL,
    // 0 or empty text.
    bool has_row() const { return running_ && result_ && row_ < PQntuples(result_.get()); }
    TypeOid type(int index) const {
        return prepared_->column_types[static_cast<std::size_t>(index)];
    }

    Connection& connection_;
    std::shared_ptr<const Prepared> prepared_;
    std::vector<Value> values_;
    Result result_;
    bool running_ = false;
    int row_ = 0;
};

class PgBackend final : public Backend {
public:
    // owned decides whether the Connection closes conn when it is destroyed.
    PgBackend(PGconn* conn, bool owned) : connection_(conn, owned) {}

    const char* name() const override { return "postgresql"; }

    const DialectOptions& dialect() const override { return dialect_options(); }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<PgStatement>(connection_, connection_.prepare(sql));
    }

    bool in_transaction() override { return connection_.in_transaction(); }
    void begin() override { connection_.begin(); }
    void commit() override { connection_.commit(); }
    void rollback() override { connection_.rollback(); }

    bool has_procedures() const override { return true; }
    void call_procedure(std::string_view name, ParamSet& params) override {
        postgres::call_procedure(connection_, name, params);
    }

    // Always throws, whatever the name or arity.
    void register_function(const std::string& name, int, HostFunction) override {
        throw Error(HISDB_MISUSE, "a PostgreSQL database defines its own functions: create " +
                                      name + " in the database");
    }

private:
    Connection connection_;
};

}  // namespace

std::unique_ptr<Backend> open(std::string_view uri) {
    const std::string text(uri);
    // libpq returns null only when it cannot allocate; a failed connect still returns a handle.
    PGconn* conn = PQconnectdb(text.c_str());
    if (!conn) throw Error(HISDB_ERROR, "out of memory for a PostgreSQL connection");
    return std::make_unique<PgBackend>(conn, true);  // closes conn when it cannot be used
}

std::unique_ptr<Backend> adopt(pg_conn* connection) {
    if (!connection) throw Error(HISDB_MISUSE, "no connection to adopt");
    // Passes false, so the host's connection stays open when the backend goes away.
    return std::make_unique<PgBackend>(connection, false);
}

}  // namespace hisdb_core::postgres
