/*
 * Turns SQL text into cursors for one connection and keeps the implicit transaction around them.
 * Session::translate caches each text's translation, and prepare hands it to a Cursor together
 * with a backend statement, or with none when the text only ends the transaction. The cursor binds
 * values by 1-based parameter number. The first step of each run traces the bound values when
 * tracing is on and makes sure a transaction is open, and the step that finds no row records the
 * change count. Column texts are made once per row and kept until the next step.
 */
#include "db/session.h"

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/value_text.h"

namespace hisdb_core {
namespace {

// The texts are few and fixed in the code, so the cache stays small; the
// bound only guards against a host that builds texts with values in them.
constexpr std::size_t max_cached_translations = 512;

}  // namespace

// Names are read here, so column_count and column_name work before the first step; a cursor
// without a statement has no columns.
Cursor::Cursor(Session& session, std::shared_ptr<const Translation> translation,
               std::unique_ptr<Statement> statement)
    : session_(session), translation_(std::move(translation)), statement_(std::move(statement)) {
    read_names();
}

// Both per-column caches are sized to the names, and every text is marked as not made.
void Cursor::read_names() {
    names_.clear();
    if (statement_) {
        const int n = statement_->column_count();
        for (int i = 0; i < n; ++i) names_.push_back(statement_->column_name(i));
    }
    texts_.assign(names_.size(), std::string());
    text_made_.assign(names_.size(), false);
}

// Matching ignores letter case and the first match wins; with params {"id","name"}, the name
// "NAME" gives 2.
int Cursor::param_index(std::string_view name) const {
    const auto& params = translation_->params;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (iequals(params[i], name)) return static_cast<int>(i) + 1;
    }
    return 0;
}

Statement& Cursor::bindable() {
    // Also after the last row: a finished statement must be reset before it
    // takes new values.
    statement_->reset();
    // With running_ false, the next step counts as a new execution, so it traces and checks the
    // transaction again.
    running_ = false;
    has_row_ = false;
    return *statement_;
}

// On first use the slots grow to one per translated parameter; index is 1-based, so index 1 fills
// bound_[0]. The caller sets the type and value.
ParamValue& Cursor::traced_value(int index) {
    if (bound_.size() < translation_->params.size()) bound_.resize(translation_->params.size());
    ParamValue& v = bound_[static_cast<std::size_t>(index) - 1];
    v.name = translation_->params[static_cast<std::size_t>(index) - 1];
    v.direction = HISDB_IN;
    v.null = false;
    return v;
}

// The value reaches the statement first, and it is copied for the trace only while the session
// traces.
void Cursor::bind_null(int index) {
    bindable().bind_null(index);
    if (session_.tracing()) {
        ParamValue& v = traced_value(index);
        v.type = HISDB_TEXT;
        v.null = true;
    }
}
void Cursor::bind_text(int index, std::string_view utf8) {
    bindable().bind_text(index, utf8);
    if (session_.tracing()) {
        ParamValue& v = traced_value(index);
        v.type = HISDB_TEXT;
        v.text = std::string(utf8);
    }
}
void Cursor::bind_int64(int index, int64_t value) {
    bindable().bind_int64(index, value);
    if (session_.tracing()) {
        ParamValue& v = traced_value(index);
        v.type = HISDB_INTEGER;
        v.integer = value;
    }
}
void Cursor::bind_double(int index, double value) {
    bindable().bind_double(index, value);
    if (session_.tracing()) {
        ParamValue& v = traced_value(index);
        v.type = HISDB_FLOAT;
        v.number = value;
    }
}

// The trace carries the caller's own text (source), not the translated one, and lists the slots in
// parameter order.
void Cursor::trace_execution() {
    ParamSet values;
    for (const ParamValue& v : bound_) {
        if (v.name.empty()) continue;  // bound before the trace was set
        if (v.null) {
            values.set_null(v.name, HISDB_IN, v.type);
        } else if (v.type == HISDB_INTEGER) {
            values.set_int64(v.name, HISDB_IN, v.integer);
        } else if (v.type == HISDB_FLOAT) {
            values.set_double(v.name, HISDB_IN, v.number);
        } else {
            values.set_text(v.name, HISDB_IN, v.text);
        }
    }
    session_.trace(HISDB_TRACE_STATEMENT, translation_->source, &values);
}

