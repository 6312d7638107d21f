/*
 * Runs single-value lookups against the host database on a query the caller owns. Each one sets
 * the statement, binds named parameters and reads one column of the first row through first_row,
 * which opens the query and yields an empty string when no row comes back. The query is not closed
 * after reading. Get_JKLXMC, Get_YYID00, Get_NotRefundZFQDBM and Get_ZZFFSQDBM catch
 * std::exception and fall back to empty text or the given default; the other lookups let errors
 * propagate. Get_ZFMXBH can run two statements in turn on the same query.
 */
#include "paxtide/hospital/host_lookups.h"

#include <exception>
#include <utility>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {
namespace {

// The first row's column, or empty without a row.
std::string first_row(db::Query& q, std::string_view column) {
    q.open();
    return q.eof() ? std::string() : q.field(column).as_string();
}

// The statement of a payment-state function with the four arguments both
// sides take.
void prepare_payment_state(db::Query& AQuery, std::string sql, std::string_view AJGBM00,
                           std::string_view AJKXYBM, std::string_view AJKXYXX,
                           std::string_view AVALUE0) {
    AQuery.set_sql(std::move(sql));
    AQuery.param("LvJGBM00", AJGBM00);
    AQuery.param("LvJKXYBM", AJKXYBM);
    AQuery.param("LvJKXYXX", AJKXYXX);
    AQuery.param("LvVALUE0", AVALUE0);
}

// Field of the payment message that carries the detail code: 13 for a
// payment, 14 for a refund.
constexpr int kPaymentDetailField = 13;
constexpr int kRefundDetailField = 14;
// Payment detail codes are at most two characters.
constexpr std::size_t kDetailCodeLength = 2;

}  // namespace

std::string GetSequence(db::Query& AQuery, std::string_view ASequenceName) {
    // The trimmed name is pasted into the statement text because Oracle cannot take an object name
    // as a bind variable. For "SEQ_A" the statement becomes Select SEQ_A.NextVal Val from Dual.
    AQuery.set_sql("Select " + text::Trim(ASequenceName) + ".NextVal Val from Dual");
    return first_row(AQuery, "Val");
}

std::string Get_SQ_Nextval(db::Query& AQuery, std::string_view ASqlStr) {
    // A blank or whitespace-only statement returns empty without touching AQuery. Otherwise the
    // caller's text runs as given, untrimmed, and must name its column Nextval.
    if (text::Trim(ASqlStr).empty()) return {};
    AQuery.set_sql(std::string(ASqlStr));
    return text::Trim(first_row(AQuery, "Nextval"));
}

std::string Get_JKLXMC(db::Query& AQuery, double AJKLXBH, double AJKFHLX) {
    try {
        AQuery.set_sql("Select  SF_SF_PAY_JKLXMC(:LvJKLXBH,:LvJKFHLX)FHXX00  from dual");
        AQuery.param("LvJKLXBH", AJKLXBH);
        AQuery.param("LvJKFHLX", AJKFHLX);
        return first_row(AQuery, "FHXX00");
    } catch (const std::exception&) {
        return {};
    }
}

std::string Get_YYID00(db::Query& AQuery) {
    try {
        AQuery.set_sql("Select  SF_SF_GETYYID00() YYID00  from dual");
        return text::Trim(first_row(AQuery, "YYID00"));
    } catch (const std::exception&) {
        return {};
    }
}

std::string Get_PAYLX0(db::Query& AQuery, double AJKLXBH, std::string_view AMKLXMC,
                       std::string_view AMZZYBZ, std::string_view AJFBZ00, std::string_view AZFFS00,
                       std::string_view AZFFSMC, std::string_view ACSLX00, std::string_view ANAME00,
                       std::string_view AVALUE0, std::string_view AJKFHLX) {
    // The database function is picked from the context's TJyxx.MZZYBZ, not from the AMZZYBZ
    // argument, which is only passed through as :LvMZZYBZ. "0" selects SF_SF_PAYLX0 and any other
    // value selects SF_ZY_PAYLX0.
    const char* function = TJyxx.MZZYBZ == "0" ? "SF_SF_PAYLX0" : "SF_ZY_PAYLX0";
    AQuery.set_sql(std::string("Select  ") + function +
                   "(:LvJKLXBH,:LvMKLXMC,:LvMZZYBZ,:LvJFBZ00,:LvZFFS00,:LvZFFSMC,:LvCSLX00,"
                   ":LvNAME00,:LvVALUE0,:LvJKFHLX)FHXX00  from dual");
    AQuery.param("LvJKLXBH", AJKLXBH);
    AQuery.param("LvMKLXMC", AMKLXMC);
    AQuery.param("LvMZZYBZ", AMZZYBZ);
    AQuery.param("LvJFBZ00", AJFBZ00);
    AQuery.param("LvZFFS00", AZFFS00);
    AQuery.param("LvZFFSMC", AZFFSMC);
    AQuery.param("LvCSLX00", ACSLX00);
    AQuery.param("LvNAME00", ANAME00);
    AQuery.param("LvVALUE0", AVALUE0);
    AQuery.param("LvJKFHLX", AJKFHLX);
    return text::Trim(first_row(AQuery, "FHXX00"));
}

