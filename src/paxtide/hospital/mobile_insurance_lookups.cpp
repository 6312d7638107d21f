/*
 * Reads visit data for mobile-insurance messages on the caller's query, binding patient and visit
 * or admission ids, and closes the query once its value is read. column trims each text read.
 * sum_of runs one sum statement and maps no row or a NULL sum to 0. Get_visit_prescription_serial
 * and Exe_Change_cardNo catch db::Error, close the query and return empty; the other functions
 * pass errors on.
 */
#include "paxtide/hospital/mobile_insurance_lookups.h"

#include "common/text_helpers.h"

namespace paxtide {
namespace {

std::string column(db::Query& q, const char* name) {
    return text::Trim(q.field(name).as_string());
}

// visit_param differs between the two sums (LvGHID00 and LvZYGHID) because each statement filters
// on a different visit column. Closing at the end lets the second call reuse the same query.
double sum_of(db::Query& q, const std::string& sql, double ABRID00, const char* visit_param,
              double AGHID00) {
    q.set_sql(sql);
    q.param("lvBRID00", ABRID00);
    q.param(visit_param, AGHID00);
    q.open();
    // SUM over no matching rows still yields one row holding NULL, so the is_null check is what
    // turns "no charges" into 0. For example, prescriptions of 120.5 and no charges add up to
    // 120.5.
    const double value =
        q.eof() || q.field("HJJJE00").is_null() ? 0 : q.field("HJJJE00").as_float();
    q.close();
    return value;
}

}  // namespace

std::optional<OutpatientVisit> Get_outpatient_visit(db::Query& AQuery, double ABRID00,
                                                    double AGHID00) {
    // The joins with BM_BRXXB0 and with IC_YHXX00 on zt0000='1' mean a visit whose patient has no
    // active card returns no row, so the result is nullopt.
    AQuery.set_sql(
        std::string("select a.GHID00,a.GHH000,a.GHY000,a.GHYXM0,a.JZYS00,a.JZYSXM,a.GHRQ00,"
                    "a.GHSJ00,a.GHKS00,") +
        "(select AA.BMMC00 from bm_bmbm00 aa where aa.bmbh00=a.GHKS00) GHKSMC," +
        "trim(b.YBKH00)YBKH00,trim(b.YBID00)YBID00,b.BRXM00,b.BRZJBH,b.FBBH00," +
        "b.BRDH00,b.BRLXDH,c.ickh00,c.KMH000 " +
        "from  sf_brxxb0 a,bm_brxxb0 b ,IC_YHXX00 C where a.brid00=b.brid00 and "
        "b.brid00=c.brid00 and c.zt0000='1' " +
        "and a.brid00=:Lvbrid00 and GHID00=:lvGHID00 ");
    AQuery.param("Lvbrid00", ABRID00);
    AQuery.param("lvGHID00", AGHID00);
    AQuery.open();
    std::optional<OutpatientVisit> visit;
    if (!AQuery.eof()) {
        OutpatientVisit v;
        v.GHID00 = column(AQuery, "GHID00");
        v.GHH000 = column(AQuery, "GHH000");
        v.GHY000 = column(AQuery, "GHY000");
        v.GHYXM0 = column(AQuery, "GHYXM0");
        v.JZYS00 = column(AQuery, "JZYS00");
        v.JZYSXM = column(AQuery, "JZYSXM");
        v.GHRQ00 = column(AQuery, "GHRQ00");
        v.GHSJ00 = column(AQuery, "GHSJ00");
        v.GHKS00 = column(AQuery, "GHKS00");
        v.GHKSMC = column(AQuery, "GHKSMC");
        v.YBKH00 = column(AQuery, "YBKH00");
        v.YBID00 = column(AQuery, "YBID00");
        v.BRXM00 = column(AQuery, "BRXM00");
        v.BRZJBH = column(AQuery, "BRZJBH");
        v.FBBH00 = column(AQuery, "FBBH00");
        v.BRDH00 = column(AQuery, "BRDH00");
        v.BRLXDH = column(AQuery, "BRLXDH");
        v.ickh00 = column(AQuery, "ickh00");
        v.KMH000 = column(AQuery, "KMH000");
        visit = std::move(v);
    }
    AQuery.close();
    return visit;
}

double Get_hop_mmpay_msg_push_HJJE00(db::Query& AQuery, double ABRID00, double AGHID00) {
    return sum_of(AQuery,
                  "Select sum(A.CFZJE0) as HJJJE00  from yf_mzcf00 A where BRID00=:lvBRID00 AND  "
                  "GHID00=:LvGHID00",
                  ABRID00, "LvGHID00", AGHID00) +
           sum_of(AQuery,
                  "Select sum(A.ZJE000) as HJJJE00  from yj_yw0000 A where BRID00=:lvBRID00 AND  "
                  "ZYGHID=:LvZYGHID and MZZYBZ='0'",
                  ABRID00, "LvZYGHID", AGHID00);
}

std::string Get_visit_prescription_serial(db::Query& AQuery, double ABRID00, double AGHID00) {
    try {
        AQuery.set_sql(std::string("select max(XTGZH0)XTGZH0 ") +
                       " from SST_CFLSH0_log a where BRID00=:Lvbrid00 and GHID00=:lvGHID00");
        AQuery.param("Lvbrid00", ABRID00);
        AQuery.param("lvGHID00", AGHID00);
        AQuery.open();
        std::string serial = AQuery.eof() ? "" : column(AQuery, "XTGZH0");
        AQuery.close();
        return serial;
    } catch (const db::Error&) {
        AQuery.close();
        return {};
    }
}

std::string Get_SF_ZY_GETYDJS_MSGSTR(db::Query& AQuery, double ABRID00, double AZYID00,
                                     std::string_view AZYH000, std::string_view AMSGSTR) {
    AQuery.set_sql(
        "select SF_ZY_GETYDJS_MSGSTR(:lvJKBM00,:lvCJBM00,:lvBRID00,:lvZYID00,:lvZYH000,:lvMSGSTR,"
        ":lvBYCS00) as msgstr  from dual ");
    // lvJKBM00, lvCJBM00 and lvBYCS00 are bound to fixed values; only the patient, admission,
    // admission number and message come from the caller.
    AQuery.param("lvJKBM00", "1000");
    AQuery.param("lvCJBM00", "YH");
    AQuery.param("lvBRID00", ABRID00);
    AQuery.param("lvZYID00", AZYID00);
    AQuery.param("lvZYH000", AZYH000);
    AQuery.param("lvMSGSTR", AMSGSTR);
    AQuery.param("lvBYCS00", "");
    AQuery.open();
    std::string message = AQuery.eof() ? "" : column(AQuery, "msgstr");
    AQuery.close();
    return message;
}

std::string Exe_Change_cardNo(db::Query& AQuery00, std::string_view PcardNo) {
    const std::string card = text::Trim(PcardNo);
    // A blank card number returns empty before any query runs.
    if (card.empty()) return {};
    try {
        AQuery00.set_sql("Select  SF_SST_GETICKH00_YKT(:LVcardNo)FHXX00  from dual");
        AQuery00.param("LVcardNo", card);
        AQuery00.open();
        std::string number = AQuery00.eof() ? "" : column(AQuery00, "FHXX00");
        AQuery00.close();
        return number;
    } catch (const db::Error&) {
        AQuery00.close();
        return {};
    }
}

}  // namespace paxtide
