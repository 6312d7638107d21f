/*
 * Defines the global host pointer and the host object's constructor, which checks the host's
 * connection first and then binds every query and stored procedure to it. DBHis is declared before
 * the components and initialized through checked(), so a dead handle throws db::Error before any
 * component is built.
 */
#include "paxtide/hospital/pay_main.h"

namespace paxtide {

TFrmPayMain* FrmPayMain = nullptr;

namespace {
// Returns the handle unchanged when hisdb_is_valid accepts it, so the check fits in the
// member-initializer list; otherwise it throws and the constructor never completes.
hisdb* checked(hisdb* handle) {
    if (!hisdb_is_valid(handle)) throw db::Error("数据库句柄无效：主程序未传入可用的数据库连接");
    return handle;
}
}  // namespace

// Several components bind the same procedure name, for example SP_SF_PAY_YNZFRZ,
// DLL_SP_SF_PAY_YNZFRZ and Three_SP_SF_PAY_YNZFRZ, and MZ_PAY_Refund_Mode binds SP_SF_PAY_YNZFQR,
// so each component keeps its own bound parameters.
TFrmPayMain::TFrmPayMain(hisdb* PHISDb)
    : DBHis(checked(PHISDb)),
      Qrycomm(DBHis),
      QryTemp(DBHis),
      QryUpdate(DBHis),
      qryGeneral(DBHis),
      QryTemp01(DBHis),
      QryTemp02(DBHis),
      QryTemp03(DBHis),
      QryCOMMIT(DBHis),
      QryTemp04(DBHis),
      SP_SF_PAY_ZFRZ00(DBHis, "SP_SF_PAY_ZFRZ00"),
      SP_SF_PAY_YNZFRZ(DBHis, "SP_SF_PAY_YNZFRZ"),
      SP_SF_PAY_YNZFQR(DBHis, "SP_SF_PAY_YNZFQR"),
      SP_TESSEL_YJJPTJK(DBHis, "SP_TESSEL_YJJPTJK"),
      SP_SF_TESSEL_DZ(DBHis, "SP_SF_TESSEL_DZ"),
      SP_PAY_YJJ_ZHCZ(DBHis, "SP_PAY_YJJ_ZHCZ"),
      SP_PAY_YJJ_ZHTK(DBHis, "SP_PAY_YJJ_ZHTK"),
      SP_TESSEL_YJJYCCZ(DBHis, "SP_TESSEL_YJJYCCZ"),
      DLL_SP_SF_PAY_YNZFRZ(DBHis, "SP_SF_PAY_YNZFRZ"),
      SP_JKT_YJJPTJK(DBHis, "SP_JKT_YJJPTJK"),
      SP_JKT_YJJYCCZ(DBHis, "SP_JKT_YJJYCCZ"),
      SP_SF_JKT_DZ(DBHis, "SP_SF_JKT_DZ"),
      DLL_SP_ZY_PAY_YNZFRZ(DBHis, "SP_ZY_PAY_YNZFRZ"),
      DLL_SP_SF_PAY_YNZFQR(DBHis, "SP_SF_PAY_YNZFQR"),
      DLL_SP_ZY_PAY_YNZFQR(DBHis, "SP_ZY_PAY_YNZFQR"),
      Three_SP_SF_PAY_YNZFRZ(DBHis, "SP_SF_PAY_YNZFRZ"),
      Three_SP_SF_PAY_YNZFQR(DBHis, "SP_SF_PAY_YNZFQR"),
      Three_SP_ZY_PAY_YNZFRZ(DBHis, "SP_ZY_PAY_YNZFRZ"),
      Three_SP_ZY_PAY_YNZFQR(DBHis, "SP_ZY_PAY_YNZFQR"),
      Three_SP_SF_PAY_ZFRZ00(DBHis, "SP_SF_PAY_ZFRZ00"),
      SP_SF_PAY_POSLSZ(DBHis, "SP_SF_PAY_POSLSZ"),
      SP_SF_PAY_OTHER(DBHis, "SP_SF_PAY_OTHER"),
      Three_SP_ZY_PAY_YNCYJSSJXR(DBHis, "SP_ZY_PAY_YNCYJSSJXR"),
      SP_ZY_WDFCTK_JKRZ00(DBHis, "SP_ZY_WDFCTK_JKRZ00"),
      SP_ZY_WDFCTK_JKQR00(DBHis, "SP_ZY_WDFCTK_JKQR00"),
      SP_ZY_SCQROVMWDH(DBHis, "SP_ZY_SCQROVMWDH"),
      MZ_PAY_Refund_Mode(DBHis, "SP_SF_PAY_YNZFQR"),
      SP_SF_PAY_YNVMTK(DBHis, "SP_SF_PAY_YNVMTK"),
      SP_SF_PAY_YNZFHG(DBHis, "SP_SF_PAY_YNZFHG"),
      SP_ZY_PAY_YNZFHG(DBHis, "SP_ZY_PAY_YNZFHG") {}

}  // namespace paxtide
