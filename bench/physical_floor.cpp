/*
 * Replays recorded statements straight through SQLite's C API or libpq. Each runner translates a
 * recorded text once with its backend's dialect, prepares it and caches it by that text. run()
 * maps each recorded value to a parameter number through numbers_of(), binds the values, opens a
 * transaction when the connection has none, executes, and touches every column of every row.
 * end_transaction() commits or rolls back only while a transaction is open, and failures throw
 * std::runtime_error carrying the statement text and the client's message.
 */
#include "physical_floor.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/ascii_case.h"
#include "db/dialect.h"
#include "db/postgres/pg_dialect.h"
#include "db/sqlite/sqlite_dialect.h"

namespace bench {
namespace {

// The parameter number (from 1) of each recorded value of a statement, found
// once per event: the floor binds by number.
template <class Prepared>
const std::vector<int>& numbers_of(std::unordered_map<const TracedEvent*, std::vector<int>>& cache,
                                   const TracedEvent& e, const Prepared& p) {
    // Keyed by the event's address, so an event met again at the same address is assumed to carry
    // the same values in the same order.
    auto it = cache.find(&e);
    if (it != cache.end()) return it->second;
    std::vector<int> numbers;
    for (const TracedValue& v : e.values) {
        int n = 0;
        for (std::size_t i = 0; i < p.params.size(); ++i) {
            // The comparison ignores ASCII case, and a later match overwrites an earlier one: with
            // params {"a","b"}, a value named "B" gets 2. A value matching no parameter keeps 0,
            // which both run() methods skip.
            if (hisdb_core::iequals(p.params[i], v.name)) n = static_cast<int>(i) + 1;
        }
        numbers.push_back(n);
    }
    return cache.emplace(&e, std::move(numbers)).first->second;
}

class SqliteFloor final : public StatementRunner {
  public:
    explicit SqliteFloor(sqlite3* db) : db_(db) {
        begin_ = compile("BEGIN");
        commit_ = compile("COMMIT");
        rollback_ = compile("ROLLBACK");
    }
    ~SqliteFloor() override {
        for (auto& [text, p] : prepared_) sqlite3_finalize(p.st);
        for (sqlite3_stmt* st : {begin_, commit_, rollback_}) sqlite3_finalize(st);
    }

    void run(const TracedEvent& e, const Renamed& renamed) override {
        const Prepared& p = prepared(e.text);
        // A nonzero autocommit flag means no transaction is open; the one begun here stays open
        // across later runs until end_transaction().
        if (sqlite3_get_autocommit(db_)) finish(begin_, "BEGIN");
        const std::vector<int>& numbers = numbers_of(numbers_, e, p);
        for (std::size_t i = 0; i < e.values.size(); ++i) {
            const TracedValue& v = e.values[i];
            const int n = numbers[i];
            if (n == 0) continue;
            int rc;
            if (v.null) {
                rc = sqlite3_bind_null(p.st, n);
            } else if (v.type == HISDB_INTEGER) {
                rc = sqlite3_bind_int64(p.st, n, v.integer);
            } else if (v.type == HISDB_FLOAT) {
                // As the port binds them: a whole number as an integer.
                rc = std::trunc(v.number) == v.number
                         ? sqlite3_bind_int64(p.st, n, static_cast<sqlite3_int64>(v.number))
                         : sqlite3_bind_double(p.st, n, v.number);
            } else {
                // SQLITE_STATIC makes SQLite read this buffer in place, so the returned string
                // must stay alive through finish() below.
                const std::string& text = this_run(renamed, v.text);
                rc = sqlite3_bind_text(p.st, n, text.data(), static_cast<int>(text.size()),
                                       SQLITE_STATIC);
            }
            if (rc != SQLITE_OK) throw std::runtime_error(e.text + ": " + sqlite3_errmsg(db_));
        }
        finish(p.st, e.text);
        // reset() keeps bindings; clearing them makes any parameter the next event leaves unbound
        // read as NULL instead of this event's value.
        sqlite3_clear_bindings(p.st);
    }

    void end_transaction(bool commit) override {
        if (!sqlite3_get_autocommit(db_)) finish(commit ? commit_ : rollback_, "end");
    }

  private:
    struct Prepared {
        sqlite3_stmt* st = nullptr;
        std::vector<std::string> params;
    };

    sqlite3_stmt* compile(const std::string& text) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &st, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(text + ": " + sqlite3_errmsg(db_));
        }
        return st;
    }
    const Prepared& prepared(const std::string& source) {
        auto it = prepared_.find(source);
        if (it != prepared_.end()) return it->second;
        const hisdb_core::Translation t =
            hisdb_core::translate(source, hisdb_core::sqlite::dialect_options());
        // compile() throws before emplace, so a text that fails to prepare is not cached and is
        // tried again on its next use.
        Prepared p{compile(t.text), t.params};
        return prepared_.emplace(source, std::move(p)).first->second;
    }
    // Steps to the end reading every column, and resets.
    void finish(sqlite3_stmt* st, const std::string& what) {
        int rc;
        // sqlite3_column_text converts each value to text, the way a query component reads it.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i) sqlite3_column_text(st, i);
        }
        // Reset comes before the error check, so the statement stays reusable even when this step
        // failed.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::unordered_map<std::string, Prepared> prepared_;  // by recorded text
    std::unordered_map<const TracedEvent*, std::vector<int>> numbers_;
};

