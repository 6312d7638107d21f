#include "db/postgres/pg_dialect.h"

namespace hisdb_core::postgres {

const DialectOptions& dialect_options() {
    static const DialectOptions options = [] {
        DialectOptions o;
        o.placeholder_prefix = '$';
        o.nextval_function = "nextval";
        o.currval_function = "currval";
        // The hospital's sysdate is the local date and time to the second.
        o.sysdate_expression = "LOCALTIMESTAMP(0)";
        o.drop_from_dual = true;
        o.dollar_quotes = true;
        return o;
    }();
    return options;
}

}  // namespace hisdb_core::postgres
