// The database work of one payment, as the hisdb trace reports it: recorded
// once, counted in round trips, replayed without the library (the floor a
// payment cannot go below), and undone so that every iteration starts from
// the same database.
#pragma once

#include <cstdint>
#include <map>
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

// Serials a replayed procedure drew in place of the recorded ones (recorded
// text -> this run's), and the text to bind for a recorded one.
using Renamed = std::map<std::string, std::string>;
const std::string& this_run(const Renamed& renamed, const std::string& recorded);

// Runs the caller's statements and transaction ends of a replay some other
// way than through hisdb (the database's own client API: physical_floor.h).
class StatementRunner {
  public:
    virtual ~StatementRunner() = default;
    // One statement with its recorded values (a serial replaced by this
    // run's), run to its end, every column of every row read; throws
    // std::runtime_error with the database's text.
    virtual void run(const TracedEvent& statement, const Renamed& renamed) = 0;
    // A recorded COMMIT (true) or Rollback: ends the open transaction, if any.
    virtual void end_transaction(bool commit) = 0;
};

// Runs the caller's events again through hisdb, with the recorded values:
// statements prepared, bound, stepped to the end and finalized as a query
// component does; procedures called with their recorded inputs. Nested events
// are left to the procedures that make them. A procedure must answer as it
// answered the payment, except for a serial it draws from a sequence (the
// order number), which then replaces the recorded one in what follows, as the
// library would have used it. Throws std::runtime_error on the first failure
// or difference. With a runner, statements, COMMIT and Rollback go through it
// instead (procedures still through hisdb).
void replay(hisdb* db, const std::vector<TracedEvent>& events, StatementRunner* runner = nullptr);

// The database before a payment: a copy of every table (and, on PostgreSQL,
// every sequence's position). restore() puts back the tables the payment
// wrote to, rows added and rows changed alike (a prepaid account's balance),
// and the sequences, so that every payment meets the same database. (On
// SQLite the connection still never hands out a sequence number twice, so
// each payment gets the next order number.)
class StateSnapshot {
  public:
    explicit StateSnapshot(hisdb* db);
    ~StateSnapshot();
    StateSnapshot(const StateSnapshot&) = delete;
    StateSnapshot& operator=(const StateSnapshot&) = delete;
    // Finds the tables that differ from their copy (call once, after one payment).
    void learn_changes();
    void restore();
    int changed_tables() const { return static_cast<int>(changed_.size()); }

  private:
    struct Table {
        std::string name;
        std::string copy;
    };
    hisdb* db_;
    bool postgres_;
    std::vector<Table> tables_;
    std::vector<const Table*> changed_;
    std::vector<std::vector<std::string>> sequences_;  // PostgreSQL: name, value, called
};

}  // namespace bench
