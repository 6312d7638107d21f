/*
 * Wraps one libpq connection so that each prepare or execute runs as a short pipeline in one round
 * trip. When a transaction is open, the pipeline sends a savepoint, the command and a release,
 * plus a BEGIN deferred from begin(). Prepared statements are cached by SQL text in prepared_, and
 * prepared_order_ keeps their age. A statement that changes the schema moves every cached
 * statement to retired_, and each is deallocated once no caller holds its shared_ptr. A failed
 * statement is rolled back to its savepoint, so the surrounding transaction can go on.
 */
#include "db/postgres/pg_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace hisdb_core::postgres {
namespace {

// One fixed name serves every statement: the pipeline sends SAVEPOINT before the statement and
// RELEASE after it, and kUndo rolls back to it and releases it when the statement failed.
constexpr const char* kSavepoint = "SAVEPOINT hisdb_statement";
constexpr const char* kRelease = "RELEASE SAVEPOINT hisdb_statement";
// Two commands in one text: PQexec sends them as one simple query, so the rollback and the release
// go together in a single round trip.
constexpr const char* kUndo =
    "ROLLBACK TO SAVEPOINT hisdb_statement; RELEASE SAVEPOINT hisdb_statement";

// The texts in the code are few and fixed; the bound only guards against a
// host that builds texts with values in them.
constexpr std::size_t kMaxPrepared = 256;

// The type number of text, given by prepare to a parameter the server could not type on its own.
constexpr Oid kTextOid = 25;
// The SQLSTATE for a parameter whose type the server cannot infer; prepare retries with that
// parameter typed as text.
constexpr const char* kIndeterminateType = "42P18";
// The SQLSTATE that execute takes to mean a kept statement whose result shape changed; that
// statement is then dropped from the cache.
constexpr const char* kResultShapeChanged = "0A000";

// Strips trailing newlines, spaces and tabs from libpq's messages, which end in a newline; an
// all-blank text becomes empty.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// The server's own text: the primary message without "ERROR:" and position
// lines; libpq's text when the server said nothing (a lost connection).
std::string error_text(const PGresult* result, PGconn* conn) {
    // With no result (a send failed), only the connection's own message is available.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary) return primary;
    std::string text = trimmed(PQerrorMessage(conn));
    // Even when the connection's message is empty, the returned text is never empty.
    return text.empty() ? "PostgreSQL connection failed" : text;
}

std::string sqlstate_of(const PGresult* result) {
    // Empty when there is no result or no code, so any comparison with a SQLSTATE constant is
    // false.
    const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return code ? code : "";
}

bool succeeded(const PGresult* result) {
    // A missing result counts as failed. Any status other than COMMAND_OK or TUPLES_OK also counts
    // as failed, including PGRES_PIPELINE_ABORTED, which is given to commands skipped after an
    // earlier failure.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

[[noreturn]] void fail(const PGresult* result, PGconn* conn) {
    throw ServerError(error_text(result, conn), sqlstate_of(result));
}

// Commands sent together and answered together: one round trip. Each
// command's result is kept; after a failure the server skips the rest
// (their results say so) up to the synchronisation point.
class Pipeline {
    // Bounds how many results are read while draining, so a connection that keeps answering NULL
    // without closing cannot spin for ever.
    static constexpr int kMaxDrain = 1000;

public:
    // Throws with the connection's message when libpq refuses to enter pipeline mode.
    explicit Pipeline(PGconn* conn) : conn_(conn) {
        if (PQenterPipelineMode(conn_) != 1) fail(nullptr, conn_);
    }
    ~Pipeline() {
        // Nothing to clean up once finish has left pipeline mode.
        if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF) return;
        // Leaving early (a send or a read failed): drain what was sent, so
        // that the connection is usable again if it is still there.
        if (!synced_) PQpipelineSync(conn_);
        // PQexitPipelineMode succeeds only after every queued result has been read, so results are
        // read and cleared until it does. A NULL on a broken connection ends the loop, and
        // kMaxDrain bounds it otherwise.
        for (int spins = 0; spins < kMaxDrain && PQexitPipelineMode(conn_) != 1; ++spins) {
            PGresult* r = PQgetResult(conn_);
            if (!r && PQstatus(conn_) != CONNECTION_OK) break;
            PQclear(r);
        }
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    void command(const char* sql) {
        sent(PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0));
    }
    void execute(const Prepared& statement, const std::vector<Value>& values) {
        // libpq takes values as C strings, and a null pointer is how it sends SQL NULL; an empty
        // optional becomes one.
        std::vector<const char*> pointers(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            pointers[i] = values[i] ? values[i]->c_str() : nullptr;
        }
        // Null lengths and formats send every value as text, whose type the prepared statement
        // decides.
        sent(PQsendQueryPrepared(conn_, statement.name.c_str(), static_cast<int>(values.size()),
                                 pointers.data(), nullptr, nullptr, 0));
    }
    void prepare(const std::string& name, const std::string& sql, const std::vector<Oid>& types) {
        // A zero in types leaves that parameter's type to the server; only positions set to
        // kTextOid are fixed.
        sent(PQsendPrepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(types.size()),
                           types.data()));
    }
    // prepare reads the parameter count and the column names and types from this describe result.
    void describe(const std::string& name) { sent(PQsendDescribePrepared(conn_, name.c_str())); }

