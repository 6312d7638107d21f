#include "db/sqlite/sqlite_backend.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/sqlite/host_functions.h"
#include "db/sqlite/oracle_functions.h"
#include "db/sqlite/sqlite_dialect.h"

namespace hisdb_core::sqlite {
namespace {

// A connection the port opens waits this long for another connection's lock
// before reporting "database is locked".
constexpr int busy_timeout_ms = 5000;

[[noreturn]] void fail(sqlite3* db) {
    throw Error(HISDB_ERROR, sqlite3_errmsg(db));
}

// Prepared statements kept per connection, keyed by the translated text: a
// payment runs the same few dozen texts on every call, and compiling them is
// most of what SQLite would otherwise spend. A statement is lent to one cursor
// at a time; a second cursor on the same text gets a statement of its own.
// The least recently used idle statements are finalized beyond the bound.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    static constexpr std::size_t capacity = 64;

    struct Entry {
        std::string sql;
        sqlite3_stmt* st;
        bool lent;
        bool stale = false;  // compiled before a schema change: not to be lent again
    };

    // An idle statement of that text, now lent out, or nullptr.
    Entry* lend(const std::string& sql) {
        auto it = index_.find(sql);
        if (it == index_.end() || it->second->lent) return nullptr;
        const auto entry = it->second;
        // A schema change on this connection (or one it has noticed) expires
        // every statement compiled before it; one compiled afresh reports
        // the new columns before its first step, as a caller expects.
        if (sqlite3_expired(entry->st)) {
            drop(entry);
            return nullptr;
        }
        entries_.splice(entries_.begin(), entries_, entry);
        entry->lent = true;
        return &*entry;
    }

    // Keeps a statement just compiled, lent out; nullptr when it cannot be
    // kept (a statement of that text is lent to another cursor, or every
    // kept statement is lent out): the caller then owns it alone.
    Entry* keep(const std::string& sql, sqlite3_stmt* st) {
        if (index_.count(sql) != 0) return nullptr;
        if (entries_.size() >= capacity && !evict_one()) return nullptr;
        entries_.push_front(Entry{sql, st, true, false});
        index_.emplace(sql, entries_.begin());
        return &entries_.front();
    }

    // A lent statement comes back: ready for its next use (reset, no values
    // bound), or finalized when its use failed, so that it is never handed
    // out in the state a failure left it in.
    void give_back(Entry* entry, bool failed) {
        const auto found = index_.find(entry->sql);
        if (found == index_.end()) {
            sqlite3_finalize(entry->st);
            return;
        }
        const auto it = found->second;
        if (failed || entry->stale || sqlite3_reset(entry->st) != SQLITE_OK) {
            drop(it);
            return;
        }
        sqlite3_clear_bindings(entry->st);
        entry->lent = false;
    }

    // A table was created, changed or dropped through this connection (or
    // such a change was rolled back): statements compiled before it would
    // report their old columns until their next step, so none is handed out
    // again. SQLite recompiles a statement on its own when another
    // connection changes the schema; the cursor reads the new columns then.
    void schema_changed() {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->lent) {
                it->stale = true;
                ++it;
            } else {
                index_.erase(it->sql);
                sqlite3_finalize(it->st);
                it = entries_.erase(it);
            }
        }
        schema_changed_in_transaction_ = true;
    }
    // The transaction ended: a ROLLBACK after a schema change puts the old
    // schema back, which is a change too.
    void transaction_ended(bool rolled_back) {
        if (rolled_back && schema_changed_in_transaction_) schema_changed();
        schema_changed_in_transaction_ = false;
    }

    // Finalizes every idle statement; a lent one is finalized by its cursor,
    // which then finds the cache gone.
    void clear() {
        for (const Entry& e : entries_) {
            if (!e.lent) sqlite3_finalize(e.st);
        }
        entries_.clear();
        index_.clear();
    }

    std::size_t size() const { return entries_.size(); }

private:
    using Entries = std::list<Entry>;

    void drop(Entries::iterator entry) {
        index_.erase(entry->sql);
        sqlite3_finalize(entry->st);
        entries_.erase(entry);
    }
    bool evict_one() {
        for (auto it = entries_.end(); it != entries_.begin();) {
            --it;
            if (!it->lent) {
                drop(it);
                return true;
            }
        }
        return false;
    }

    Entries entries_;  // most recently used first
    std::unordered_map<std::string, Entries::iterator> index_;
    bool schema_changed_in_transaction_ = false;
};

