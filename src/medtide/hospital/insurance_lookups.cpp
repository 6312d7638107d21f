/*
 * Reads the records and database-function values the insurance flows need. Each lookup works
 * through a caller's query that is closed and re-prepared first, so any statement it held before
 * is dropped. The record lookups fill the shared TBrxx, TYgxx and TJkxx, while the function
 * lookups return text. Most of them turn a database error into false, "", "0" or a message box;
 * get_yyid00_checked and Get_SQ_Nextval let it reach the caller. select_value is the common tail
 * of the single-value lookups: it opens the query, reads one column of the first row if there is
 * one, and closes it.
 */
#include "medtide/hospital/insurance_lookups.h"

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "medtide/context/insurance_context.h"
#include "ui/prompts.h"

namespace medtide {
namespace {

// Every text column goes through Trim, so padded columns come back without their surrounding
// blanks.
std::string text_of(const db::Query& q, std::string_view column) {
    return text::Trim(q.field(column).as_string());
}

// The patient columns both record lookups copy.
void copy_patient(const db::Query& q, PBRXX00& p) {
    // BRID00 and FBBH00 are the only numeric columns copied here, and FBBH00 is narrowed to 32
    // bits.
    p.BRID00 = q.field("BRID00").as_float();
    p.BRBLH0 = text_of(q, "BRBLH0");
    p.YBKH00 = text_of(q, "YBKH00");
    p.YBID00 = text_of(q, "YBID00");
    p.BRXM00 = text_of(q, "BRXM00");
    p.BRXB00 = text_of(q, "BRXB00");
    p.BRCSRQ = text_of(q, "BRCSRQ");
    p.BRZJLX = text_of(q, "BRZJLX");
    p.BRZJBH = text_of(q, "BRZJBH");
    p.BRDH00 = text_of(q, "BRDH00");
    p.BRLXXM = text_of(q, "BRLXXM");
    p.BRLXDZ = text_of(q, "BRLXDZ");
    p.BRLXDH = text_of(q, "BRLXDH");
    p.FBBH00 = static_cast<int32_t>(q.field("FBBH00").as_integer());
    p.YBLB00 = text_of(q, "YBLB00");
    p.YBBRLB = text_of(q, "YBBRLB");
}

// A select of one value from a database function, trimmed or as returned;
// "" when there is no row.
std::string select_value(db::Query& q, std::string_view column, bool trimmed) {
    // The query must already hold its statement and parameters. With no row the value stays empty,
    // and untrimmed mode hands back any padding the column had.
    q.open();
    std::string value;
    if (!q.eof()) value = q.field(column).as_string();
    q.close();
    return trimmed ? text::Trim(value) : value;
}

}  // namespace

bool Get_BM_BRXXB0(db::Query& AQuery, double ABRID00) {
    // A zero id means no patient, so it is reported as not found and the query is left untouched.
    if (ABRID00 == 0) return false;
    try {
        AQuery.close();
        AQuery.set_sql(
            "Select a.*,B.ICKH00,B.ICKNBH,B.KMH000,B.KLDH00,B.ICKSX0,C.XJYE00,C.ZZYE00,C.ZYE000 "
            " from bm_brxxb0 a,IC_YHXX00 B,SF_BRZHXX C where A.BRID00=B.BRID00 AND "
            "A.BRID00=C.BRID00 and a.brid00=:lvbrid00 and B.ZT0000=:LvZT0000");
        AQuery.param("lvbrid00", ABRID00);
        // Only a card whose ZT0000 is "1" joins, so a patient whose cards are all in another state
        // finds no row.
        AQuery.param("LvZT0000", "1");
        AQuery.open();
        if (AQuery.eof()) {
            AQuery.close();
            return false;
        }
        // Copied into a fresh record first, so a failure half-way leaves the
        // patient of the call as it was.
        PBRXX00 p = TBrxx;
        // Because p starts as a copy of TBrxx, the fields this query does not set, such as the
        // admission ones, keep what an earlier lookup left.
        copy_patient(AQuery, p);
        p.ICKH00 = text_of(AQuery, "ICKH00");
        p.ICKNBH = text_of(AQuery, "ICKNBH");
        p.KMH000 = text_of(AQuery, "KMH000");
        p.KLDH00 = text_of(AQuery, "KLDH00");
        p.ICKSX0 = text_of(AQuery, "ICKSX0");
        p.XJYE00 = AQuery.field("XJYE00").as_float();
        p.ZZYE00 = AQuery.field("ZZYE00").as_float();
        p.ZYE000 = AQuery.field("ZYE000").as_float();
        AQuery.close();
        TBrxx = std::move(p);
        return true;
    } catch (const db::Error&) {
        AQuery.close();
        return false;
    }
}

bool Get_ZY_BRXXB0(db::Query& AQuery, double AZYID00) {
    // Unlike the patient lookup, a zero admission id counts as success, and TBrxx keeps its
    // current contents.
    if (AZYID00 == 0) return true;
    try {
        AQuery.close();
        AQuery.set_sql(
            "select a.*,b.*  from bm_brxxb0 a,zy_brxxb0 b where a.brid00=b.brid00 and  "
            "b.zyid00=:lvzyid00");
        AQuery.param("lvzyid00", AZYID00);
        AQuery.open();
        if (AQuery.eof()) {
            AQuery.close();
            return false;
        }
        // Starting from TBrxx keeps the card and balance fields of an earlier patient lookup; only
        // the patient and admission columns are replaced.
        PBRXX00 p = TBrxx;
        copy_patient(AQuery, p);
        p.ZYID00 = AQuery.field("ZYID00").as_float();
        p.ZYH000 = text_of(AQuery, "ZYH000");
        p.YBZYH0 = text_of(AQuery, "YBZYH0");
        p.RYRQ00 = text_of(AQuery, "RYRQ00");
        p.RYSJ00 = text_of(AQuery, "RYSJ00");
        p.RYLB00 = text_of(AQuery, "RYLB00");
        p.RYBQ00 = AQuery.field("RYBQ00").as_float();
        p.DQBQ00 = AQuery.field("DQBQ00").as_float();
        p.RYCWH0 = text_of(AQuery, "RYCWH0");
        p.CYRQ00 = text_of(AQuery, "CYRQ00");
        p.CYSJ00 = text_of(AQuery, "CYSJ00");
        p.DBZBM0 = text_of(AQuery, "DBZBM0");
        AQuery.close();
        TBrxx = std::move(p);
        return true;
    } catch (const db::Error&) {
        AQuery.close();
        return false;
    }
}

void Get_BM_YGBM00(db::Query& AQuery, double AYGBH00) {
    try {
        AQuery.close();
        AQuery.set_sql(
            "Select a.YGBH00,a.ZWXM00,a.XB0000,a.XKH000,a.BMBH00,a.YSZJHM,a.SFZBH0,b.BMMC00 "
            " from bm_ygbm00 a left join bm_bmbm00 b on b.BMBH00=a.BMBH00 where "
            "a.YGBH00=:lvYGBH00");
        AQuery.param("lvYGBH00", AYGBH00);
        AQuery.open();
        if (AQuery.eof()) {
            AQuery.close();
            return;
        }
        // This is a fresh record and TYgxx is replaced as a whole, so fields this query does not
        // read take their defaults rather than the previous operator's values.
        PCZYXX0 o;
        o.YGBH00 = AQuery.field("YGBH00").as_float();
        o.ZWXM00 = text_of(AQuery, "ZWXM00");
        o.XB0000 = text_of(AQuery, "XB0000");
        o.XKH000 = text_of(AQuery, "XKH000");
        o.BMBH00 = AQuery.field("BMBH00").as_float();
        o.BMMC00 = text_of(AQuery, "BMMC00");
        o.YSZJHM = text_of(AQuery, "YSZJHM");
        const std::string SFZBH0 = text_of(AQuery, "SFZBH0");
        AQuery.close();
        TYgxx = o;
        // The insurers identify the operator by identity card; the HIS id
        // travels alongside.
        TJkxx.operator_hisId = text::FloatTostr_bd(o.YGBH00);
        // Example: an empty SFZBH0 with YSZJHM "D001" gives operator_id "D001", and a non-empty
        // SFZBH0 always wins. The id type "01" and the operator type "001" are fixed whichever
        // source is used.
        TJkxx.operator_id = SFZBH0.empty() ? o.YSZJHM : SFZBH0;
        TJkxx.operator_idType = "01";
        TJkxx.operator_name = o.ZWXM00;
        TJkxx.operator_type = "001";
    } catch (const db::Error& e) {
        // On an error, TYgxx and TJkxx keep whatever they held; the message is shown and the
        // caller gets no sign of the failure.
        AQuery.close();
        ui::message_box(e.what());
    }
}

void Get_BM_BMBM00(db::Query& AQuery, double ABMBH00) {
    try {
        AQuery.close();
        AQuery.set_sql("Select BMBH00,BMMC00 from bm_bmbm00 where BMBH00=:lvBMBH00");
        AQuery.param("lvBMBH00", ABMBH00);
        AQuery.open();
        // No row leaves TYgxx unchanged, and only the number and name are ever touched, not the
        // rest of the operator record.
        if (!AQuery.eof()) {
            const double number = AQuery.field("BMBH00").as_float();
            const std::string name = text_of(AQuery, "BMMC00");
            TYgxx.BMBH00 = number;
            TYgxx.BMMC00 = name;
        }
        AQuery.close();
    } catch (const db::Error& e) {
        AQuery.close();
        ui::message_box(e.what());
    }
}

std::string Get_YYID00(db::Query& AQuery) {
    try {
        AQuery.close();
        AQuery.set_sql("select SF_SF_GETYYID00() YYID00 from DUAL");
        AQuery.open();
        std::string value;
        // The first column is read by position, so the alias's spelling is not relied on. No row
        // gives "", an error gives "0", and the value is not trimmed.
        if (!AQuery.eof() && !AQuery.column_names().empty()) {
            value = AQuery.field(AQuery.column_names().front()).as_string();
        }
        AQuery.close();
        return value;
    } catch (const db::Error&) {
        AQuery.close();
        return "0";
    }
}

text::Counted get_yyid00_checked(db::Query& AQuery) {
    // There is no try here, so a db::Error from preparing or opening reaches the caller instead of
    // becoming a default id.
    AQuery.close();
    AQuery.set_sql("Select  SF_SF_GETYYID00() as YYID00 from dual ");
    return text::Counted(select_value(AQuery, "YYID00", true));
}

std::string Get_SQ_Nextval(db::Query& AQuery, std::string_view ASqlStr) {
    // A blank or whitespace-only statement returns "" before the query is touched. Otherwise the
    // value is read from the column named Nextval.
    if (text::Trim(ASqlStr).empty()) return {};
    AQuery.close();
    AQuery.set_sql(std::string(ASqlStr));
    return select_value(AQuery, "Nextval", true);
}

std::string Get_PAYZFQDBM(db::Query& AQuery, std::string_view AMZZYBZ, double AZFFS00,
                          std::string_view AZFMXBH, std::string_view ALOGCS0,
                          std::string_view ABYCS00) {
    try {
        AQuery.close();
        AQuery.set_sql(
            "select SF_SF_PAYZFQDBM(:lvMZZYBZ,:lvZFFS00,:lvZFMXBH,:lvLOGCS0,:lvBYCS00) AS FHXX00 "
            "from dual ");
        AQuery.param("lvMZZYBZ", AMZZYBZ);
        AQuery.param("lvZFFS00", AZFFS00);
        AQuery.param("lvZFMXBH", AZFMXBH);
        AQuery.param("lvLOGCS0", ALOGCS0);
        AQuery.param("lvBYCS00", ABYCS00);
        // The value is trimmed. An error from any parameter or from the select gives "", which the
        // caller cannot tell apart from an empty function result.
        return select_value(AQuery, "FHXX00", true);
    } catch (const db::Error&) {
        AQuery.close();
        return {};
    }
}

std::string Get_ZY_YBJKMC(db::Query& AQuery, double AJKLXBH, double AFHLX00) {
    try {
        AQuery.close();
        AQuery.set_sql("select SF_ZY_YBJKMC(:lvJKLXBH,:lvFHLX00)FHXX00 from dual");
        AQuery.param("lvJKLXBH", AJKLXBH);
        AQuery.param("lvFHLX00", AFHLX00);
        // Not trimmed, unlike the other function lookups, so any padding the function returns
        // reaches the caller.
        return select_value(AQuery, "FHXX00", false);
    } catch (const db::Error&) {
        AQuery.close();
        return {};
    }
}

std::string Get_Public_Request(db::Query& AQuery, std::string_view AJKCJBH,
                               std::string_view AYWCJBH, std::string_view AJKLXBH,
                               std::string_view AMZZYBZ, double ACZY000, double ACZYKS0,
                               double ABRID00, double ABWFHLX, std::string_view ADDLSH0,
                               std::string_view AINTXML) {
    try {
        AQuery.close();
        // All ten arguments, the XML text included, are bound as parameters, so none of them is
        // spliced into the statement.
        AQuery.set_sql(
            "select SF_SF_PUBLIC_REQEUST_VARSTR(:PJKCJBH, :PYWCJBH, :PJKLXBH, :PMZZYBZ,:PCZY000, "
            ":PCZYKS0, :PBRID00, :PBWFHLX,:PDDLSH0, :PINTXML) as FHXX00  from dual");
        AQuery.param("PJKCJBH", AJKCJBH);
        AQuery.param("PYWCJBH", AYWCJBH);
        AQuery.param("PJKLXBH", AJKLXBH);
        AQuery.param("PMZZYBZ", AMZZYBZ);
        AQuery.param("PCZY000", ACZY000);
        AQuery.param("PCZYKS0", ACZYKS0);
        AQuery.param("PBRID00", ABRID00);
        AQuery.param("PBWFHLX", ABWFHLX);
        AQuery.param("PDDLSH0", ADDLSH0);
        AQuery.param("PINTXML", AINTXML);
        return select_value(AQuery, "FHXX00", true);
    } catch (const db::Error&) {
        AQuery.close();
        return {};
    }
}

}  // namespace medtide
