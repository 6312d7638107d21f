/*
 * Gives the host a query object and a stored-procedure object over the hisdb C interface, turning
 * failing status codes into thrown Errors with the database's text. Query keeps its parameters by
 * name, matched without regard to case. open prepares, binds and reads every row into memory
 * before the statement is finalised, so later field reads touch no statement; exec steps to the
 * end and records how many rows changed. StoredProc builds its hisdb_params set on first use,
 * calls the routine and reads the outputs back from that set.
 */
#include "db/query.h"

#include <algorithm>

#include "common/number_text.h"
#include "db/ascii_case.h"

namespace db {
namespace {

using hisdb_core::iequals;

// The database's text for a failure, or a word of our own when the handle
// was not a connection at all (it has no text).
[[noreturn]] void fail(hisdb* database, int status) {
    std::string message = hisdb_errmsg(database);
    if (message.empty()) {
        // An empty message on a valid handle still names the status; status 5, for example, gives
        // "database error 5".
        message = hisdb_is_valid(database) ? "database error " + std::to_string(status)
                                           : std::string("no open database connection");
    }
    throw Error(message);
}

// Finalizes a statement on every way out.
class StatementGuard {
public:
    explicit StatementGuard(hisdb_stmt* st) : st_(st) {}
    // Runs both on a normal return and when step or fail throws, so open and exec never leave a
    // statement unfinalised.
    ~StatementGuard() { hisdb_finalize(st_); }
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;

private:
    hisdb_stmt* st_;
};

// The entry of a parameter, added when new (the type is Query's own).
template <class Param>
Param& param_slot(std::vector<Param>& params, std::string_view name) {
    // Names match without regard to case, so setting "ID" and then "id" updates one entry rather
    // than adding a second.
    auto it = std::find_if(params.begin(), params.end(),
                           [&](const Param& p) { return iequals(p.name, name); });
    if (it != params.end()) return *it;
    Param& p = params.emplace_back();
    p.name = std::string(name);
    return p;
}

}  // namespace

double Field::as_float() const {
    if (!number_known_) {
        // The rule hisdb_column_double applies to a text column.
        number_ = text::strToFloat_bd(text_);
        number_known_ = true;
    }
    return number_;
}

void Query::set_sql(std::string text) {
    close();
    // New text drops the old parameters, since they may name placeholders the new text lacks.
    params_.clear();
    sql_ = std::move(text);
}

void Query::param(std::string_view name, std::string_view text) {
    Param& p = param_slot(params_, name);
    p.type = HISDB_TEXT;
    p.text = std::string(text);
    p.number = 0;
}

void Query::param(std::string_view name, double value) {
    Param& p = param_slot(params_, name);
    p.type = HISDB_FLOAT;
    p.text.clear();
    p.number = value;
}

void Query::param_null(std::string_view name) {
    Param& p = param_slot(params_, name);
    p.type = HISDB_NULL;
    p.text.clear();
    p.number = 0;
}

// The caller owns the returned statement; on a failed bind the statement is finalised here before
// the throw.
hisdb_stmt* Query::prepare_and_bind() {
    hisdb_stmt* st = nullptr;
    if (const int rc = hisdb_prepare(db_, sql_.c_str(), &st); rc != HISDB_OK) fail(db_, rc);
    for (const Param& p : params_) {
        int rc = HISDB_OK;
        switch (p.type) {
            case HISDB_TEXT:
                rc = hisdb_bind_text(st, p.name.c_str(), p.text.c_str());
                break;
            case HISDB_FLOAT:
                rc = hisdb_bind_double(st, p.name.c_str(), p.number);
                break;
            default:
                rc = hisdb_bind_null(st, p.name.c_str());
        }
        if (rc == HISDB_OK) continue;
        hisdb_finalize(st);
        // A value for a name the statement does not use is the caller's
        // mistake, reported as the host's component reports it.
        if (rc == HISDB_NOTFOUND) throw Error("parameter " + p.name + " not found");
        fail(db_, rc);
    }
    return st;
}

void Query::open() {
    // The previous rows are dropped first, so a failed open leaves the query closed rather than
    // showing stale rows.
    close();
    hisdb_stmt* st = prepare_and_bind();
    StatementGuard guard(st);
    const int n = hisdb_column_count(st);
    std::vector<std::string> columns;
    for (int i = 0; i < n; ++i) columns.emplace_back(hisdb_column_name(st, i));
    std::vector<std::vector<Field>> rows;
    int rc;
    while ((rc = hisdb_step(st)) == HISDB_ROW) {
        std::vector<Field>& row = rows.emplace_back();
        row.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int type = hisdb_column_type(st, i);
            // NULL fields are default-constructed, text fields keep only their text, and all other
            // fields keep both their text and their double.
            if (type == HISDB_NULL) {
                row.emplace_back();
            } else if (type == HISDB_TEXT) {
                row.emplace_back(type, hisdb_column_text(st, i));
            } else {
                row.emplace_back(type, hisdb_column_text(st, i), hisdb_column_double(st, i));
            }
        }
    }
    // Any status other than DONE after the last row is an error; the rows gathered so far are
    // discarded and the query stays closed.
    if (rc != HISDB_DONE) fail(db_, rc);
    // State is set only after every row was read, so a failed open changes nothing beyond the
    // close above.
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    rows_affected_ = 0;
    active_ = true;
}