bool Cursor::step() {
    // Dropping the row and marking every text stale makes column_text read the new row after this
    // step.
    has_row_ = false;
    text_made_.assign(text_made_.size(), false);
    // No statement means the text only ends the transaction: it is traced, ends any open
    // transaction, and gives no row.
    if (!statement_) {
        if (session_.tracing()) {
            session_.trace(translation_->transaction_end == TransactionEnd::commit
                               ? HISDB_TRACE_COMMIT
                               : HISDB_TRACE_ROLLBACK,
                           translation_->source, nullptr);
        }
        session_.end_transaction(translation_->transaction_end);
        return false;
    }
    if (!running_) {
        if (session_.tracing()) trace_execution();
        // A statement that draws a sequence asks for a write transaction even when the backend
        // reports it read-only.
        session_.ensure_transaction(!statement_->read_only() || translation_->draws_sequence);
        running_ = true;
    }
    try {
        has_row_ = statement_->step();
    } catch (...) {
        // A failed step ends the run, so the next step starts a fresh execution; the error goes on
        // unchanged.
        running_ = false;
        throw;
    }
    // A statement kept from an earlier use may have been compiled again for
    // a changed table: its rows have the columns it has now.
    if (statement_->recompiled()) read_names();
    // The change count is recorded only for a translation marked as changing rows whose statement
    // is not read-only; otherwise the session keeps its old count.
    if (!has_row_) {
        running_ = false;
        if (translation_->changes_rows && !statement_->read_only()) {
            session_.set_changes(statement_->changes());
        }
    }
    return has_row_;
}

int Cursor::column_index(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (iequals(names_[i], name)) return static_cast<int>(i);
    }
    return -1;
}

int Cursor::column_type(int index) const {
    // With no current row, every column reads as NULL, so column_text gives "" and column_double
    // gives 0.
    return has_row_ ? statement_->column_type(index) : HISDB_NULL;
}

// Integers and reals go through integer_text and real_text, text is copied, and NULL gives "".
const std::string& Cursor::column_text(int index) {
    std::string& text = texts_[index];
    if (text_made_[index]) return text;
    switch (column_type(index)) {
        case HISDB_INTEGER:
            text = integer_text(statement_->column_int64(index));
            break;
        case HISDB_FLOAT:
            text = real_text(statement_->column_double(index));
            break;
        case HISDB_TEXT:
            text = std::string(statement_->column_text(index));
            break;
        default:
            text.clear();
    }
    text_made_[index] = true;
    return text;
}

double Cursor::column_double(int index) const {
    switch (column_type(index)) {
        case HISDB_INTEGER:
            return static_cast<double>(statement_->column_int64(index));
        case HISDB_FLOAT:
            return statement_->column_double(index);
        case HISDB_TEXT:
            // Not cached: text is converted through text_number on every call.
            return text_number(statement_->column_text(index));
        default:
            return 0;
    }
}

Session::Session(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

// The lookup uses the text as given, without a copy. When the bound is reached the whole cache is
// emptied, and cursors keep their own shared copies.
std::shared_ptr<const Translation> Session::translate(std::string_view sql) {
    if (auto it = translations_.find(sql); it != translations_.end()) return it->second;
    std::string key(sql);
    auto made = std::make_shared<Translation>(hisdb_core::translate(sql, backend_->dialect()));
    made->source = key;
    std::shared_ptr<const Translation> translation = std::move(made);
    if (translations_.size() >= max_cached_translations) translations_.clear();
    translations_.emplace(std::move(key), translation);
    return translation;
}

std::unique_ptr<Cursor> Session::prepare(std::string_view sql) {
    auto translation = translate(sql);
    if (translation->empty) throw Error(HISDB_MISUSE, "empty SQL statement");
    std::unique_ptr<Statement> statement;
    // A COMMIT or ROLLBACK text gets no backend statement, which is how Cursor::step knows to end
    // the transaction.
    if (translation->transaction_end == TransactionEnd::none) {
        statement = backend_->prepare_translated(*translation);
    }
    return std::make_unique<Cursor>(*this, std::move(translation), std::move(statement));
}

void Session::exec(std::string_view sql) {
    // Steps until no row is left, so every statement runs to its end.
    auto cursor = prepare(sql);
    while (cursor->step()) {
    }
}

void Session::ensure_transaction(bool writes) {
    // A writing statement always goes to the backend, even inside an open transaction; a reading
    // one joins whatever transaction is already open.
    if (writes) {
        backend_->prepare_write();
    } else if (!backend_->in_transaction()) {
        backend_->begin();
    }
}

void Session::end_transaction(TransactionEnd kind) {
    if (!backend_->in_transaction()) return;
    if (kind == TransactionEnd::commit) {
        backend_->commit();
    } else if (kind == TransactionEnd::rollback) {
        backend_->rollback();
    }
}

void Session::register_procedure(std::string_view name, Procedure procedure) {
    // Names are stored upper-cased, so "PAY" replaces an earlier "pay". The returned pointer stays
    // valid until that name is removed.
    if (procedure.fn) {
        procedures_[upper(name)] = procedure;
    } else {
        procedures_.erase(upper(name));
    }
}

const Procedure* Session::find_procedure(std::string_view name) const {
    auto it = procedures_.find(upper(name));
    return it == procedures_.end() ? nullptr : &it->second;
}

}  // namespace hisdb_core
