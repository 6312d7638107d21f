#include "reference_his.h"

#include <string>

#include "db/query.h"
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
        if (!in_quote && c == '-' && p[1] == '-') {
            while (*p != '\0' && *p != '\n') ++p;
            if (*p == '\0') break;
            statement += '\n';
            continue;
        }
        if (c == '\'') in_quote = !in_quote;
        if (c == ';' && !in_quote) {
            if (statement.find_first_not_of(" \t\r\n") != std::string::npos) db::exec(db, statement);
            statement.clear();
            continue;
        }
        statement += c;
    }
    if (statement.find_first_not_of(" \t\r\n") != std::string::npos) db::exec(db, statement);
}

void register_routines(hisdb* db) {
    sqlite_ref::register_database_functions(db);
    sqlite_ref::register_procedures(db);
}

void install(hisdb* db) {
    run_script(db, sql::kSqliteSchema);
    db::Query count(db);
    count.set_sql("select count(*) as N from BM_TYZD00");
    count.open();
    const bool empty = count.field("N").as_float() == 0;
    count.close();
    if (empty) run_script(db, sql::kSqliteSeed);
    db::exec(db, "COMMIT");
    register_routines(db);
}

}  // namespace refhis
