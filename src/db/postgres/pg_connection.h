// One libpq connection as the port uses it: prepared statements kept per
// text, the implicit transaction, and statements that fail alone.
//
// PostgreSQL aborts the whole transaction when one statement fails; the
// hospital's database, and SQLite, undo only the failed statement and carry
// on, and the flows rely on that (a lookup that fails returns an empty value
// and the flow goes on writing). So inside a transaction every statement runs
// between a savepoint and its release, and a failure rolls back to the
// savepoint. Savepoint, statement and release (and the BEGIN of a new
// transaction) travel in one round trip, as a pipeline.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/error.h"
#include "db/postgres/pg_values.h"

struct pg_conn;
struct pg_result;

namespace hisdb_core::postgres {

// A failure the server reported, with its SQLSTATE code.
class ServerError : public Error {
public:
    ServerError(const std::string& message, std::string sqlstate)
        : Error(HISDB_ERROR, message, std::move(sqlstate)) {}
};

// Owns one PGresult.
class Result {
public:
    Result() = default;
    explicit Result(pg_result* result);
    pg_result* get() const { return result_.get(); }
    explicit operator bool() const { return result_ != nullptr; }

private:
    struct Clear {
        void operator()(pg_result* r) const;
    };
    std::unique_ptr<pg_result, Clear> result_;
};

// A statement prepared on the server and described once.
struct Prepared {
    std::string name;
    int param_count = 0;
    std::vector<std::string> column_names;
    std::vector<TypeOid> column_types;
};

// A value to send as text; none is NULL.
using Value = std::optional<std::string>;

class Connection {
public:
    // An owned connection is closed with this object; an adopted one is left
    // open, without our prepared statements and with the client encoding it
    // had. Both talk UTF-8 while we hold them. Throws Error when the
    // connection is not usable.
    Connection(pg_conn* conn, bool owned);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A BEGIN is sent with the next statement, not on its own.
    bool in_transaction() const;
    void begin();
    void commit();
    void rollback();

    // The prepared statement of a text, made on first use. Parameters the
    // server cannot give a type from their place (a bare "select $1") are
    // taken as text. Throws ServerError.
    std::shared_ptr<const Prepared> prepare(const std::string& sql);

    // Runs a prepared statement. When it fails, what it did is undone, the
    // transaction stays usable, and ServerError carries the server's text.
    Result execute(const Prepared& statement, const std::vector<Value>& values);

private:
    bool server_in_block() const;
    void end_transaction(const char* command);
    // Rolls back to the statement savepoint after a failure (best effort:
    // the failure being reported matters more).
    void undo_statement();
    void forget(const std::string& sql);
    void trim_cache();
    // After a statement that changed the schema: every kept statement is
    // prepared afresh on its next use (its columns may have changed).
    void retire_all();
    void deallocate_retired();

    pg_conn* conn_;
    bool owned_;
    std::string restore_encoding_;  // adopted: the encoding to give back
    bool begin_pending_ = false;
    uint64_t next_statement_ = 0;
    std::unordered_map<std::string, std::shared_ptr<Prepared>> prepared_;  // by SQL text
    std::deque<std::string> prepared_order_;                               // oldest first
    std::vector<std::shared_ptr<Prepared>> retired_;  // still in use when retired
};

}  // namespace hisdb_core::postgres
