// One connection as the C API sees it, whatever the backend: statement
// translation (cached per text), parameters by name, the implicit
// transaction, and the procedures a host registered.
//
// The implicit transaction: before a statement starts running, a transaction
// is begun when none is open; a statement that is only COMMIT or ROLLBACK
// ends the open one (and does nothing when none is open).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/backend.h"
#include "db/dialect.h"
#include "db/params.h"
#include "hisdb.h"

namespace hisdb_core {

class Session;

// A prepared statement. Column indexes given to it must be in range (the C
// API checks them).
class Cursor {
public:
    Cursor(Session& session, std::shared_ptr<const Translation> translation,
           std::unique_ptr<Statement> statement);

    // 1-based number of a parameter the statement uses, 0 when it has none
    // of that name.
    int param_index(std::string_view name) const;
    void bind_null(int index);
    void bind_text(int index, std::string_view utf8);
    void bind_int64(int index, int64_t value);
    void bind_double(int index, double value);

    // true: a row is ready. Stepping a finished statement runs it again.
    bool step();

    int column_count() const { return static_cast<int>(names_.size()); }
    const std::string& column_name(int index) const { return names_[index]; }
    int column_index(std::string_view name) const;
    // Values of the current row; NULL, "" and 0 when there is none.
    int column_type(int index) const;
    const std::string& column_text(int index);
    double column_double(int index) const;

private:
    void read_names();
    // Binding starts the statement over, as a new execution.
    Statement& bindable();
    // The slot that keeps a bound value for the trace.
    ParamValue& traced_value(int index);
    void trace_execution();

    Session& session_;
    std::shared_ptr<const Translation> translation_;
    std::unique_ptr<Statement> statement_;  // none for COMMIT / ROLLBACK
    std::vector<std::string> names_;
    std::vector<std::string> texts_;  // text form of the current row, made on demand
    std::vector<bool> text_made_;
    std::vector<ParamValue> bound_;  // kept only while the session traces
    bool running_ = false;
    bool has_row_ = false;
};

// Receives each traced event (hisdb_set_trace): a HISDB_TRACE_* kind, the
// text, and the values (null for COMMIT/Rollback).
using TraceSink = std::function<void(int kind, const std::string& text, const ParamSet* values)>;

struct Procedure {
    hisdb_procedure_fn fn = nullptr;
    void* user = nullptr;
};

class Session {
public:
    explicit Session(std::unique_ptr<Backend> backend);

    Backend& backend() { return *backend_; }

    // Throws Error(HISDB_MISUSE) for a text without a statement.
    std::unique_ptr<Cursor> prepare(std::string_view sql);
    // Runs one statement to its end, discarding rows.
    void exec(std::string_view sql);

    bool in_transaction() { return backend_->in_transaction(); }
    // A transaction is open for the statement to run in; for one that
    // writes, one in which it may write (Backend::prepare_write).
    void ensure_transaction(bool writes = false);
    void end_transaction(TransactionEnd kind);

    int64_t changes() const { return changes_; }
    void set_changes(int64_t n) { changes_ = n; }

    // An empty sink stops tracing.
    void set_trace(TraceSink sink) { trace_ = std::move(sink); }
    bool tracing() const { return static_cast<bool>(trace_); }
    void trace(int kind, const std::string& text, const ParamSet* values) {
        // A copy: the sink may replace itself while it runs.
        TraceSink sink = trace_;
        sink(kind, text, values);
    }

    // A null fn removes the registration.
    void register_procedure(std::string_view name, Procedure procedure);
    const Procedure* find_procedure(std::string_view name) const;

private:
    std::shared_ptr<const Translation> translate(std::string_view sql);

    std::unique_ptr<Backend> backend_;
    // Looked up by the caller's text as it is, without a copy of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::shared_ptr<const Translation>, TextHash, std::equal_to<>>
        translations_;
    std::unordered_map<std::string, Procedure> procedures_;  // by upper-case name
    int64_t changes_ = 0;
    TraceSink trace_;
};

}  // namespace hisdb_core
