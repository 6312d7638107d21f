// The host object's matching steps of a statement reconciliation: the
// hospital's procedure compares the run's statement lines with its own
// records of the day and answers with its state.
#include <exception>
#include <string>

#include "common/gbk.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/pay_main.h"

namespace paxtide {
namespace {

double run_matching(db::StoredProc& sp, std::string_view name, bool with_side,
                    std::string_view ADZLSH0, std::string_view ADZLX00, text::Counted& FERRMSG,
                    double AZFFS00, std::string_view ADZRQ00) {
    FERRMSG.clear();
    try {
        sp.clear();
        sp.in("PDZLSH0", ADZLSH0);
        sp.in("PDZLX00", ADZLX00);
        sp.in("PDZRQ00", ADZRQ00);
        sp.in("PZFFS00", AZFFS00);
        if (with_side) sp.in("PMZZYBZ", TJyxx.MZZYBZ);
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        FERRMSG = procedure_message(sp.text("PERRMSG"));
        return sp.number("PZXZT00");
    } catch (const std::exception& e) {
        // The operator needs the database's own words to get it fixed.
        FERRMSG = text::gbk_cut("DLL执行过程" + std::string(name) + "异常！" + e.what(), 200);
        return 0;
    }
}

}  // namespace

double TFrmPayMain::Exe_SP_SF_TESSEL_DZ(std::string_view ADZLSH0, std::string_view ADZLX00,
                                        text::Counted& FERRMSG, double AZFFS00,
                                        std::string_view ADZRQ00) {
    return run_matching(SP_SF_TESSEL_DZ, "SP_SF_TESSEL_DZ", true, ADZLSH0, ADZLX00, FERRMSG,
                        AZFFS00, ADZRQ00);
}

double TFrmPayMain::Exe_SP_SF_JKT_DZ(std::string_view ADZLSH0, std::string_view ADZLX00,
                                     text::Counted& FERRMSG, double AZFFS00,
                                     std::string_view ADZRQ00) {
    return run_matching(SP_SF_JKT_DZ, "SP_SF_JKT_DZ", false, ADZLSH0, ADZLX00, FERRMSG, AZFFS00,
                        ADZRQ00);
}

}  // namespace paxtide
