#include "insurance.h"

#include <string>
#include <string_view>

#include "db/query.h"
#include "insurance_functions.h"
#include "postgres/postgres_his.h"
#include "reference_his.h"

namespace refhis {

namespace insurance_sql {
extern const char* const kSchema;
extern const char* const kSeed;
extern const char* const kPgSchema;
extern const char* const kPgFunctions;
extern const char* const kPgSeed;
}  // namespace insurance_sql

namespace {

// Columns the insurance lookups read from tables the payment side creates.
struct ExtraColumn {
    const char* table;
    const char* column;
    const char* type;
};
constexpr ExtraColumn kExtraColumns[] = {
    {"SF_BRZHXX", "XJYE00", "NUMERIC DEFAULT 0"},  // cash balance
    {"SF_BRZHXX", "ZZYE00", "NUMERIC DEFAULT 0"},  // transfer balance
    {"SF_BRZHXX", "ZYE000", "NUMERIC DEFAULT 0"},  // total balance
    {"BM_YGBM00", "SFZBH0", "VARCHAR(40)"},        // identity card number
    {"ZY_BRXXB0", "DBZBM0", "VARCHAR(20)"},        // disease code
    // The message viewer orders an order's items by interface title.
    {"ZY_YBFSZX", "JKBTBM", "VARCHAR(60)"},
    // The resend of self-pay outpatient settlements: the visit, the fee
    // category, the reversal and whether the settlement was sent.
    {"SF_JZB000", "GHID00", "NUMERIC"},
    {"SF_JZB000", "FBBH00", "INTEGER DEFAULT 0"},
    {"SF_JZB000", "CXJZDH", "NUMERIC DEFAULT 0"},
    {"SF_JZB000", "SFBCFS", "INTEGER DEFAULT 0"},
};

bool has_column(hisdb* db, const std::string& table, std::string_view column) {
    db::Query q(db);
    q.set_sql("select * from " + table + " where 1=0");
    q.open();
    return q.has_field(column);
}

// SQLite cannot add a column "if not exists": look first, so that installing
// twice changes nothing.
void add_missing_columns(hisdb* db) {
    for (const ExtraColumn& c : kExtraColumns) {
        if (has_column(db, c.table, c.column)) continue;
        db::exec(db,
                 std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.type);
    }
}

bool seeded(hisdb* db) {
    db::Query q(db);
    q.set_sql("select count(*) as N from BM_TYZD00 where ZDMC00=:d");
    q.param("d", "多点结算接口参数");
    q.open();
    return q.field("N").as_float() > 0;
}

}  // namespace

void register_insurance_routines(hisdb* db) {
    // On PostgreSQL they live in the database itself.
    if (postgres_ref::is_postgres(db)) return;
    insurance_ref::register_insurance_functions(db);
}

void install_insurance(hisdb* db) {
    if (postgres_ref::is_postgres(db)) {
        postgres_ref::run_script(db, insurance_sql::kPgSchema);
        add_missing_columns(db);
        postgres_ref::run_script(db, insurance_sql::kPgFunctions);
        if (!seeded(db)) postgres_ref::run_script(db, insurance_sql::kPgSeed);
        db::exec(db, "COMMIT");
        return;
    }
    run_script(db, insurance_sql::kSchema);
    add_missing_columns(db);
    if (!seeded(db)) run_script(db, insurance_sql::kSeed);
    db::exec(db, "COMMIT");
    register_insurance_routines(db);
}

}  // namespace refhis