    // Sends the sync point, then reads one result per queued command in send order. Callers index
    // the returned vector by the order in which they queued commands.
    std::vector<Result> finish() {
        if (PQpipelineSync(conn_) != 1) fail(nullptr, conn_);
        synced_ = true;
        std::vector<Result> results;
        for (int i = 0; i < commands_; ++i) {
            Result result(PQgetResult(conn_));
            // A missing result here means the connection broke; the throw leaves the destructor to
            // drain what was sent.
            if (!result) fail(nullptr, conn_);
            while (PGresult* more = PQgetResult(conn_)) PQclear(more);
            results.push_back(std::move(result));
        }
        // The PGRES_PIPELINE_SYNC marker follows the command results. NULLs before it are skipped
        // while the connection is up, at most kMaxDrain times.
        for (int spins = 0;; ++spins) {
            PGresult* r = PQgetResult(conn_);
            if (!r) {
                if (PQstatus(conn_) != CONNECTION_OK || spins > kMaxDrain) fail(nullptr, conn_);
                continue;
            }
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) break;
        }
        // Leaving pipeline mode succeeds only now that the sync marker has been read.
        if (PQexitPipelineMode(conn_) != 1) fail(nullptr, conn_);
        return results;
    }

private:
    // Counts each queued command so that finish knows how many results to read; a failed send
    // throws before it is counted.
    void sent(int ok) {
        if (ok != 1) fail(nullptr, conn_);
        ++commands_;
    }

    PGconn* conn_;
    int commands_ = 0;
    // Set once PQpipelineSync was sent, so the destructor does not send a second one.
    bool synced_ = false;
};

// A notice processor that discards every notice it is given.
void ignore_notice(void*, const char*) {}

// "could not determine data type of parameter $3" -> 3; 0 when not that.
int indeterminate_parameter(const ServerError& e) {
    // Any other SQLSTATE means some other failure, and prepare then rethrows the error unchanged.
    if (e.sqlstate() != kIndeterminateType) return 0;
    const std::string text = e.what();
    // The number is read from the digits after the last '$' in the message.
    const auto dollar = text.rfind('$');
    if (dollar == std::string::npos) return 0;
    int n = 0;
    const char* begin = text.c_str() + dollar + 1;
    // from_chars leaves n at 0 when no digits follow the '$', which prepare takes as "no retry".
    std::from_chars(begin, text.c_str() + text.size(), n);
    return n;
}

}  // namespace

void Result::Clear::operator()(pg_result* r) const {
    PQclear(r);
}

Result::Result(pg_result* result) : result_(result) {}

// Refuses a null or unusable connection. An owned one is finished before the throw; an adopted one
// is left to its host and reported as HISDB_MISUSE.
Connection::Connection(pg_conn* conn, bool owned) : conn_(conn), owned_(owned) {
    if (!conn_) throw Error(HISDB_MISUSE, "no connection to adopt");
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string text = error_text(nullptr, conn_);
        if (owned_) PQfinish(conn_);
        throw Error(owned_ ? HISDB_ERROR : HISDB_MISUSE, text);
    }
    // A library inside the host's process prints nothing: the server's
    // notices ("relation already exists, skipping") are dropped. An adopted
    // connection keeps whatever its host set up.
    if (owned_) PQsetNoticeProcessor(conn_, ignore_notice, nullptr);
    // libpq's encoding number is turned into its name, and that name is compared with the server's
    // spelling UTF8.
    const char* encoding = pg_encoding_to_char(PQclientEncoding(conn_));
    const std::string current = encoding ? encoding : "";
    if (current != "UTF8") {
        if (PQsetClientEncoding(conn_, "UTF8") != 0) {
            const std::string text = error_text(nullptr, conn_);
            if (owned_) PQfinish(conn_);
            throw Error(HISDB_ERROR, text);
        }
        // Only an adopted connection remembers its old encoding for the destructor; an owned one
        // is closed anyway.
        if (!owned_) restore_encoding_ = current;
    }
}

