/*
 * Installs the reference HIS on PostgreSQL by cutting embedded scripts into single statements and
 * executing them one at a time. run_script looks for ';' but first asks unsplittable_end whether a
 * comment, quoted literal or name, or dollar-quoted body starts at the current position, and jumps
 * over it whole. has_content then drops pieces that hold only blanks and comments. install runs
 * the Oracle helpers, schema, functions and procedures in that order, seeds only an empty
 * dictionary table, and commits once at the end.
 */
#include "postgres/postgres_his.h"

#include <cstring>
#include <string>

#include "db/query.h"

namespace refhis {

namespace sql {
extern const char* const kPgOracleCompat;
extern const char* const kPgSchema;
extern const char* const kPgFunctions;
extern const char* const kPgProcedures;
extern const char* const kPgSeed;
}  // namespace sql

namespace postgres_ref {
namespace {

bool word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// End (one past) of the run that starts at `at` and must not be split: a
// quoted literal or name, a comment, or a dollar-quoted body. `at` itself
// when no such run starts there.
std::size_t unsplittable_end(std::string_view s, std::size_t at) {
    const char c = s[at];
    // At the last character next is '\0', so a lone trailing '-' or '/' never counts as the start
    // of a comment.
    const char next = at + 1 < s.size() ? s[at + 1] : '\0';
    auto past = [&](std::string_view closing, std::size_t from) {
        const std::size_t end = s.find(closing, from);
        return end == std::string_view::npos ? s.size() : end + closing.size();
    };
    if (c == '-' && next == '-') return past("\n", at + 2);
    if (c == '/' && next == '*') return past("*/", at + 2);
    if (c == '\'' || c == '"') {
        // A doubled quote stands for itself and keeps the run going.
        std::size_t i = at + 1;
        while (i < s.size()) {
            // For 'it''s' the first quote of the pair is followed by another quote and is skipped
            // two at a time, while the last quote, not doubled, ends the run; an unterminated
            // literal runs to the end of the script.
            if (s[i] == c && (i + 1 >= s.size() || s[i + 1] != c)) return i + 1;
            i += s[i] == c ? 2 : 1;
        }
        return s.size();
    }
    // A '$' that follows a word character belongs to a name and does not open a body.
    if (c == '$' && (at == 0 || !word_char(s[at - 1]))) {
        std::size_t i = at + 1;
        // The tag may not begin with a digit, so a positional parameter such as $1 is not read as
        // a quote; "$$" and "$body$" both become tags, and the body ends at the next copy of the
        // same tag.
        if (i < s.size() && (word_char(s[i]) && !(s[i] >= '0' && s[i] <= '9'))) {
            while (i < s.size() && word_char(s[i])) ++i;
        }
        if (i < s.size() && s[i] == '$') {
            const std::string_view tag = s.substr(at, i + 1 - at);
            return past(tag, i + 1);
        }
    }
    return at;
}

// Something besides blanks and comments.
bool has_content(std::string_view statement) {
    std::size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        const char next = i + 1 < statement.size() ? statement[i + 1] : '\0';
        // Comments are skipped whole, so a ';' or other text inside them does not count as
        // content.
        if ((c == '-' && next == '-') || (c == '/' && next == '*')) {
            i = unsplittable_end(statement, i);
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else {
            return true;
        }
    }
    return false;
}

void run_statement(hisdb* db, std::string_view statement) {
    if (has_content(statement)) db::exec(db, statement);
}

bool has_rows(hisdb* db, const char* sql) {
    db::Query q(db);
    q.set_sql(sql);
    q.open();
    // Reads the first column of the first row, so the query must return exactly one row, such as a
    // count.
    return q.field(q.column_names().front()).as_float() > 0;
}

}  // namespace

bool is_postgres(hisdb* db) {
    // The server, whether reached through libpq or an ODBC driver.
    return std::strcmp(hisdb_dbms(db), "postgresql") == 0;
}

void run_script(hisdb* db, std::string_view script) {
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < script.size()) {
        // A ';' inside a skipped run never splits a statement, e.g. inside a PL/pgSQL body.
        const std::size_t end = unsplittable_end(script, i);
        if (end != i) {
            i = end;
            continue;
        }
        if (script[i] == ';') {
            run_statement(db, script.substr(begin, i - begin));
            begin = i + 1;
        }
        ++i;
    }
    // A last statement without a closing ';' still runs.
    run_statement(db, script.substr(begin));
}

void install_oracle_helpers(hisdb* db) {
    run_script(db, sql::kPgOracleCompat);
    db::exec(db, "COMMIT");
}

void install(hisdb* db) {
    run_script(db, sql::kPgOracleCompat);
    run_script(db, sql::kPgSchema);
    run_script(db, sql::kPgFunctions);
    run_script(db, sql::kPgProcedures);
    // Only the seed is guarded; the earlier scripts run again on every install.
    if (!has_rows(db, "select count(*) as N from BM_TYZD00")) run_script(db, sql::kPgSeed);
    db::exec(db, "COMMIT");
}

}  // namespace postgres_ref
}  // namespace refhis