class LibpqFloor final : public StatementRunner {
  public:
    explicit LibpqFloor(PGconn* conn) : conn_(conn) {}
    ~LibpqFloor() override {
        for (auto& [text, p] : prepared_) {
            // Results are cleared unchecked; a failed DEALLOCATE does not stop the loop.
            PQclear(PQexec(conn_, ("DEALLOCATE " + p.name).c_str()));
        }
    }

    void run(const TracedEvent& e, const Renamed& renamed) override {
        const Prepared& p = prepared(e.text);
        const std::vector<int>& numbers = numbers_of(numbers_, e, p);
        // A nullptr entry is sent as SQL NULL, which covers null values and parameters no recorded
        // value reaches. The stored pointers must stay valid until PQsendQueryPrepared below.
        values_.assign(p.params.size(), nullptr);
        for (std::size_t i = 0; i < e.values.size(); ++i) {
            const TracedValue& v = e.values[i];
            if (numbers[i] == 0 || v.null) continue;
            values_[static_cast<std::size_t>(numbers[i]) - 1] =
                v.type == HISDB_TEXT ? this_run(renamed, v.text).c_str() : v.text.c_str();
        }
        // PQTRANS_IDLE means no transaction is open, so BEGIN is queued in the same pipeline ahead
        // of the statement.
        const bool begin = PQtransactionStatus(conn_) == PQTRANS_IDLE;
        if (PQenterPipelineMode(conn_) != 1) fail(e.text);
        if (begin) sent(PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0));
        sent(PQsendQueryPrepared(conn_, p.name.c_str(), static_cast<int>(values_.size()),
                                 values_.data(), nullptr, nullptr, 0));
        sent(PQpipelineSync(conn_));
        std::string error;
        // Each queued query yields its results followed by a nullptr. With BEGIN queued this loop
        // drains two queries (BEGIN, then the statement); without it, one.
        for (int pending = begin ? 2 : 1; pending > 0; --pending) {
            PGresult* r;
            while ((r = PQgetResult(conn_)) != nullptr) {
                const ExecStatusType s = PQresultStatus(r);
                if (s == PGRES_TUPLES_OK) {
                    for (int row = 0; row < PQntuples(r); ++row) {
                        for (int c = 0; c < PQnfields(r); ++c) PQgetvalue(r, row, c);
                    }
                } else if (s != PGRES_COMMAND_OK && error.empty()) {
                    error = PQresultErrorMessage(r);
                }
                PQclear(r);
            }
        }
        PGresult* sync = PQgetResult(conn_);  // the pipeline's sync
        PQclear(sync);
        // Pipeline mode is left before throwing, so the connection stays usable after an error.
        PQexitPipelineMode(conn_);
        if (!error.empty()) throw std::runtime_error(e.text + ": " + error);
    }

    void end_transaction(bool commit) override {
        // No transaction is open, so there is nothing to commit or roll back.
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
        PGresult* r = PQexec(conn_, commit ? "COMMIT" : "ROLLBACK");
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) fail(commit ? "COMMIT" : "ROLLBACK");
    }

  private:
    struct Prepared {
        std::string name;
        std::vector<std::string> params;
    };

    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error(what + ": " + PQerrorMessage(conn_));
    }
    void sent(int ok) {
        if (ok != 1) fail("send");
    }
    const Prepared& prepared(const std::string& source) {
        auto it = prepared_.find(source);
        if (it != prepared_.end()) return it->second;
        const hisdb_core::Translation t =
            hisdb_core::translate(source, hisdb_core::postgres::dialect_options());
        // Names come from the cache size: bench_floor_0, then bench_floor_1. A failed prepare adds
        // no entry, so its name is reused by the next text.
        Prepared p{"bench_floor_" + std::to_string(prepared_.size()), t.params};
        PGresult* r = PQprepare(conn_, p.name.c_str(), t.text.c_str(),
                                static_cast<int>(t.params.size()), nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) fail(t.text);
        return prepared_.emplace(source, std::move(p)).first->second;
    }

    PGconn* conn_;
    std::unordered_map<std::string, Prepared> prepared_;  // by recorded text
    std::unordered_map<const TracedEvent*, std::vector<int>> numbers_;
    std::vector<const char*> values_;
};

}  // namespace

std::unique_ptr<StatementRunner> sqlite_floor(sqlite3* db) {
    return std::make_unique<SqliteFloor>(db);
}

std::unique_ptr<StatementRunner> libpq_floor(pg_conn* conn) {
    return std::make_unique<LibpqFloor>(conn);
}

}  // namespace bench
