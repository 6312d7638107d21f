/*
 * Adds to SQLite the functions that texts written for another database use: nvl and decode, plus
 * the sequence functions. The sequence functions share the connection's SequenceState through the
 * user data. register_functions walks one table for all four entries, and unregister_functions
 * removes them by the same names and argument counts. nextval keeps the sequence table and the
 * remembered highest number in step, so each call returns a number above any this connection has
 * already given for that name.
 */
#include "db/sqlite/oracle_functions.h"

// Built into the port, or into the SQLite helper extension, which reaches
// SQLite through the table the loading library hands it.
#ifdef HISDB_SQLITE_EXTENSION
#include <sqlite3ext.h>
// Declares the extension's API table as defined elsewhere, so the sqlite3_ calls below go through
// it.
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <charconv>
#include <string_view>

#include "db/ascii_case.h"
#include "db/error.h"

namespace hisdb_core::sqlite {
namespace {

struct FunctionSpec {
    const char* name;
    int args;  // -1: any number
    int flags;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// NULL gives an empty view. The view points into SQLite's buffer for the value.
std::string_view value_text(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

bool is_numeric(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A text that is a number in full (blanks around allowed), as the database
// of the texts converts it when comparing with a number.
bool strict_number(std::string_view s, double& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // from_chars does not accept a leading plus, so it is dropped; "  +12 " converts to 12, while
    // "12a" fails because not every character was used.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

double as_double(sqlite3_value* v) {
    return sqlite3_value_double(v);
}

// decode's comparison: NULL matches NULL; numbers compare by value; a text
// compared with a number counts as that number when it is one.
bool decode_equal(sqlite3_value* a, sqlite3_value* b) {
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    // NULL equals only NULL, unlike SQL's =.
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) return ta == tb;
    // Two integers compare exactly, so large values do not lose digits through double.
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    }
    // An integer against a real compares as doubles, so 2 and 2.0 match.
    if (is_numeric(ta) && is_numeric(tb)) return as_double(a) == as_double(b);
    // Two texts or blobs compare byte by byte, so letter case and blanks count.
    if (!is_numeric(ta) && !is_numeric(tb)) return value_text(a) == value_text(b);
    // In a mixed pair the text must be a number in full: '  5 ' matches 5, '5x' does not.
    sqlite3_value* number = is_numeric(ta) ? a : b;
    double converted = 0;
    return strict_number(value_text(is_numeric(ta) ? b : a), converted) &&
           converted == as_double(number);
}

void nvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The chosen argument is passed through with its type.
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// decode(expr, search1, result1, ..., [default]).
void decode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) {
        sqlite3_result_error(ctx, "wrong number of arguments to function decode()", -1);
        return;
    }
    // Pairs are tried in order and the first match wins. For decode(x, 1, 'a', 2, 'b', 'z'), argc
    // is 6: the pairs sit at 1–2 and 3–4, and the loop stops at i=5.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (decode_equal(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    // An even argc leaves a default after the pairs. With argc 6, argv[5] 'z' is returned; with
    // argc 5 the result is NULL.
    if ((argc - 1) % 2 == 1) {
        sqlite3_result_value(ctx, argv[argc - 1]);
    } else {
        sqlite3_result_null(ctx);
    }
}

bool sequence_name(sqlite3_context* ctx, sqlite3_value* arg, std::string& name) {
    // Upper-casing makes the keys in issued match however the text spells the name.
    name = upper(value_text(arg));
    if (name.empty()) sqlite3_result_error(ctx, "sequence name missing", -1);
    return !name.empty();
}

// Runs the sequence step as its own statements on the connection: SQLite
// allows a function to write while the calling statement runs.
void nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<SequenceState*>(sqlite3_user_data(ctx));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    std::string name;
    if (!sequence_name(ctx, argv[0], name)) return;
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS hisdb_sequences("
                     "name TEXT PRIMARY KEY COLLATE NOCASE, value INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    auto issued = state->issued.find(name);
    // The floor is 1 for a name not yet given out, otherwise one above the last number given, so a
    // rolled-back row cannot bring an old number back.
    const int64_t floor = issued == state->issued.end() ? 1 : issued->second + 1;
    sqlite3_stmt* st = nullptr;
    // A new row starts at the floor, and an existing row moves to the larger of its next value and
    // the floor. With 7 stored and 9 issued, max(8, 10) gives 10.
    int rc = sqlite3_prepare_v2(db,
                                "INSERT INTO hisdb_sequences(name, value) VALUES(?1, ?2) "
                                "ON CONFLICT(name) DO UPDATE SET value = max(value + 1, ?2) "
                                "RETURNING value",
                                -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, floor);
        rc = sqlite3_step(st);
    }
    // The number is recorded before the statement finishes. If finishing fails, the error replaces
    // the result.
    if (rc == SQLITE_ROW) {
        const int64_t value = sqlite3_column_int64(st, 0);
        state->issued[name] = value;
        sqlite3_result_int64(ctx, value);
        // Finish the statement so that its row is written now.
        rc = sqlite3_step(st);
    }
    // Any outcome other than a finished statement, a failed prepare included, becomes the
    // function's error.
    if (rc != SQLITE_DONE) sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    sqlite3_finalize(st);
}

// Reads only memory, never the table: a row a host seeded counts only after nextval has run on
// this connection.
void currval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* state = static_cast<const SequenceState*>(sqlite3_user_data(ctx));
    std::string name;
    if (!sequence_name(ctx, argv[0], name)) return;
    auto issued = state->issued.find(name);
    if (issued == state->issued.end()) {
        const std::string msg = "sequence " + name + ".CURRVAL is not yet defined in this session";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    sqlite3_result_int64(ctx, issued->second);
}

// Only nvl and decode are marked deterministic; the sequence functions return new values, so
// SQLite runs them on every call.
constexpr int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;

constexpr FunctionSpec functions[] = {
    {"nvl", 2, pure, nvl},
    {"decode", -1, pure, decode},
    {nextval_function, 1, SQLITE_UTF8, nextval},
    {currval_function, 1, SQLITE_UTF8, currval},
};

}  // namespace

// Every function receives the state as user data, though only the sequence functions read it. The
// first refusal throws.
void register_functions(sqlite3* db, SequenceState* sequences) {
    for (const FunctionSpec& f : functions) {
        if (sqlite3_create_function_v2(db, f.name, f.args, f.flags, sequences, f.fn, nullptr,
                                       nullptr, nullptr) != SQLITE_OK) {
            throw Error(HISDB_ERROR, sqlite3_errmsg(db));
        }
    }
}

void unregister_functions(sqlite3* db) {
    for (const FunctionSpec& f : functions) {
        sqlite3_create_function_v2(db, f.name, f.args, f.flags, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
    }
}

}  // namespace hisdb_core::sqlite