void Query::exec() {
    close();
    hisdb_stmt* st = prepare_and_bind();
    StatementGuard guard(st);
    int rc;
    // Any rows the statement yields are stepped over and discarded.
    while ((rc = hisdb_step(st)) == HISDB_ROW) {
    }
    if (rc != HISDB_DONE) fail(db_, rc);
    // Read after the last step, while the guard still keeps the statement alive.
    rows_affected_ = hisdb_changes(db_);
}

void Query::close() {
    active_ = false;
    columns_.clear();
    rows_.clear();
    row_ = 0;
}

int Query::column_index(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // When two columns share a name regardless of case, the first one wins.
        if (iequals(columns_[i], name)) return static_cast<int>(i);
    }
    return -1;
}

bool Query::has_field(std::string_view name) const {
    return column_index(name) >= 0;
}

const Field& Query::field(std::string_view name) const {
    const int index = column_index(name);
    if (index < 0) throw Error("field " + std::string(name) + " not found");
    // The name is checked before eof, so an unknown field is reported as such even on an empty
    // result.
    if (eof()) throw Error("no current record for field " + std::string(name));
    return rows_[row_][static_cast<std::size_t>(index)];
}

StoredProc::~StoredProc() {
    hisdb_params_free(params_);
}

hisdb_params* StoredProc::params() {
    // Created on first use and again after clear, so parameters set after a clear start from an
    // empty set.
    if (!params_) {
        params_ = hisdb_params_new();
        if (!params_) throw Error("out of memory for procedure parameters");
    }
    return params_;
}

void StoredProc::clear() {
    // Frees the set; the next in, out or exec makes a new, empty one.
    hisdb_params_free(params_);
    params_ = nullptr;
}

void StoredProc::in(std::string_view name, std::string_view text) {
    const std::string n(name), t(text);
    if (hisdb_params_set_text(params(), n.c_str(), HISDB_IN, t.c_str()) != HISDB_OK) {
        throw Error("invalid procedure parameter " + n);
    }
}

void StoredProc::in(std::string_view name, double value) {
    const std::string n(name);
    if (hisdb_params_set_double(params(), n.c_str(), HISDB_IN, value) != HISDB_OK) {
        throw Error("invalid procedure parameter " + n);
    }
}

void StoredProc::out(std::string_view name, int type) {
    const std::string n(name);
    if (hisdb_params_declare(params(), n.c_str(), HISDB_OUT, type) != HISDB_OK) {
        throw Error("invalid procedure parameter " + n);
    }
}

// hisdb_call writes the outputs into the same set, and text, number and is_null read them back.
void StoredProc::exec() {
    if (const int rc = hisdb_call(db_, name_.c_str(), params()); rc != HISDB_OK) fail(db_, rc);
}

std::string StoredProc::text(std::string_view name) const {
    return hisdb_params_text(params_, std::string(name).c_str());
}

double StoredProc::number(std::string_view name) const {
    return hisdb_params_double(params_, std::string(name).c_str());
}

bool StoredProc::is_null(std::string_view name) const {
    return hisdb_params_is_null(params_, std::string(name).c_str()) != 0;
}

// Runs SQL that has no parameters and no results; any status other than HISDB_OK throws with the
// database's text.
void exec(hisdb* database, std::string_view sql) {
    if (const int rc = hisdb_exec(database, std::string(sql).c_str()); rc != HISDB_OK) {
        fail(database, rc);
    }
}

}  // namespace db
