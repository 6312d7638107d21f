// The per-call host object: owns the database components of one export call,
// all bound to the connection the host handed over. It exists from the start
// of the call to its end and is never shown.
#pragma once

#include "db/query.h"
#include "hisdb.h"

namespace paxtide {

class TFrmPayMain {
public:
    static constexpr const char* Caption = "Qro医院统一支付接口";

    // Adopts the host's connection; throws db::Error when the handle is not a
    // live connection.
    explicit TFrmPayMain(hisdb* PHISDb);

    hisdb* DBHis;

    // Parameters and lookups; scratch; updates; the COMMIT/Rollback
    // statements; the three queries handed to channels; the commit statements
    // of the prepaid-account steps; the three-pay flow.
    db::Query Qrycomm, QryTemp, QryUpdate, qryGeneral, QryTemp01, QryTemp02, QryTemp03,
        QryCOMMIT, QryTemp04;

    // Stored procedures, each named after the procedure it calls unless the
    // constructor says otherwise.
    db::StoredProc SP_SF_PAY_ZFRZ00, SP_SF_PAY_YNZFRZ, SP_SF_PAY_YNZFQR, SP_TESSEL_YJJPTJK,
        SP_SF_TESSEL_DZ, SP_PAY_YJJ_ZHCZ, SP_PAY_YJJ_ZHTK, SP_TESSEL_YJJYCCZ, DLL_SP_SF_PAY_YNZFRZ,
        SP_JKT_YJJPTJK, SP_JKT_YJJYCCZ, SP_SF_JKT_DZ, DLL_SP_ZY_PAY_YNZFRZ, DLL_SP_SF_PAY_YNZFQR,
        DLL_SP_ZY_PAY_YNZFQR, Three_SP_SF_PAY_YNZFRZ, Three_SP_SF_PAY_YNZFQR,
        Three_SP_ZY_PAY_YNZFRZ, Three_SP_ZY_PAY_YNZFQR, Three_SP_SF_PAY_ZFRZ00, SP_SF_PAY_POSLSZ,
        SP_SF_PAY_OTHER, Three_SP_ZY_PAY_YNCYJSSJXR, SP_ZY_WDFCTK_JKRZ00, SP_ZY_WDFCTK_JKQR00,
        SP_ZY_SCQROVMWDH, MZ_PAY_Refund_Mode, SP_SF_PAY_YNVMTK, SP_SF_PAY_YNZFHG,
        SP_ZY_PAY_YNZFHG;
};

// The host object of the running call; null between calls.
extern TFrmPayMain* FrmPayMain;

}  // namespace paxtide
