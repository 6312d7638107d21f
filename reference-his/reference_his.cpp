/*
 * Installs the reference HIS on SQLite, or hands the whole job to postgres_ref::install on
 * PostgreSQL. run_script splits a script on ';' outside single quotes and drops -- comments.
 * install runs the schema, adds the columns that older databases lack, seeds only when BM_TYZD00
 * is empty, commits, and then registers the SQLite functions and procedures on the connection.
 */
#include "reference_his.h"

#include <string>

#include "db/query.h"
#include "postgres/postgres_his.h"
#include "sqlite/database_functions.h"
#include "sqlite/procedures.h"

namespace refhis {

namespace sql {
extern const char* const kSqliteSchema;
extern const char* const kSqliteSeed;
}  // namespace sql

void run_script(hisdb* db, const char* script) {
    std::string statement;
    bool in_quote = false;
    for (const char* p = script; *p != '\0'; ++p) {
        const char c = *p;
        // A comment is not recognised inside a literal; p[1] is always readable, since c is not
        // the terminator.
        if (!in_quote && c == '-' && p[1] == '-') {
            while (*p != '\0' && *p != '\n') ++p;
            // A comment on the script's last line ends the scan; otherwise a newline takes the
            // comment's place so that the following line is not glued to the preceding text.
            if (*p == '\0') break;
            statement += '\n';
            continue;
        }
        // A doubled quote toggles twice and leaves the state unchanged; double-quoted names are
        // not tracked.
        if (c == '\'') in_quote = !in_quote;
        if (c == ';' && !in_quote) {
            // Pieces holding only whitespace, e.g. between ";;", are not sent to the database.
            if (statement.find_first_not_of(" \t\r\n") != std::string::npos) db::exec(db, statement);
            statement.clear();
            continue;
        }
        statement += c;
    }
    if (statement.find_first_not_of(" \t\r\n") != std::string::npos) db::exec(db, statement);
}

namespace {

// Columns added to tables of the first schema. CREATE TABLE IF NOT EXISTS
// leaves an older database's table as it was, so each is added when missing.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* declaration;
};
constexpr AddedColumn kAddedColumns[] = {
    {"SF_BRJFB0", "ZFFSMC", "VARCHAR(40)"}, {"SF_BRJFB0", "JYLSH0", "VARCHAR(60)"},
    {"SF_BRJFB0", "YKTSH0", "VARCHAR(60)"}, {"SF_BRJFB0", "JGBM00", "VARCHAR(40)"},
    {"SF_BRJFB0", "JGMC00", "VARCHAR(100)"}, {"SF_BRJFB0", "DDLSH0", "VARCHAR(50)"},
    {"SF_BRJFB0", "SHH000", "VARCHAR(20)"}, {"ZY_BRJFB0", "ZFFSMC", "VARCHAR(40)"},
    {"ZY_BRJFB0", "JYLSH0", "VARCHAR(60)"}, {"ZY_BRJFB0", "YKTSH0", "VARCHAR(60)"},
    {"ZY_BRJFB0", "JGBM00", "VARCHAR(40)"}, {"ZY_BRJFB0", "JGMC00", "VARCHAR(100)"},
    {"ZY_BRJFB0", "DDLSH0", "VARCHAR(50)"}, {"ZY_BRJFB0", "SHH000", "VARCHAR(20)"},
    // Which catalogue entries the vendor configuration offers.
    {"BM_ZFFSMX", "YXBZ00", "CHAR(1) DEFAULT '1'"},
    // The three-pay entry's request rows.
    {"BM_ZFPTCS", "NBID00", "VARCHAR(20)"}, {"BM_ZFPTCS", "JKQQCS", "VARCHAR(4000)"},
};

void add_missing_columns(hisdb* db) {
    db::Query q(db);
    for (const AddedColumn& c : kAddedColumns) {
        // The where 1=0 returns no rows but still reports the table's column names.
        q.set_sql(std::string("select * from ") + c.table + " where 1=0");
        q.open();
        const bool present = q.has_field(c.column);
        // The probe is closed before the ALTER runs on the same connection.
        q.close();
        if (!present) {
            db::exec(db, std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " +
                             c.declaration);
        }
    }
}

}  // namespace

void register_routines(hisdb* db) {
    if (postgres_ref::is_postgres(db)) return;  // they live in the database itself
    sqlite_ref::register_database_functions(db);
    sqlite_ref::register_procedures(db);
}

void install(hisdb* db) {
    // The PostgreSQL path skips register_routines, which would return at once there anyway.
    if (postgres_ref::is_postgres(db)) return postgres_ref::install(db);
    run_script(db, sql::kSqliteSchema);
    add_missing_columns(db);
    db::Query count(db);
    count.set_sql("select count(*) as N from BM_TYZD00");
    count.open();
    // An empty dictionary table is taken to mean a fresh database; any row at all skips the seed,
    // so installing twice does not duplicate it.
    const bool empty = count.field("N").as_float() == 0;
    count.close();
    if (empty) run_script(db, sql::kSqliteSeed);
    db::exec(db, "COMMIT");
    // Registration comes after the commit, so routines are added to a database whose schema is
    // already in place.
    register_routines(db);
}

}  // namespace refhis
