#include "sqlite/database_functions.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"

namespace refhis::sqlite_ref {
namespace {

void set_null(hisdb_params* args) {
    hisdb_params_declare(args, "result", HISDB_OUT, HISDB_TEXT);
}

void set_text(hisdb_params* args, const std::string& value) {
    hisdb_params_set_text(args, "result", HISDB_OUT, value.c_str());
}

// The text of the first column of the first row, or NULL as the result.
void first_value_or_null(db::Query& q, std::string_view column, hisdb_params* args) {
    q.open();
    if (q.eof() || q.field(column).is_null()) {
        set_null(args);
    } else {
        set_text(args, q.field(column).as_string());
    }
}

std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Runs a function body; a failure becomes the function's error, which fails
// the calling statement with its text.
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

// SF_SF_TYZD00(dictionary, key): the value of one dictionary key; the row with
// the highest display order wins, as in the settings loader. NULL when absent.
int SF_SF_TYZD00(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        db::Query q(db);
        q.set_sql(
            "select MC0000 from BM_TYZD00 where ZDMC00=:ZDMC00 and BH0000=:BH0000 "
            "order by XSXH00 desc limit 1");
        q.param("ZDMC00", hisdb_params_text(args, "1"));
        q.param("BH0000", hisdb_params_text(args, "2"));
        first_value_or_null(q, "MC0000", args);
    });
}

// SF_SF_PAY_JKLXMC(interface type, kind): kind 0 the display name, kind 1 the
// platform's transaction type code; NULL for an unknown type or kind.
int SF_SF_PAY_JKLXMC(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        const double kind = hisdb_params_double(args, "2");
        const char* column = kind == 0 ? "JKLXMC" : kind == 1 ? "TRANSTYPE" : nullptr;
        if (column == nullptr) return set_null(args);
        db::Query q(db);
        q.set_sql(std::string("select ") + column + " from BM_ZFJKLX where JKLXBH=:JKLXBH");
        q.param("JKLXBH", hisdb_params_double(args, "1"));
        first_value_or_null(q, column, args);
    });
}

// SF_SF_PAYLX0 / SF_ZY_PAYLX0(JKLXBH, MKLXMC, MZZYBZ, JFBZ00, ZFFS00, ZFFSMC,
// CSLX00, NAME00, VALUE0, JKFHLX): with kind JKFHLX "3", the channel code that
// serves the interface type for this side, payment method and direction. A
// row for the method itself beats the type's default (method 0), a row for
// the direction beats one for both. A caller's channel letter (VALUE0) is the
// dispatcher's business, so it does not change the answer. NULL when no row
// applies or for any other kind.
int SF_PAYLX0(hisdb* db, hisdb_params* args, void* side) {
    return guarded(args, [&] {
        if (text::Trim(hisdb_params_text(args, "10")) != "3") return set_null(args);
        db::Query q(db);
        q.set_sql(
            "select ZFQDBM from BM_ZFQDPZ where MZZYBZ=:MZZYBZ and JKLXBH=:JKLXBH "
            "and (ZFFS00=:ZFFS00 or nvl(ZFFS00,0)=0) and (JFBZ00=:JFBZ00 or JFBZ00 is null) "
            "order by case when nvl(ZFFS00,0)=0 then 1 else 0 end, "
            "case when JFBZ00 is null then 1 else 0 end limit 1");
        q.param("MZZYBZ", static_cast<const char*>(side));
        q.param("JKLXBH", hisdb_params_double(args, "1"));
        q.param("ZFFS00", text::strToFloat_bd(hisdb_params_text(args, "5")));
        q.param("JFBZ00", text::Trim(hisdb_params_text(args, "4")));
        first_value_or_null(q, "ZFQDBM", args);
    });
}

// Reply codes that mean "paid" on a channel this database does not know.
constexpr std::array<std::string_view, 4> kCommonSuccessCodes = {"000000", "SUCCESS", "0000", "00"};

