#include "db/sqlite/sqlite_backend.h"

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "db/error.h"
#include "db/sqlite/host_functions.h"
#include "db/sqlite/oracle_functions.h"

namespace hisdb_core::sqlite {
namespace {

// A connection the port opens waits this long for another connection's lock
// before reporting "database is locked".
constexpr int busy_timeout_ms = 5000;

[[noreturn]] void fail(sqlite3* db) {
    throw Error(HISDB_ERROR, sqlite3_errmsg(db));
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
    ~SqliteStatement() override { sqlite3_finalize(st_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind_null(int index) override { check(sqlite3_bind_null(st_, index)); }
    void bind_text(int index, std::string_view utf8) override {
        check(sqlite3_bind_text64(st_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
    }
    void bind_int64(int index, int64_t value) override {
        check(sqlite3_bind_int64(st_, index, value));
    }
    // A whole number goes in as an integer: ids and document numbers travel
    // as doubles, and a text column must store "100", not "100.0".
    void bind_double(int index, double value) override {
        if (std::trunc(value) == value && std::fabs(value) <= 9007199254740992.0) {
            bind_int64(index, static_cast<int64_t>(value));
        } else {
            check(sqlite3_bind_double(st_, index, value));
        }
    }
    void reset() override { sqlite3_reset(st_); }

    bool step() override {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(st_);
        throw Error(HISDB_ERROR, message);
    }

    int column_count() const override { return sqlite3_column_count(st_); }
    std::string column_name(int index) const override {
        const char* name = sqlite3_column_name(st_, index);
        return name ? name : "";
    }
    int column_type(int index) const override {
        switch (sqlite3_column_type(st_, index)) {
            case SQLITE_INTEGER:
                return HISDB_INTEGER;
            case SQLITE_FLOAT:
                return HISDB_FLOAT;
            case SQLITE_NULL:
                return HISDB_NULL;
            default:
                return HISDB_TEXT;  // text and blobs
        }
    }
    int64_t column_int64(int index) const override { return sqlite3_column_int64(st_, index); }
    double column_double(int index) const override { return sqlite3_column_double(st_, index); }
    std::string_view column_text(int index) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, index));
        if (!p) return {};
        return {p, static_cast<std::size_t>(sqlite3_column_bytes(st_, index))};
    }

    int64_t changes() const override { return sqlite3_changes64(db_); }
    bool read_only() const override { return sqlite3_stmt_readonly(st_) != 0; }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK) fail(db_);
    }

    sqlite3* db_;
    sqlite3_stmt* st_;
};

class SqliteBackend final : public Backend {
public:
    SqliteBackend(sqlite3* db, bool owned) : db_(db), owned_(owned) {
        try {
            register_functions(db_, &sequences_);
        } catch (...) {
            unregister_functions(db_);
            throw;
        }
    }
    ~SqliteBackend() override {
        if (owned_) {
            sqlite3_close_v2(db_);
        } else {
            // The host's connection outlives us: leave no function behind
            // that points into this object (or this library).
            unregister_functions(db_);
            for (const auto& [name, nargs] : host_functions_) {
                unregister_host_function(db_, name, nargs);
            }
        }
    }
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    const char* name() const override { return "sqlite"; }

    const DialectOptions& dialect() const override {
        static const DialectOptions options{'?', nextval_function, currval_function,
                                            "datetime('now','localtime')", true};
        return options;
    }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, &st, &tail) !=
            SQLITE_OK) {
            fail(db_);
        }
        if (!st) throw Error(HISDB_MISUSE, "empty SQL statement");
        auto statement = std::make_unique<SqliteStatement>(db_, st);
        // Whatever follows the first statement would be silently ignored.
        sqlite3_stmt* more = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, -1, &more, nullptr);
        sqlite3_finalize(more);
        if (rc != SQLITE_OK || more) {
            throw Error(HISDB_ERROR, "only one statement can be run at a time");
        }
        return statement;
    }

    bool in_transaction() override { return sqlite3_get_autocommit(db_) == 0; }
    void begin() override { run("BEGIN"); }
    // A transaction that has only read cannot wait for another connection's
    // write: SQLite refuses it at once (two readers waiting for each other's
    // write lock would never end), and in WAL mode its snapshot may be too
    // old to write from. Nothing is written in it yet, so it ends here, and
    // the next one takes the write lock from its start, waiting for it up to
    // the busy time-out.
    void prepare_write() override {
        if (sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE) return;
        if (in_transaction()) run("COMMIT");
        run("BEGIN IMMEDIATE");
    }
    void commit() override { run("COMMIT"); }
    void rollback() override { run("ROLLBACK"); }

    bool has_procedures() const override { return false; }
    void call_procedure(std::string_view name, ParamSet&) override {
        throw Error(HISDB_NOTFOUND, "procedure " + std::string(name) + " not found");
    }

    void register_function(const std::string& name, int nargs, HostFunction fn) override {
        register_host_function(db_, name, nargs, std::move(fn));
        host_functions_.emplace_back(name, nargs);
    }

private:
    void run(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
    }

    sqlite3* db_;
    bool owned_;
    SequenceState sequences_;
    std::vector<std::pair<std::string, int>> host_functions_;  // to remove from an adopted one
};

}  // namespace

std::unique_ptr<Backend> open(std::string_view path) {
    if (path.empty()) throw Error(HISDB_MISUSE, "missing database path in URI");
    sqlite3* db = nullptr;
    const std::string file(path);
    const int rc = sqlite3_open_v2(
        file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw Error(HISDB_ERROR, message);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busy_timeout_ms);
    // Readers and one writer work side by side in WAL mode, so that a desk
    // reading its settings never waits for another desk's payment. A
    // database in memory, or one that cannot change its mode (read-only),
    // keeps the mode it has.
    const char* main_file = sqlite3_db_filename(db, "main");
    if (main_file != nullptr && main_file[0] != '\0') {
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    try {
        return std::make_unique<SqliteBackend>(db, true);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
}

std::unique_ptr<Backend> adopt(sqlite3* connection) {
    if (!connection) throw Error(HISDB_MISUSE, "no connection to adopt");
    return std::make_unique<SqliteBackend>(connection, false);
}

}  // namespace hisdb_core::sqlite
