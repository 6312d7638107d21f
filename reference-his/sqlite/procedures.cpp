#include "sqlite/procedures.h"

#include <cmath>
#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"

namespace refhis::sqlite_ref {
namespace {

// SP_ZY_PAY_YNCYJSSJXR: at a discharge settlement whose refund goes back
// inside the hospital first, hold the refund amount |PJFJE00| on the
// admission (ZY_BRXXB0.TYJE00) and mark the order's log row as held, so the
// cashier cannot pay the same money out twice while the channel refund is
// pending. Inputs PDDLSH0, PJKLXBH, PBRID00, PZYGHID, PZYHGHH, PCZY000,
// PCZYXM0, PMZZYBZ, PJFBZ00, PZFFS00, PZFFSMC, PJFJE00, PCOMMIT; outputs
// PZXZT00 (1 held, 0 refused) and PERRMSG.
int SP_ZY_PAY_YNCYJSSJXR(hisdb* db, hisdb_params* params, void*) {
    try {
        const double admission = hisdb_params_double(params, "PZYGHID");
        const double patient = hisdb_params_double(params, "PBRID00");
        const double amount = std::fabs(hisdb_params_double(params, "PJFJE00"));

        db::Query q(db);
        q.set_sql(patient > 0
                      ? "select ZYID00 from ZY_BRXXB0 where ZYID00=:ZYID00 and BRID00=:BRID00"
                      : "select ZYID00 from ZY_BRXXB0 where ZYID00=:ZYID00");
        q.param("ZYID00", admission);
        if (patient > 0) q.param("BRID00", patient);
        q.open();
        if (q.eof()) {
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 0);
            const std::string message =
                "住院登记信息不存在(ZYID00=" + text::FloatTostr_bd(admission) +
                ",BRID00=" + text::FloatTostr_bd(patient) + ")";
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, message.c_str());
            return HISDB_OK;
        }

        q.set_sql("update ZY_BRXXB0 set TYJE00=nvl(TYJE00,0)+:TKDJJE where ZYID00=:ZYID00");
        q.param("TKDJJE", amount);
        q.param("ZYID00", admission);
        q.exec();

        q.set_sql("update BM_ZFRZ00 set TKJYLX='DJ',TKDJJE=:TKDJJE where DDLSH0=:DDLSH0");
        q.param("TKDJJE", amount);
        q.param("DDLSH0", hisdb_params_text(params, "PDDLSH0"));
        q.exec();

        if (text::Trim(hisdb_params_text(params, "PCOMMIT")) == "Y") db::exec(db, "COMMIT");
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

void check(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

void register_procedures(hisdb* db) {
    check(db, hisdb_register_procedure(db, "SP_ZY_PAY_YNCYJSSJXR", SP_ZY_PAY_YNCYJSSJXR, nullptr));
}

}  // namespace refhis::sqlite_ref
