#include "medtide/hospital/self_pay_booking.h"

#include <string>

#include "medtide/context/insurance_context.h"

namespace medtide {

int32_t Exe_DDJS_Common_Dll(db::Query& AQuery, double ABRID00, std::string_view AXTGZH0,
                            std::string_view /*AAKC190*/, std::string_view /*AMZZYBZ*/) {
    RNewYB.status = 9999;
    RNewYB.result.clear();
    RNewYB.error.clear();
    RNewYB.detail.clear();
    // The insurance settlements go through the insurer adapters, not here.
    if (RNewYB.settlement_type == "1") return RNewYB.status;

    auto refuse = [](const std::string& why) {
        RNewYB.status = 1;
        RNewYB.result = "false";
        RNewYB.error = why;
        RNewYB.detail = why;
        return RNewYB.status;
    };
    auto not_one = [&](int64_t found) {
        return refuse("自费结算更新待结算记录失败:系统跟踪号[" + std::string(AXTGZH0) + "]找到" +
                      std::to_string(found) + "条待结算记录");
    };
    try {
        // A trace number that names no settlement of the patient, or several,
        // books nothing: the flow confirms exactly one settlement per number.
        AQuery.close();
        AQuery.set_sql(
            "select count(1) as SL0000 from SST_JSDP_JBXX where BRID00=:lvBRID00 and "
            "XTGZH0=:lvXTGZH0");
        AQuery.param("lvBRID00", ABRID00);
        AQuery.param("lvXTGZH0", AXTGZH0);
        AQuery.open();
        const int64_t found = AQuery.eof() ? 0 : AQuery.field("SL0000").as_integer();
        AQuery.close();
        if (found != 1) return not_one(found);

        // The trace number's column is XTGZH0, as in every other statement on
        // this table.
        AQuery.set_sql(
            "update SST_JSDP_JBXX set MZLSH0='0',DJLSH0='0',YBBZ00='0',ZHZFE0=0,JJZFE0=0,"
            "GRZFE0=HJJE00, BCBXF0=HJJE00,BCFYZE=HJJE00 where BRID00=:lvBRID00 and "
            "XTGZH0=:lvXTGZH0");
        AQuery.param("lvBRID00", ABRID00);
        AQuery.param("lvXTGZH0", AXTGZH0);
        AQuery.exec();
        if (AQuery.rows_affected() != 1) return not_one(AQuery.rows_affected());
    } catch (const db::Error& e) {
        AQuery.close();
        return refuse(e.what());
    }
    RNewYB.status = 0;
    RNewYB.result = "true";
    return RNewYB.status;
}

}  // namespace medtide