// CREATE, ALTER or DROP: the statements that change the schema.
bool changes_schema(const char* sql) {
    std::string_view text = sql == nullptr ? "" : sql;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    for (const std::string_view word : {"create", "alter", "drop"}) {
        if (text.size() >= word.size() && iequals(text.substr(0, word.size()), word)) return true;
    }
    return false;
}

class SqliteStatement final : public Statement {
public:
    // With a cache, the statement goes back to it when the cursor is done;
    // without one (or once the connection has dropped its cache) it is
    // finalized.
    // `kept`: the cache's entry the statement is lent from; nullptr for one
    // of this cursor's own.
    SqliteStatement(sqlite3* db, sqlite3_stmt* st, StatementCache::Entry* kept,
                    const std::shared_ptr<StatementCache>& cache)
        : db_(db), st_(st), kept_(kept), cache_(cache) {}
    ~SqliteStatement() override {
        auto cache = cache_.lock();
        if (kept_ != nullptr && cache) {
            cache->give_back(kept_, failed_);
        } else {
            sqlite3_finalize(st_);
        }
    }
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
        if (rc == SQLITE_DONE) {
            if (!sqlite3_stmt_readonly(st_) && changes_schema(sqlite3_sql(st_))) {
                if (auto cache = cache_.lock()) cache->schema_changed();
            }
            return false;
        }
        failed_ = true;
        std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(st_);
        throw Error(HISDB_ERROR, message);
    }

    bool recompiled() override {
        const int n = sqlite3_stmt_status(st_, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (n == reprepared_) return false;
        reprepared_ = n;
        return true;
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
    void check(int rc) {
        if (rc != SQLITE_OK) {
            failed_ = true;
            fail(db_);
        }
    }

    sqlite3* db_;
    sqlite3_stmt* st_;
    StatementCache::Entry* kept_;
    std::weak_ptr<StatementCache> cache_;
    bool failed_ = false;
    int reprepared_ = 0;
};

class SqliteBackend final : public Backend {
public:
    SqliteBackend(sqlite3* db, bool owned)
        : db_(db), owned_(owned), statements_(std::make_shared<StatementCache>()) {
        try {
            register_functions(db_, &sequences_);
        } catch (...) {
            unregister_functions(db_);
            throw;
        }
    }
    ~SqliteBackend() override {
        // Kept statements go first: a connection closes only without them,
        // and a host's connection must not keep ours.
        statements_.reset();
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

    const DialectOptions& dialect() const override { return dialect_options(); }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        if (StatementCache::Entry* kept = statements_->lend(sql)) {
            return std::make_unique<SqliteStatement>(db_, kept->st, kept, statements_);
        }
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, &st, &tail) !=
            SQLITE_OK) {
            fail(db_);
        }
        if (!st) throw Error(HISDB_MISUSE, "empty SQL statement");
        // Whatever follows the first statement would be silently ignored.
        sqlite3_stmt* more = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, -1, &more, nullptr);
        sqlite3_finalize(more);
        if (rc != SQLITE_OK || more) {
            sqlite3_finalize(st);
            throw Error(HISDB_ERROR, "only one statement can be run at a time");
        }
        StatementCache::Entry* kept = statements_->keep(sql, st);
        return std::make_unique<SqliteStatement>(db_, st, kept, statements_);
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
        if (in_transaction()) commit();
        run("BEGIN IMMEDIATE");
    }
    void commit() override {
        run("COMMIT");
        statements_->transaction_ended(false);
    }
    void rollback() override {
        run("ROLLBACK");
        statements_->transaction_ended(true);
    }

    bool has_procedures() const override { return false; }
    void call_procedure(std::string_view name, ParamSet&) override {
        throw Error(HISDB_NOTFOUND, "procedure " + std::string(name) + " not found");
    }

    void register_function(const std::string& name, int nargs, HostFunction fn) override {
        register_host_function(db_, name, nargs, std::move(fn));
        host_functions_.emplace_back(name, nargs);
    }

private:
    // BEGIN, COMMIT and the like are kept too: a payment ends several
    // transactions.
    void run(const char* sql) {
        const std::unique_ptr<Statement> statement = prepare(sql);
        while (statement->step()) {
        }
    }

    sqlite3* db_;
    bool owned_;
    std::shared_ptr<StatementCache> statements_;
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