std::string Get_PAYZT0_MZ(db::Query& AQuery, std::string_view AJGBM00, std::string_view AJKXYBM,
                          std::string_view AJKXYXX, std::string_view AVALUE0,
                          std::string_view /*ABYRC00: the outpatient function has no spare*/) {
    prepare_payment_state(
        AQuery, "Select  SF_SF_PAYZT0(:LvJGBM00,:LvJKXYBM,:LvJKXYXX,:LvVALUE0)FHXX00  from dual",
        AJGBM00, AJKXYBM, AJKXYXX, AVALUE0);
    return text::Trim(first_row(AQuery, "FHXX00"));
}

std::string Get_PAYZT0_ZY(db::Query& AQuery, std::string_view AJGBM00, std::string_view AJKXYBM,
                          std::string_view AJKXYXX, std::string_view AVALUE0,
                          std::string_view ABYRC00) {
    prepare_payment_state(
        AQuery,
        "Select  SF_ZY_PAYZT0(:LvJGBM00,:LvJKXYBM,:LvJKXYXX,:LvVALUE0,:LvBYRC00)FHXX00  from dual",
        AJGBM00, AJKXYBM, AJKXYXX, AVALUE0);
    // The inpatient function's fifth argument is bound after the four shared ones that
    // prepare_payment_state has set.
    AQuery.param("LvBYRC00", ABYRC00);
    return text::Trim(first_row(AQuery, "FHXX00"));
}

std::string Get_ZFMXBH(db::Query& AQuery, double ABRID00, std::string_view AINDATA,
                       std::string_view AMZZYBZ, std::string_view AJFBZ00,
                       std::string_view ATKDDH0) {
    // AJFBZ00 "0" reads field 13; any other value, not only "1", reads field 14.
    const int field = AJFBZ00 == "0" ? kPaymentDetailField : kRefundDetailField;
    // The field is cut to two characters before trimming. For example, a field " 7X" becomes " 7"
    // and then "7".
    const std::string candidate =
        text::Trim(text::gbk_cut(text::ReturnIndexEh(AINDATA, "|", field), kDetailCodeLength));
    if (!candidate.empty()) {
        AQuery.set_sql(std::string("Select  count(1) as Num   from BM_ZFFSMX A  ") +
                       " where  A.ZFMXBH=:LvZFMXBH");
        AQuery.param("LvZFMXBH", candidate);
        AQuery.open();
        // The code is accepted only when BM_ZFFSMX holds at least one row with it; otherwise the
        // lookup falls through to the earlier order.
        if (!AQuery.eof() && AQuery.field("Num").as_float() >= 1) return candidate;
    }

    const std::string refunded_order = text::Trim(ATKDDH0);
    // This fallback does not look at AJFBZ00. It runs whenever the field code was empty or unknown
    // and ATKDDH0, once trimmed, is neither empty nor "0".
    if (refunded_order.empty() || refunded_order == "0") return {};
    // The document table follows AMZZYBZ: "0" reads SF_BRJFB0 and anything else reads ZY_BRJFB0.
    // Either table is joined to BM_ZFRZ00 on patient and document number.
    const std::string documents = AMZZYBZ == "0"
                                      ? "Select  B.ZFMXBH   from BM_ZFRZ00 A ,SF_BRJFB0 B "
                                      : "Select  B.ZFMXBH   from BM_ZFRZ00 A ,ZY_BRJFB0 B  ";
    AQuery.set_sql(documents +
                   " where A.BRID00=B.BRID00 and A.DJH000=B.DJH000 and A.BRID00=:LvBRID00 and "
                   "A.MZZYBZ=:LvMZZYBZ and A.DDLSH0=:LvDDLSH0");
    AQuery.param("LvBRID00", ABRID00);
    AQuery.param("LvMZZYBZ", AMZZYBZ);
    AQuery.param("LvDDLSH0", ATKDDH0);
    return text::Trim(first_row(AQuery, "ZFMXBH"));
}

std::string Get_NotRefundZFQDBM(db::Query& AQuery00, std::string_view ADDLSH0,
                                std::string_view AMZZYBZ, std::string_view AJFBZ00,
                                double ABRID00) {
    // Any pair other than "1","1" returns empty without a query. The ZFQDBM value found is
    // returned untrimmed.
    if (AJFBZ00 != "1" || AMZZYBZ != "1") return {};
    try {
        AQuery00.set_sql(
            "select ZFQDBM  from bm_zfrz00 where DDLSH0=:LvDDLSH0 and BRID00=:LvBRID00 and "
            "MZZYBZ=:LVMZZYBZ");
        AQuery00.param("LvDDLSH0", ADDLSH0);
        AQuery00.param("LvBRID00", ABRID00);
        AQuery00.param("LVMZZYBZ", AMZZYBZ);
        return first_row(AQuery00, "ZFQDBM");
    } catch (const std::exception&) {
        return {};
    }
}

std::string Get_ZZFFSQDBM(db::Query& AQuery00, std::string_view PZFFSBH, std::string_view PZFQDBM,
                          std::string_view PMZZYBZ) {
    try {
        AQuery00.set_sql("select MZCJBM,ZYCJBM  from VW_SF_BRZFFS where ZFFSBH=:LvZFFSBH");
        AQuery00.param("LvZFFSBH", PZFFSBH);
        // The column is chosen by PMZZYBZ: "0" reads MZCJBM and any other value reads ZYCJBM. The
        // value is trimmed, so a blank code counts as none and PZFQDBM is returned.
        const std::string vendor =
            text::Trim(first_row(AQuery00, PMZZYBZ == "0" ? "MZCJBM" : "ZYCJBM"));
        return vendor.empty() ? std::string(PZFQDBM) : vendor;
    } catch (const std::exception&) {
        return std::string(PZFQDBM);
    }
}

}  // namespace paxtide
