/*
 * Records what a payment sends to the database through the hisdb trace hook, counts those events
 * as round trips, replays them without the library, and snapshots and restores the database so
 * every iteration starts alike. TraceRecorder copies each event and its parameters into
 * TracedEvent values; count_round_trips and replay both walk that list, skipping nested events a
 * procedure made itself. During replay, a serial a procedure drew differently is kept in a Renamed
 * map, so later statements bind this run's value. A StateSnapshot is built before the payment;
 * learn_changes is called after one payment, and restore after each later one.
 */
#include "db_trace.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace bench {
namespace {

// Every row of a statement as texts; throws with the database's text.
std::vector<std::vector<std::string>> rows(hisdb* db, const std::string& sql) {
    // Steps to the end, copying every column as text; the error text is read before
    // hisdb_finalize, and the statement is finalized before the throw, so no statement is left
    // open on failure.
    hisdb_stmt* st = nullptr;
    if (hisdb_prepare(db, sql.c_str(), &st) != HISDB_OK) {
        throw std::runtime_error(sql + ": " + hisdb_errmsg(db));
    }
    std::vector<std::vector<std::string>> out;
    int rc;
    while ((rc = hisdb_step(st)) == HISDB_ROW) {
        auto& row = out.emplace_back();
        for (int i = 0; i < hisdb_column_count(st); ++i) row.emplace_back(hisdb_column_text(st, i));
    }
    const std::string error = rc == HISDB_DONE ? "" : hisdb_errmsg(db);
    hisdb_finalize(st);
    if (!error.empty()) throw std::runtime_error(sql + ": " + error);
    return out;
}

void exec(hisdb* db, const std::string& sql) {
    if (hisdb_exec(db, sql.c_str()) != HISDB_OK) {
        throw std::runtime_error(sql + ": " + hisdb_errmsg(db));
    }
}

// Empty text counts as 0; any other text must parse as an integer, or stoll throws.
int64_t number(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
}

}  // namespace

// Returns a reference into one of its arguments, so the result lives only as long as that map
// entry or the recorded text.
const std::string& this_run(const Renamed& renamed, const std::string& recorded) {
    auto it = renamed.find(recorded);
    return it == renamed.end() ? recorded : it->second;
}

TraceRecorder::TraceRecorder(hisdb* db) : db_(db) {
    // Installs this object as the trace context, so it must stay at one address while installed;
    // copy and move are unavailable, and the destructor removes the hook.
    hisdb_set_trace(db_, &TraceRecorder::on_event, this);
}

TraceRecorder::~TraceRecorder() {
    hisdb_set_trace(db_, nullptr, nullptr);
}

void TraceRecorder::on_event(void* ctx, const char* text, int kind, const hisdb_params* values) {
    // Copies everything out of the callback's arguments into owned strings; integer is the double
    // truncated toward zero, e.g. 12.9 gives 12.
    TracedEvent e{kind, text, {}};
    for (int i = 0; values && i < hisdb_params_count(values); ++i) {
        const char* name = hisdb_params_name(values, i);
        TracedValue v;
        v.name = name;
        v.type = hisdb_params_type(values, name);
        v.null = hisdb_params_is_null(values, name) != 0;
        v.text = hisdb_params_text(values, name);
        v.number = hisdb_params_double(values, name);
        v.integer = static_cast<int64_t>(v.number);
        v.direction = hisdb_params_direction(values, i);
        e.values.push_back(std::move(v));
    }
    // Appends to the recorder the context points to, so events keep the order the trace reported
    // them in.
    static_cast<TraceRecorder*>(ctx)->events_.push_back(std::move(e));
}

// Nested events count only as nested statements. At the caller level, STATEMENT and PROCEDURE each
// count, RETURN does not, and any other kind counts as a transaction end. Example: statement,
// procedure, return, commit gives a total of 3.
RoundTrips count_round_trips(const std::vector<TracedEvent>& events) {
    RoundTrips n;
    for (const TracedEvent& e : events) {
        if (e.kind & HISDB_TRACE_NESTED) {
            // With the NESTED flag set, the low byte holds the base kind.
            if ((e.kind & 0xff) == HISDB_TRACE_STATEMENT) ++n.nested_statements;
            continue;
        }
        switch (e.kind) {
            case HISDB_TRACE_STATEMENT:
                ++n.statements;
                break;
            case HISDB_TRACE_PROCEDURE:
                ++n.procedures;
                break;
            case HISDB_TRACE_RETURN:
                break;  // the answer of the call just counted
            default:
                ++n.transaction_ends;
        }
    }
    return n;
}

