// The reference HIS's database functions of the mobile-insurance messages:
// the settlement message the hospital composes for an admission, and the
// hospital card behind an insurance e-card.
#include <nlohmann/json.hpp>
#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"
#include "sqlite/database_functions.h"

namespace refhis::sqlite_ref {
namespace {

void set_text(hisdb_params* args, const std::string& value) {
    hisdb_params_set_text(args, "result", HISDB_OUT, value.c_str());
}

void set_null(hisdb_params* args) {
    hisdb_params_declare(args, "result", HISDB_OUT, HISDB_TEXT);
}

template <class Body>
int guarded(hisdb_params* args, Body&& body) {
    try {
        body();
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(args, e.what());
        return HISDB_ERROR;
    }
}

std::string column(db::Query& q, const char* name) {
    return text::Trim(q.field(name).as_string());
}

// SF_ZY_GETYDJS_MSGSTR(JKBM00, CJBM00, BRID00, ZYID00, ZYH000, MSGSTR,
// BYCS00): the settlement message of admission ZYID00 of patient BRID00, a
// compact JSON text: transType, then param with the patient, the admission,
// the insurance card (or the card's face number), the admission's charges
// and the caller's text MSGSTR. NULL for an admission that does not exist.
int SF_ZY_GETYDJS_MSGSTR(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        const double patient = hisdb_params_double(args, "3");
        const double admission = hisdb_params_double(args, "4");
        db::Query q(db);
        q.set_sql(
            "select z.ZYH000, b.BRXM00, b.BRZJBH, trim(b.YBKH00) as YBKH00, c.KMH000 from "
            "ZY_BRXXB0 z join BM_BRXXB0 b on b.BRID00=z.BRID00 left join IC_YHXX00 c on "
            "c.BRID00=z.BRID00 and c.ZT0000='1' where z.ZYID00=:ZYID00 and z.BRID00=:BRID00");
        q.param("ZYID00", admission);
        q.param("BRID00", patient);
        q.open();
        if (q.eof()) return set_null(args);
        const std::string insured = column(q, "YBKH00");
        nlohmann::ordered_json param;
        param["hisCustId"] = text::FloatTostr_bd(patient);
        param["admissionId"] = text::FloatTostr_bd(admission);
        param["inpatientNo"] = column(q, "ZYH000");
        param["userName"] = column(q, "BRXM00");
        param["idNo"] = column(q, "BRZJBH");
        param["cardNo"] = !insured.empty() && insured != "0" ? insured : column(q, "KMH000");
        q.close();
        q.set_sql(
            "select nvl(sum(ZJE000),0) as FEE from YJ_YW0000 where ZYGHID=:ZYID00 and "
            "BRID00=:BRID00 and MZZYBZ='1'");
        q.param("ZYID00", admission);
        q.param("BRID00", patient);
        q.open();
        param["fee"] = text::FloatTostr_bd(q.field("FEE").as_float());
        q.close();
        param["msg"] = text::Trim(hisdb_params_text(args, "6"));
        nlohmann::ordered_json message;
        message["transType"] = "hop.mmpay.msg.push";
        message["param"] = param;
        set_text(args, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    });
}

// SF_SST_GETICKH00_YKT(card): the hospital card number (ICKH00) of an
// insurance e-card: the active card whose face or internal number it is,
// else the active card of the patient whose identity or insurance card
// number it is. NULL when there is none.
int SF_SST_GETICKH00_YKT(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        const std::string card = text::Trim(hisdb_params_text(args, "1"));
        if (card.empty()) return set_null(args);
        db::Query q(db);
        q.set_sql(
            "select c.ICKH00 from IC_YHXX00 c where c.ZT0000='1' and (trim(c.KMH000)=:CARD or "
            "trim(c.ICKNBH)=:CARD or c.BRID00 in (select BRID00 from BM_BRXXB0 where "
            "trim(BRZJBH)=:CARD or trim(YBKH00)=:CARD)) order by case when trim(c.KMH000)=:CARD "
            "or trim(c.ICKNBH)=:CARD then 0 else 1 end, c.BRID00 limit 1");
        q.param("CARD", card);
        q.open();
        if (q.eof()) return set_null(args);
        set_text(args, column(q, "ICKH00"));
    });
}

void check(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

void register_mobile_insurance_functions(hisdb* db) {
    check(db,
          hisdb_register_function(db, "SF_ZY_GETYDJS_MSGSTR", 7, SF_ZY_GETYDJS_MSGSTR, nullptr));
    check(db,
          hisdb_register_function(db, "SF_SST_GETICKH00_YKT", 1, SF_SST_GETICKH00_YKT, nullptr));
}

}  // namespace refhis::sqlite_ref
