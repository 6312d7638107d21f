/*
 * Supplies the single set of dialect options that rewrites the Oracle constructs the queries use
 * into SQLite forms.
 */
#include "db/sqlite/sqlite_dialect.h"

#include "db/sqlite/oracle_functions.h"

namespace hisdb_core::sqlite {

const DialectOptions& dialect_options() {
    // Built once on first use by static initialization and then shared by reference.
    static const DialectOptions options = [] {
        DialectOptions o;
        o.placeholder_prefix = '?';
        o.nextval_function = nextval_function;
        o.currval_function = currval_function;
        // This takes local time rather than UTC.
        o.sysdate_expression = "datetime('now','localtime')";
        o.drop_from_dual = true;
        return o;
    }();
    return options;
}

}  // namespace hisdb_core::sqlite