namespace {


// The recorded answer of the call at events[call]: the next caller-level
// return event (the events in between are the procedure's own).
const TracedEvent* recorded_return(const std::vector<TracedEvent>& events, std::size_t call) {
    // Stops at the first caller-level event: if it is not a RETURN, the call has no recorded
    // answer and its outputs are not checked.
    for (std::size_t i = call + 1; i < events.size(); ++i) {
        if (events[i].kind & HISDB_TRACE_NESTED) continue;
        return events[i].kind == HISDB_TRACE_RETURN ? &events[i] : nullptr;
    }
    return nullptr;
}

// Compares a replayed call's outputs with the payment's. A serial the
// database draws (an order number) may differ, since a sequence never hands
// out a number twice; the replay then binds this run's serial wherever the
// payment bound its own. Any other difference (a status, a message) means the
// replay is not doing the payment's work, and it stops.
void check_outputs(const TracedEvent& call, const TracedEvent& answer, const hisdb_params* p,
                   Renamed& renamed) {
    // Only outputs (non-IN directions) are compared; an output matching in both null state and
    // text passes.
    for (const TracedValue& v : answer.values) {
        if (v.direction == HISDB_IN) continue;
        const char* name = v.name.c_str();
        const bool null = hisdb_params_is_null(p, name) != 0;
        const std::string text = hisdb_params_text(p, name);
        if (null == v.null && text == v.text) continue;
        // A difference counts as a serial only when both sides are non-empty, non-null TEXT
        // values; any other difference, including a null against a value, stops the replay.
        const bool serial = v.type == HISDB_TEXT && !v.null && !null && !v.text.empty() &&
                            !text.empty() && hisdb_params_type(p, name) == HISDB_TEXT;
        if (!serial) {
            throw std::runtime_error("the replay of " + call.text + " returned " + v.name + "=[" +
                                     text + "] where the payment got [" + v.text + "]");
        }
        // From here on, statements and procedures bind this run's text wherever the recorded one
        // appears; a later difference for the same recorded text overwrites this one.
        renamed[v.text] = text;
    }
}

}  // namespace

// Walks caller-level events in order; RETURN events are not replayed but read through
// recorded_return when their call is.
void replay(hisdb* db, const std::vector<TracedEvent>& events, StatementRunner* runner) {
    Renamed renamed;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TracedEvent& e = events[i];
        if (e.kind & HISDB_TRACE_NESTED || e.kind == HISDB_TRACE_RETURN) continue;
        if (e.kind == HISDB_TRACE_PROCEDURE) {
            // Parameters are rebuilt from the recording: a null keeps only its direction and type,
            // and text goes through this_run so a renamed serial is bound.
            hisdb_params* p = hisdb_params_new();
            for (const TracedValue& v : e.values) {
                const char* name = v.name.c_str();
                if (v.null) {
                    hisdb_params_declare(p, name, v.direction, v.type);
                } else if (v.type == HISDB_INTEGER) {
                    hisdb_params_set_int64(p, name, v.direction, v.integer);
                } else if (v.type == HISDB_FLOAT) {
                    hisdb_params_set_double(p, name, v.direction, v.number);
                } else {
                    hisdb_params_set_text(p, name, v.direction,
                                          this_run(renamed, v.text).c_str());
                }
            }
            // The catch frees p on any failure before rethrowing, so the parameters are released
            // on both paths.
            const int rc = hisdb_call(db, e.text.c_str(), p);
            try {
                if (rc != HISDB_OK) throw std::runtime_error(e.text + ": " + hisdb_errmsg(db));
                if (const TracedEvent* answer = recorded_return(events, i)) {
                    check_outputs(e, *answer, p, renamed);
                }
            } catch (...) {
                hisdb_params_free(p);
                throw;
            }
            hisdb_params_free(p);
            continue;
        }
        // With a runner, statements and transaction ends bypass hisdb; any non-STATEMENT kind here
        // is passed as commit only when it is HISDB_TRACE_COMMIT.
        if (runner != nullptr) {
            if (e.kind == HISDB_TRACE_STATEMENT) {
                runner->run(e, renamed);
            } else {
                runner->end_transaction(e.kind == HISDB_TRACE_COMMIT);
            }
            continue;
        }
        // Without a runner, each statement is prepared, bound and stepped afresh, and transaction
        // ends take this path too, running their recorded text as a statement.
        hisdb_stmt* st = nullptr;
        if (hisdb_prepare(db, e.text.c_str(), &st) != HISDB_OK) {
            throw std::runtime_error(e.text + ": " + hisdb_errmsg(db));
        }
        for (const TracedValue& v : e.values) {
            const char* name = v.name.c_str();
            if (v.null) {
                hisdb_bind_null(st, name);
            } else if (v.type == HISDB_INTEGER) {
                hisdb_bind_int64(st, name, v.integer);
            } else if (v.type == HISDB_FLOAT) {
                hisdb_bind_double(st, name, v.number);
            } else {
                hisdb_bind_text(st, name, this_run(renamed, v.text).c_str());
            }
        }
        int rc;
        while ((rc = hisdb_step(st)) == HISDB_ROW) {
            // A query component reads every column of every row it buffers.
            for (int i = 0; i < hisdb_column_count(st); ++i) hisdb_column_text(st, i);
        }
        const std::string error = rc == HISDB_DONE ? "" : hisdb_errmsg(db);
        hisdb_finalize(st);
        if (!error.empty()) throw std::runtime_error(e.text + ": " + error);
    }
}