// SF_SF_PAYZT0(JGBM00, JKXYBM, JKXYXX, VALUE0) and SF_ZY_PAYZT0(..., BYRC00):
// "1" when the reply code JKXYBM is the paid code of the channel JGBM00 (or,
// for an unknown channel code, of the channel the letter VALUE0 names), "0"
// otherwise. Codes compare without regard to letter case.
int SF_PAYZT0(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        const std::string reply = upper(text::Trim(hisdb_params_text(args, "2")));
        db::Query q(db);
        std::string paid_code;
        bool known = false;
        auto look_up = [&](const char* sql, const std::string& key) {
            if (known || key.empty()) return;
            q.set_sql(sql);
            q.param("KEY", key);
            q.open();
            if (!q.eof()) {
                known = true;
                paid_code = upper(text::Trim(q.field("CGXYBM").as_string()));
            }
        };
        look_up("select CGXYBM from BM_ZFQD00 where upper(ZFQDBM)=upper(:KEY)",
                text::Trim(hisdb_params_text(args, "1")));
        look_up("select CGXYBM from BM_ZFQD00 where XTCSZM<>'' and upper(XTCSZM)=upper(:KEY)",
                text::Trim(hisdb_params_text(args, "4")));
        bool is_paid = false;
        if (known) {
            is_paid = !reply.empty() && reply == paid_code;
        } else {
            is_paid = std::find(kCommonSuccessCodes.begin(), kCommonSuccessCodes.end(), reply) !=
                      kCommonSuccessCodes.end();
        }
        set_text(args, is_paid ? "1" : "0");
    });
}

// SF_SF_GETYYID00(): the hospital id.
int SF_SF_GETYYID00(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        db::Query q(db);
        q.set_sql("select YYID00 from BM_YYXX00 order by YYID00 limit 1");
        first_value_or_null(q, "YYID00", args);
    });
}

// SF_SF_ICKH00_CARDNO(card): the number the prepaid platform knows a patient
// card by: the face number printed on it when the card has one, otherwise
// the card number as given (trimmed). NULL for an empty card number.
int SF_SF_ICKH00_CARDNO(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        const std::string card = text::Trim(hisdb_params_text(args, "1"));
        if (card.empty()) return set_null(args);
        db::Query q(db);
        q.set_sql(
            "select KMH000 from IC_YHXX00 where trim(ICKH00)=:ICKH00 and nvl(trim(KMH000),'')<>'' "
            "order by ZT0000 desc limit 1");
        q.param("ICKH00", card);
        q.open();
        set_text(args, q.eof() ? card : text::Trim(q.field("KMH000").as_string()));
    });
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
        const std::string insured = text::Trim(q.field("YBKH00").as_string());
        nlohmann::ordered_json param;
        param["hisCustId"] = text::FloatTostr_bd(patient);
        param["admissionId"] = text::FloatTostr_bd(admission);
        param["inpatientNo"] = text::Trim(q.field("ZYH000").as_string());
        param["userName"] = text::Trim(q.field("BRXM00").as_string());
        param["idNo"] = text::Trim(q.field("BRZJBH").as_string());
        param["cardNo"] = !insured.empty() && insured != "0" ? insured : text::Trim(q.field("KMH000").as_string());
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
        set_text(args, text::Trim(q.field("ICKH00").as_string()));
    });
}

// Sides of the channel-routing functions, passed as their user data.
char kOutpatient[] = "0";
char kInpatient[] = "1";

void check(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

void register_database_functions(hisdb* db) {
    check(db, hisdb_register_function(db, "SF_SF_TYZD00", 2, SF_SF_TYZD00, nullptr));
    check(db, hisdb_register_function(db, "SF_SF_PAY_JKLXMC", 2, SF_SF_PAY_JKLXMC, nullptr));
    check(db, hisdb_register_function(db, "SF_SF_PAYLX0", 10, SF_PAYLX0, kOutpatient));
    check(db, hisdb_register_function(db, "SF_ZY_PAYLX0", 10, SF_PAYLX0, kInpatient));
    check(db, hisdb_register_function(db, "SF_SF_PAYZT0", 4, SF_PAYZT0, nullptr));
    check(db, hisdb_register_function(db, "SF_ZY_PAYZT0", 5, SF_PAYZT0, nullptr));
    check(db, hisdb_register_function(db, "SF_SF_GETYYID00", 0, SF_SF_GETYYID00, nullptr));
    check(db, hisdb_register_function(db, "SF_SF_ICKH00_CARDNO", 1, SF_SF_ICKH00_CARDNO, nullptr));
    // The mobile-insurance messages' functions.
    check(db, hisdb_register_function(db, "SF_ZY_GETYDJS_MSGSTR", 7, SF_ZY_GETYDJS_MSGSTR, nullptr));
    check(db, hisdb_register_function(db, "SF_SST_GETICKH00_YKT", 1, SF_SST_GETICKH00_YKT, nullptr));
}

}  // namespace refhis::sqlite_ref