// An owned connection is simply finished. An adopted one gets a single batch of DEALLOCATE
// commands for both cached and retired statements, then its encoding back, and the results are
// discarded.
Connection::~Connection() {
    if (owned_) {
        PQfinish(conn_);
        return;
    }
    // The host's connection outlives us: take back what we left on it.
    if (PQstatus(conn_) != CONNECTION_OK) return;
    std::string deallocate;
    for (const auto& [sql, statement] : prepared_)
        deallocate += "DEALLOCATE " + statement->name + ";";
    for (const auto& statement : retired_) deallocate += "DEALLOCATE " + statement->name + ";";
    if (!deallocate.empty()) PQclear(PQexec(conn_, deallocate.c_str()));
    if (!restore_encoding_.empty()) PQsetClientEncoding(conn_, restore_encoding_.c_str());
}

// Both an open transaction and one that failed but has not yet ended count as a block.
bool Connection::server_in_block() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool Connection::in_transaction() const {
    // True as soon as begin is called, even before any statement has carried the BEGIN.
    return begin_pending_ || server_in_block();
}

void Connection::begin() {
    // Inside an open server block begin does nothing, so a second begin never sends a second
    // BEGIN.
    if (!server_in_block()) begin_pending_ = true;
}

void Connection::commit() {
    end_transaction("COMMIT");
}

void Connection::rollback() {
    end_transaction("ROLLBACK");
}

void Connection::end_transaction(const char* command) {
    begin_pending_ = false;  // a transaction nothing ran in is not sent at all
    // Outside a server block either no BEGIN was ever sent or the server has already ended the
    // transaction, so nothing is sent.
    if (!server_in_block()) return;
    Result result(PQexec(conn_, command));
    if (!succeeded(result.get())) fail(result.get(), conn_);
    // A COMMIT of a transaction the server had already failed rolls it back
    // and says so only in its command tag.
    if (std::string(command) == "COMMIT" && std::string(PQcmdStatus(result.get())) == "ROLLBACK") {
        throw Error(HISDB_ERROR, "the transaction had failed and was rolled back");
    }
}

// The result is discarded, and the caller goes on to throw the statement's own error.
void Connection::undo_statement() {
    PQclear(PQexec(conn_, kUndo));
}

std::shared_ptr<const Prepared> Connection::prepare(const std::string& sql) {
    // A cache hit: the same SQL text reuses the statement already on the server.
    if (auto it = prepared_.find(sql); it != prepared_.end()) return it->second;
    auto statement = std::make_shared<Prepared>();
    // Names come from a per-connection counter (hisdb_1, hisdb_2, ...), so no name is reused on
    // this connection, even after retirements.
    statement->name = "hisdb_" + std::to_string(++next_statement_);
    std::vector<Oid> types;
    // Each pass prepares with the current types. A pass that fails on one untyped parameter fixes
    // it as text and tries again, so k untyped parameters take up to k+1 round trips.
    for (;;) {
        // A failed parse inside a transaction would abort it.
        const bool guard = server_in_block();
        // With a guard the results are savepoint, prepare, describe and release at indexes 0 to 3;
        // without one they are prepare and describe at 0 and 1.
        Pipeline pipeline(conn_);
        if (guard) pipeline.command(kSavepoint);
        pipeline.prepare(statement->name, sql, types);
        pipeline.describe(statement->name);
        if (guard) pipeline.command(kRelease);
        std::vector<Result> results = pipeline.finish();
        std::size_t i = 0;
        // After this line i points at the prepare result: 1 with a guard, 0 without.
        if (guard && !succeeded(results[i++].get())) fail(results[0].get(), conn_);
        if (!succeeded(results[i].get())) {
            // Rolls back the failed parse so that an open transaction stays usable for the retry
            // or after the throw.
            if (guard) undo_statement();
            ServerError error(error_text(results[i].get(), conn_), sqlstate_of(results[i].get()));
            const int untyped = indeterminate_parameter(error);
            // Rejects 0, which stands for any other error, and numbers beyond what the server
            // allows for parameters.
            if (untyped <= 0 || untyped > 65535) throw error;
            const auto index = static_cast<std::size_t>(untyped) - 1;
            // A parameter already typed as text and still reported untyped would loop for ever, so
            // the error is thrown.
            if (index < types.size() && types[index] != 0) throw error;  // no way forward
            // For example, $3 with an empty list resizes types to three zeros, then the third
            // becomes kTextOid; the zeros leave the other parameters for the server to infer.
            if (index >= types.size()) types.resize(index + 1, 0);
            types[index] = kTextOid;
            continue;
        }
        // The describe result directly follows the prepare result.
        const PGresult* description = results[i + 1].get();
        statement->param_count = PQnparams(description);
        const int columns = PQnfields(description);
        for (int c = 0; c < columns; ++c) {
            statement->column_names.emplace_back(PQfname(description, c));
            statement->column_types.push_back(PQftype(description, c));
        }
        break;
    }
    // Only a statement prepared successfully enters the cache; its text goes to the back of
    // prepared_order_ as the newest.
    prepared_.emplace(sql, statement);
    prepared_order_.push_back(sql);
    trim_cache();
    return statement;
}

