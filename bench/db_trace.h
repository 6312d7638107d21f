// The database work of one payment, as the hisdb trace reports it: recorded
// once, counted in round trips, replayed without the library (the floor a
// payment cannot go below), and undone so that every iteration starts from
// the same database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hisdb.h"

namespace bench {

struct TracedValue {
    std::string name;
    int type = HISDB_TEXT;
    bool null = true;
    std::string text;
    double number = 0;
    int64_t integer = 0;
    int direction = HISDB_IN;
};

struct TracedEvent {
    int kind = 0;  // HISDB_TRACE_*, possibly with HISDB_TRACE_NESTED
    std::string text;
    std::vector<TracedValue> values;
};

// Records every event while installed on a connection.
class TraceRecorder {
  public:
    explicit TraceRecorder(hisdb* db);
    ~TraceRecorder();
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    const std::vector<TracedEvent>& events() const { return events_; }

  private:
    static void on_event(void* ctx, const char* text, int kind, const hisdb_params* values);
    hisdb* db_;
    std::vector<TracedEvent> events_;
};

// Round trips the caller makes: statements, procedure calls, COMMIT and
// Rollback it issues itself (work a registered procedure does inside the
// process is not one).
struct RoundTrips {
    int statements = 0;
    int procedures = 0;
    int transaction_ends = 0;
    int nested_statements = 0;  // run by registered procedures (SQLite only)
    int total() const { return statements + procedures + transaction_ends; }
};
RoundTrips count_round_trips(const std::vector<TracedEvent>& events);

// Runs the caller's events again through hisdb, with the recorded values:
// statements prepared, bound, stepped to the end and finalized as a query
// component does; procedures called with their recorded inputs. Nested events
// are left to the procedures that make them. Throws std::runtime_error on
// the first failure.
void replay(hisdb* db, const std::vector<TracedEvent>& events);

// What a payment leaves, taken before it: every table's newest row and every
// sequence. restore() deletes the rows added since in the tables that grew and
// puts the sequences back, so the next payment gets the same order number and
// meets the same database.
class StateSnapshot {
  public:
    explicit StateSnapshot(hisdb* db);
    // Finds the tables that grew since the snapshot (call once, after one payment).
    void learn_growth();
    void restore();
    int grown_tables() const { return static_cast<int>(grown_.size()); }

  private:
    struct Table {
        std::string name;
        int64_t rows = 0;
    };
    hisdb* db_;
    bool postgres_;
    int64_t mark_ = 0;  // SQLite: unused; PostgreSQL: the transaction id before
    std::vector<Table> tables_;
    std::vector<std::pair<std::string, int64_t>> rowids_;  // SQLite: table, newest rowid
    std::vector<std::string> grown_;
    std::vector<std::vector<std::string>> sequences_;  // name, value (, called)
};

}  // namespace bench
