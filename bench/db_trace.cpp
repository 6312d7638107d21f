#include "db_trace.h"

#include <cstring>
#include <stdexcept>

namespace bench {
namespace {

// Every row of a statement as texts; throws with the database's text.
std::vector<std::vector<std::string>> rows(hisdb* db, const std::string& sql) {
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

int64_t number(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
}

}  // namespace

TraceRecorder::TraceRecorder(hisdb* db) : db_(db) {
    hisdb_set_trace(db_, &TraceRecorder::on_event, this);
}

TraceRecorder::~TraceRecorder() {
    hisdb_set_trace(db_, nullptr, nullptr);
}

void TraceRecorder::on_event(void* ctx, const char* text, int kind, const hisdb_params* values) {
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
    static_cast<TraceRecorder*>(ctx)->events_.push_back(std::move(e));
}

RoundTrips count_round_trips(const std::vector<TracedEvent>& events) {
    RoundTrips n;
    for (const TracedEvent& e : events) {
        if (e.kind & HISDB_TRACE_NESTED) {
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
            default:
                ++n.transaction_ends;
        }
    }
    return n;
}

void replay(hisdb* db, const std::vector<TracedEvent>& events) {
    for (const TracedEvent& e : events) {
        if (e.kind & HISDB_TRACE_NESTED) continue;
        if (e.kind == HISDB_TRACE_PROCEDURE) {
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
                    hisdb_params_set_text(p, name, v.direction, v.text.c_str());
                }
            }
            const int rc = hisdb_call(db, e.text.c_str(), p);
            hisdb_params_free(p);
            if (rc != HISDB_OK) throw std::runtime_error(e.text + ": " + hisdb_errmsg(db));
            continue;
        }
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
                hisdb_bind_text(st, name, v.text.c_str());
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

StateSnapshot::StateSnapshot(hisdb* db)
    : db_(db), postgres_(std::strcmp(hisdb_backend(db), "postgresql") == 0) {
    if (postgres_) {
        for (const auto& r : rows(db_,
                                  "select tablename from pg_tables where schemaname = "
                                  "current_schema()")) {
            tables_.push_back({r[0]});
        }
        for (const auto& r : rows(db_,
                                  "select schemaname || '.' || sequencename, "
                                  "coalesce(last_value, start_value), "
                                  "case when last_value is null then 'false' else 'true' "
                                  "end from pg_sequences")) {
            sequences_.push_back(r);
        }
    } else {
        for (const auto& r : rows(db_,
                                  "select name from sqlite_master where type = 'table' and "
                                  "name not like 'sqlite_%'")) {
            tables_.push_back({r[0]});
        }
        sequences_ = rows(db_, "select name, value from hisdb_sequences");
    }
    for (Table& t : tables_) {
        t.rows = number(rows(db_, "select count(*) from " + t.name).at(0).at(0));
        if (!postgres_) {
            rowids_.emplace_back(
                t.name, number(rows(db_, "select coalesce(max(rowid), 0) from " + t.name)[0][0]));
        }
    }
    if (postgres_) mark_ = number(rows(db_, "select txid_current()").at(0).at(0));
    exec(db_, "COMMIT");
}

void StateSnapshot::learn_growth() {
    grown_.clear();
    for (const Table& t : tables_) {
        if (number(rows(db_, "select count(*) from " + t.name).at(0).at(0)) > t.rows) {
            grown_.push_back(t.name);
        }
    }
    exec(db_, "COMMIT");
}

void StateSnapshot::restore() {
    for (const std::string& table : grown_) {
        if (postgres_) {
            // Rows written after the mark carry a later transaction id. The
            // tables that grow take inserts only during a payment.
            exec(db_,
                 "delete from " + table + " where xmin::text::bigint > " + std::to_string(mark_));
        } else {
            for (const auto& [name, rowid] : rowids_) {
                if (name == table) {
                    exec(db_, "delete from " + table + " where rowid > " + std::to_string(rowid));
                }
            }
        }
    }
    if (postgres_) {
        for (const auto& s : sequences_) {
            rows(db_, "select setval('" + s[0] + "', " + s[1] + ", " + s[2] + ")");
        }
    } else {
        exec(db_, "delete from hisdb_sequences");
        for (const auto& s : sequences_) {
            exec(db_,
                 "insert into hisdb_sequences (name, value) values ('" + s[0] + "', " + s[1] + ")");
        }
    }
    exec(db_, "COMMIT");
}

}  // namespace bench
