// Translation of the hospital's SQL texts into what a backend's database
// accepts. The texts are written for an Oracle-like database: named
// parameters ":name" (one parameter per name, whatever the letter case),
// "SEQ.NextVal" / "SEQ.CurrVal", "select ... from dual", "sysdate". Only those
// constructs are rewritten, and only outside string literals, quoted
// identifiers and comments; everything else reaches the database unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hisdb_core {

// What a backend wants in place of the Oracle constructs.
struct DialectOptions {
    // Parameters become PREFIX + number (from 1, one number per distinct
    // name): '?' gives SQLite's "?1", '$' PostgreSQL's "$1".
    char placeholder_prefix = '?';
    // SEQ.NextVal becomes NEXTVAL_FUNCTION('SEQ'), likewise CurrVal.
    std::string nextval_function;
    std::string currval_function;
    // Replaces a bare sysdate; empty leaves it alone.
    std::string sysdate_expression;
    // "from dual" is dropped (the database takes a select without FROM).
    bool drop_from_dual = true;
    // $$...$$ and $tag$...$tag$ are string literals (function bodies), left
    // untouched like any other literal.
    bool dollar_quotes = false;
    // Every parameter becomes a bare "?" where it stands, as ODBC takes them:
    // a name used twice is two markers, and Translation::markers says which
    // parameter each one is.
    bool positional_markers = false;
};

// A statement that only ends the transaction ("COMMIT", "Rollback;" ...).
enum class TransactionEnd { none, commit, rollback };

struct Translation {
    std::string source;               // the statement as written (set by the session's cache)
    std::string text;                 // what the database runs
    std::vector<std::string> params;  // distinct names, numbered from 1, as first written
    TransactionEnd transaction_end = TransactionEnd::none;
    bool empty = false;         // nothing but blanks and comments
    bool changes_rows = false;  // starts with INSERT, UPDATE, DELETE, REPLACE, MERGE or WITH
    bool draws_sequence = false;  // SEQ.NextVal: the statement writes even when it only selects
    // With positional markers: the parameter number (from 1) of each "?" in
    // text, in order.
    std::vector<int> markers;
    // A ";" with another statement after it (a database that runs them all
    // would run text the caller did not mean as one statement).
    bool several_statements = false;
};

Translation translate(std::string_view sql, const DialectOptions& options);

}  // namespace hisdb_core
