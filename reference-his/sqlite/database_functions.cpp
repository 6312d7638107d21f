#include "sqlite/database_functions.h"

#include <string>

#include "db/query.h"

namespace refhis::sqlite_ref {
namespace {

// SF_SF_TYZD00(dictionary, key): the value of one dictionary key; the row with
// the highest display order wins, as in the settings loader. NULL when absent.
int SF_SF_TYZD00(hisdb* db, hisdb_params* args, void*) {
    try {
        db::Query q(db);
        q.set_sql(
            "select MC0000 from BM_TYZD00 where ZDMC00=:ZDMC00 and BH0000=:BH0000 "
            "order by XSXH00 desc limit 1");
        q.param("ZDMC00", hisdb_params_text(args, "1"));
        q.param("BH0000", hisdb_params_text(args, "2"));
        q.open();
        if (q.eof() || q.field("MC0000").is_null()) {
            hisdb_params_declare(args, "result", HISDB_OUT, HISDB_TEXT);
        } else {
            hisdb_params_set_text(args, "result", HISDB_OUT,
                                  q.field("MC0000").as_string().c_str());
        }
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(args, e.what());
        return HISDB_ERROR;
    }
}

void check(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

void register_database_functions(hisdb* db) {
    check(db, hisdb_register_function(db, "SF_SF_TYZD00", 2, SF_SF_TYZD00, nullptr));
}

}  // namespace refhis::sqlite_ref