// PostgreSQL is detected by hisdb_dbms; any other DBMS takes the SQLite catalog query, which skips
// the internal sqlite_ tables.
StateSnapshot::StateSnapshot(hisdb* db)
    : db_(db), postgres_(std::strcmp(hisdb_dbms(db), "postgresql") == 0) {
    const std::string list = postgres_ ? "select tablename from pg_tables where schemaname = "
                                         "current_schema()"
                                       : "select name from sqlite_master where type = 'table' "
                                         "and name not like 'sqlite_%'";
    for (const auto& r : rows(db_, list)) {
        // Copies are numbered by position in tables_, e.g. the third table listed is copied to
        // BENCH_SNAPSHOT_2.
        Table t{r[0], "BENCH_SNAPSHOT_" + std::to_string(tables_.size())};
        exec(db_, "create table " + t.copy + " as select * from " + t.name);
        tables_.push_back(std::move(t));
    }
    // coalesce plus the called flag lets setval put a never-used sequence back at its start value
    // without marking it called, so its next value is that start value again.
    if (postgres_) {
        // SQLite keeps its sequences in a table (copied above).
        sequences_ = rows(db_,
                          "select schemaname || '.' || sequencename, "
                          "coalesce(last_value, start_value), "
                          "case when last_value is null then 'false' else 'true' "
                          "end from pg_sequences");
    }
    // Committed so the copies exist outside any open transaction before the payment runs.
    exec(db_, "COMMIT");
}

StateSnapshot::~StateSnapshot() {
    // Return codes are ignored, so teardown goes on through every table.
    for (const Table& t : tables_) hisdb_exec(db_, ("drop table " + t.copy).c_str());
    hisdb_exec(db_, "COMMIT");
}

// A table has changed if its row count differs or any of its rows is missing from the copy;
// counting catches deleted rows that except alone misses, e.g. one row deleted gives 0 from except
// but counts of 5 against 6.
void StateSnapshot::learn_changes() {
    // changed_ holds pointers into tables_, which is not resized after construction.
    changed_.clear();
    for (const Table& t : tables_) {
        const auto count = [&](const std::string& table) {
            return number(rows(db_, "select count(*) from " + table).at(0).at(0));
        };
        const bool changed =
            count(t.name) != count(t.copy) ||
            number(rows(db_, "select count(*) from (select * from " + t.name + " except select * from " +
                                 t.copy + ") changed_rows")
                       .at(0)
                       .at(0)) > 0;
        if (changed) changed_.push_back(&t);
    }
    exec(db_, "COMMIT");
}

void StateSnapshot::restore() {
    // Rewrites only the tables learn_changes found; a restore before learn_changes rewrites no
    // table.
    for (const Table* t : changed_) {
        exec(db_, "delete from " + t->name);
        exec(db_, "insert into " + t->name + " select * from " + t->copy);
    }
    for (const auto& s : sequences_) {
        // setval returns a row, so it is run through rows; s[2] is the text true or false.
        rows(db_, "select setval('" + s[0] + "', " + s[1] + ", " + s[2] + ")");
    }
    exec(db_, "COMMIT");
}

}  // namespace bench