// DEALLOCATE is sent and its result ignored. The text then leaves both the map and the order list,
// which must stay in step.
void Connection::forget(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) return;
    const std::string deallocate = "DEALLOCATE " + it->second->name;
    PQclear(PQexec(conn_, deallocate.c_str()));
    prepared_.erase(it);
    // find cannot miss here: every text put into prepared_ was also pushed to prepared_order_, and
    // both are cleared and erased together.
    prepared_order_.erase(std::find(prepared_order_.begin(), prepared_order_.end(), sql));
}

// Drops the oldest statements nobody holds once the cache is full.
void Connection::trim_cache() {
    // Retired statements whose holders have gone are freed on every call, even when the cache is
    // not full.
    deallocate_retired();
    // Because this runs after each new prepare, dropping one free statement brings the count back
    // to kMaxPrepared.
    if (prepared_.size() <= kMaxPrepared) return;
    for (const std::string& sql : prepared_order_) {
        // A use_count of 1 means only the cache holds the statement, so no caller keeps a Prepared
        // that names a deallocated statement. If every entry is held, the cache stays above the
        // bound.
        if (prepared_.at(sql).use_count() == 1) {
            // A copy is passed because forget erases the very string this loop reads; the return
            // leaves the loop before its iterator is used again.
            forget(std::string(sql));
            return;
        }
    }
}

// With a pending begin the results are BEGIN, SAVEPOINT, statement and RELEASE. Inside a block
// they are SAVEPOINT, statement and RELEASE. Outside any transaction only the statement is sent,
// and it runs in autocommit.
Result Connection::execute(const Prepared& statement, const std::vector<Value>& values) {
    const bool send_begin = begin_pending_ && !server_in_block();
    // The savepoint is needed whenever the statement runs inside a block, including the block this
    // pipeline opens.
    const bool guard = send_begin || server_in_block();
    Pipeline pipeline(conn_);
    if (send_begin) pipeline.command("BEGIN");
    if (guard) pipeline.command(kSavepoint);
    pipeline.execute(statement, values);
    if (guard) pipeline.command(kRelease);
    std::vector<Result> results = pipeline.finish();

    std::size_t i = 0;
    if (send_begin) {
        if (!succeeded(results[i].get())) fail(results[i].get(), conn_);
        // Cleared only once the server accepted BEGIN; a failed BEGIN leaves the begin pending.
        begin_pending_ = false;
        ++i;
    }
    // A failed SAVEPOINT is reported with the server's text for the SAVEPOINT itself.
    if (guard && !succeeded(results[i++].get())) fail(results[i - 1].get(), conn_);
    Result& result = results[i];
    if (!succeeded(result.get())) {
        // Outside a transaction there is nothing to undo, since the statement ran on its own.
        if (guard) undo_statement();
        ServerError error(error_text(result.get(), conn_), sqlstate_of(result.get()));
        // A table changed under a kept statement: prepare it afresh next time.
        if (error.sqlstate() == kResultShapeChanged) {
            // The cache is keyed by text, so the entry is found by its statement name. A retired
            // statement is not found there and stays as it is.
            for (const auto& [sql, kept] : prepared_) {
                if (kept->name == statement.name) {
                    forget(std::string(sql));
                    break;
                }
            }
        }
        throw error;
    }
    const std::string_view tag = PQcmdStatus(result.get());
    // Any CREATE, DROP or ALTER may change the columns of kept statements, so every one is
    // retired, not only the statement just run.
    if (tag.starts_with("CREATE") || tag.starts_with("DROP") || tag.starts_with("ALTER")) {
        retire_all();
    }
    // Moves the statement's own result out; the other results are cleared with the vector.
    return std::move(result);
}

// The statements leave the cache at once. Those no caller holds are deallocated straight away by
// deallocate_retired, and the rest wait in retired_.
void Connection::retire_all() {
    for (auto& [sql, statement] : prepared_) retired_.push_back(std::move(statement));
    prepared_.clear();
    prepared_order_.clear();
    deallocate_retired();
}

// Gathers one DEALLOCATE for each retired statement held only here and sends them as one text,
// removing those entries; statements still held stay for a later call.
void Connection::deallocate_retired() {
    std::string deallocate;
    std::erase_if(retired_, [&](const std::shared_ptr<Prepared>& statement) {
        if (statement.use_count() > 1) return false;
        deallocate += "DEALLOCATE " + statement->name + ";";
        return true;
    });
    if (!deallocate.empty()) PQclear(PQexec(conn_, deallocate.c_str()));
}

}  // namespace hisdb_core::postgres
