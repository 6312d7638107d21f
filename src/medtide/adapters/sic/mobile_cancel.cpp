/*
 * Builds the platform's cancel request for one mobile settlement from a single joined row of the
 * settlement, patient and staff tables. It returns nothing when no row matches. The row's columns
 * are trimmed and escaped into a flat JSON param object.
 */
#include "medtide/adapters/sic/mobile_cancel.h"

#include <string_view>
#include <utility>

#include "common/text_helpers.h"

namespace medtide::adapters::sic {

std::optional<std::string> Get_MobileCancelJson(db::Query& AQuery, double ABRID00, double AJZDH00) {
    // The query object belongs to the caller and may still hold an earlier result, so it is closed
    // before the SQL is replaced.
    AQuery.close();
    AQuery.set_sql(
        "select  a.JZDH00,a.BRID00,a.YBSM04 as XTGZH0,a.YBSM05 as djlsh0,a.YBSM06,a.YBSM11 as "
        "monitorID,a.JZY000,   B.YBKH00,B.YBID00,B.BRXM00,B.BRZJBH,C.ZWXM00 from SF_JZB000 "
        "A,BM_BRXXB0 B,BM_YGBM00 C  where  A.BRID00=B.BRID00 and  A.JZY000=C.YGBH00 and  "
        "A.BRID00=:LvBRID00 and  A.JZDH00=:lvJZDH00 ");
    AQuery.param("LvBRID00", ABRID00);
    AQuery.param("lvJZDH00", AJZDH00);
    AQuery.open();
    if (AQuery.eof()) {
        AQuery.close();
        return std::nullopt;
    }
    // Every column is read as trimmed text, so numeric ids go into the request as their string
    // form.
    auto column = [&AQuery](const char* name) {
        return text::Trim(AQuery.field(name).as_string());
    };
    const std::string monitor = column("monitorID");
    // The platform knows the payment by the monitor id alone, as the charge
    // and as the settlement.
    const std::pair<std::string_view, std::string> members[] = {
        {"outChargeNo", monitor},
        {"outCancelNo", column("djlsh0")},
        {"outSettleNo", monitor},
        {"cardNo", column("YBKH00")},
        {"userName", column("BRXM00")},
        {"accountType", "01"},
        {"operatorId", column("JZY000")},
        {"operatorName", column("ZWXM00")},
        {"idType", "01"},
        {"idNo", column("BRZJBH")},
        {"notes", ""},
    };
    // Closed only after every column has been read; the column lambda must not be used past this
    // point.
    AQuery.close();
    std::string param;
    for (const auto& [name, value] : members) {
        if (!param.empty()) param += ",";
        // Names are fixed literals and are not escaped; every value is escaped and quoted, the
        // fixed "01" codes included, so all members are JSON strings.
        param += "\"" + std::string(name) + "\":\"" + text::json_escape(value) + "\"";
    }
    return R"({"func":"fsi.mmpay.hoptrade.cancel","param": {)" + param + "}}";
}

}  // namespace medtide::adapters::sic
