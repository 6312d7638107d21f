/*
 * Writes an order's log through a query object the caller owns: each writer sets one UPDATE on the
 * BM_ZFRZ00 header row or on a BM_ZFRZMX field row (keyed by order and field code), binds its
 * named parameters and runs it. Free texts pass through fitted before binding, and an exchange's
 * request and reply pass through mask_secrets first. Commits go through commit_if_asked, which
 * acts only when TJyxx.COMMIT is "Y"; some writers call it after their update and the rest leave
 * the commit to the flow. Writers wrapped in try turn any std::exception into false, while the
 * others let it reach the caller.
 */
#include "paxtide/hospital/payment_log.h"

#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/pay_main.h"
#include "ui/prompts.h"

namespace paxtide {
namespace {

// A value trimmed and cut to the column it goes into.
std::string fitted(std::string_view value, std::size_t max_bytes) {
    // Trims before cutting, so surrounding blanks use none of the column's bytes; a message of 120
    // Chinese characters is 240 GBK bytes and must be cut to go into a 200-byte column.
    return text::gbk_cut(text::Trim(value), max_bytes);
}

// The arguments of Update_YN_ZFRZ00 a step can write.
enum class Source { request, reply, code, message, remark };

// One bound parameter of a step: the placeholder's name, which of the five texts fills it, and the
// byte limit that fitted applies to that text.
struct Value {
    const char* param;
    Source source;
    std::size_t limit;
};

// One row of the exchange table: the AUPLX00 it answers, the statement it runs, and the parameters
// it binds before lvDDLSH0, which ends every one of these statements.
struct Step {
    std::string_view code;  // AUPLX00; empty for the fallback
    const char* sql;
    std::vector<Value> values;
};

// Built once, on first use, and shared by every later call; the entry with the empty code must
// stay last, because exchange_step falls back to the vector's back.
const std::vector<Step>& exchange_steps() {
    static const std::vector<Step> steps = {
        {"100",
         "update BM_ZFRZ00 set INCS00=:lvINCS00 where DDLSH0=:lvDDLSH0",
         {{"lvINCS00", Source::request, 2000}}},
        {"101",
         "update BM_ZFRZ00 set OUTCS0=:lvOUTCS0 where DDLSH0=:lvDDLSH0",
         {{"lvOUTCS0", Source::reply, 2000}}},
        {"102",
         "update BM_ZFRZ00 set JKXYBM=:lvJKXYBM,JKXYXX=:lvJKXYXX,BZ0000=:lvBZ0000 where "
         "DDLSH0=:lvDDLSH0",
         {{"lvJKXYBM", Source::code, 50},
          {"lvJKXYXX", Source::message, 200},
          {"lvBZ0000", Source::remark, 200}}},
        {"1",
         "update BM_ZFRZ00 set INCS00=:lvINCS00,OUTCS0=:lvOUTCS0,JKXYBM=:lvJKXYBM,"
         "JKXYXX=:lvJKXYXX,BZ0000=:lvBZ0000 where DDLSH0=:lvDDLSH0",
         {{"lvINCS00", Source::request, 2000},
          {"lvOUTCS0", Source::reply, 2000},
          {"lvJKXYBM", Source::code, 50},
          {"lvJKXYXX", Source::message, 300},
          {"lvBZ0000", Source::remark, 200}}},
        {"2",
         "update BM_ZFRZ00 set JXCXCS=:lvJXCXCS,BZ0000=:lvBZ0000 where DDLSH0=:lvDDLSH0",
         {{"lvJXCXCS", Source::reply, 1000}, {"lvBZ0000", Source::remark, 200}}},
        {"3",
         "update BM_ZFRZ00 set DDCXCS=:lvDDCXCS,BZ0000=:lvBZ0000 where DDLSH0=:lvDDLSH0",
         {{"lvDDCXCS", Source::reply, 1000}, {"lvBZ0000", Source::remark, 200}}},
        {"4",
         "update BM_ZFRZ00 set JKXYXX=:lvJKXYXX where DDLSH0=:lvDDLSH0",
         {{"lvJKXYXX", Source::message, 200}}},
        {"",
         "update BM_ZFRZ00 set INCS00=:lvINCS00,OUTCS0=:lvOUTCS0,JKXYBM=:lvJKXYBM,"
         "JKXYXX=:lvJKXYXX where DDLSH0=:lvDDLSH0",
         {{"lvINCS00", Source::request, 2000},
          {"lvOUTCS0", Source::reply, 2000},
          {"lvJKXYBM", Source::code, 50},
          {"lvJKXYXX", Source::message, 300}}},
    };
    return steps;
}

// Exact text match: "102" picks the three-value step, while "7" or " 1" matches nothing and gets
// the fallback, and an empty code matches the fallback entry itself.
const Step& exchange_step(std::string_view code) {
    const auto& steps = exchange_steps();
    for (const Step& step : steps) {
        if (step.code == code) return step;
    }
    return steps.back();
}

// Reason written on a discharge refund the platform refused.
constexpr std::string_view kRefusedDischargeRefund = "出院结算直接退款平台失败";
// Reply code and message of a refund done inside the hospital.
constexpr std::string_view kInHospitalRefundCode = "999999";
constexpr std::string_view kInHospitalRefundMessage = "院内优先退款不原路退款";

}  // namespace

// Runs on the same query the update used, replacing its statement with COMMIT; every writer sets
// its own statement first, so nothing depends on what is left here.
void commit_if_asked(db::Query& AQuery) {
    if (TJyxx.COMMIT != "Y") return;
    AQuery.set_sql("COMMIT");
    AQuery.exec();
}

void commit_before_wait() {
    // With FrmPayMain null there is no query to commit on, and nothing happens.
    if (FrmPayMain == nullptr) return;
    commit_if_asked(FrmPayMain->QryCOMMIT);
}

bool Exe_update(db::Query& AQuery, std::string_view ADDLSH0, std::string_view ArespCode,
                std::string_view Adata, std::string_view ArespMsg, double AJKLXBH, double ACZLX00) {
    // Interface type 0 returns before the try, so nothing is bound and no commit is attempted.
    if (AJKLXBH == 0) return true;
    try {
        if (ACZLX00 == 0) {
            AQuery.set_sql("update BM_ZFRZ00 set INCS00=:lvINCS00 where DDLSH0=:lvDDLSH0");
            AQuery.param("lvINCS00", fitted(mask_secrets(Adata), 800));
        } else {
            AQuery.set_sql(
                "update BM_ZFRZ00 set OUTCS0=:lvOUTCS0,JKXYBM=:lvJKXYBM,JKXYXX=:lvJKXYXX where "
                "DDLSH0=:lvDDLSH0");
            AQuery.param("lvOUTCS0", fitted(Adata, 800));
            AQuery.param("lvJKXYBM", fitted(ArespCode, 50));
            AQuery.param("lvJKXYXX", fitted(ArespMsg, 100));
        }
        AQuery.param("lvDDLSH0", ADDLSH0);
        AQuery.exec();
        // A failed COMMIT also lands in the catch, so false can follow an update that did run.
        commit_if_asked(AQuery);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Update_YN_ZFRZ00(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view ArespCode,
                      std::string_view ArespMsg, std::string_view Aindata,
                      std::string_view AoutData, std::string_view ABZ0000,
                      std::string_view AUPLX00) {
    // The request and reply are kept without the secrets they carried.
    const std::string request = mask_secrets(Aindata), reply = mask_secrets(AoutData);
    // Ordered as Source is declared (request 0, reply 1, code 2, message 3, remark 4), because
    // each Value indexes this array by its enum value; reordering either one swaps the texts
    // written. The views into request and reply stay valid because both strings live until return.
    const std::array<std::string_view, 5> sources = {request, reply, ArespCode, ArespMsg,
                                                     ABZ0000};
    const Step& step = exchange_step(AUPLX00);
    AQryUpdate.set_sql(step.sql);
    // For AUPLX00 "100" this binds only lvINCS00, the masked request cut to 2000 bytes; for "1" it
    // binds all five, the message at 300 bytes.
    for (const Value& v : step.values) {
        AQryUpdate.param(v.param, fitted(sources[static_cast<std::size_t>(v.source)], v.limit));
    }
    AQryUpdate.param("lvDDLSH0", ADDLSH0);
    AQryUpdate.exec();
    return true;
}

bool Update_ZFRZMX_JKFHZ0(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view AZDBM00,
                          std::string_view AJKFHZ0) {
    // The placeholder is spelled LvDDLSH0 in this statement, and the binding below uses that same
    // spelling.
    AQryUpdate.set_sql(
        "update BM_ZFRZMX set JKFHZ0=:lvJKFHZ0 where DDLSH0=:LvDDLSH0  and ZDBM00=:lvZDBM00 ");
    AQryUpdate.param("lvJKFHZ0", fitted(AJKFHZ0, 100));
    AQryUpdate.param("LvDDLSH0", ADDLSH0);
    AQryUpdate.param("lvZDBM00", AZDBM00);
    AQryUpdate.exec();
    return true;
}

bool Update_ZFRZMX_JKFSZ0(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view AZDBM00,
                          std::string_view AJKFSZ0) {
    AQryUpdate.set_sql(
        "update BM_ZFRZMX set VALUE0=:lvJKFSZ0, XML000=:lvXML000 where DDLSH0=:LvDDLSH0  and "
        "ZDBM00=:lvZDBM00 ");
    AQryUpdate.param("lvJKFSZ0", fitted(AJKFSZ0, 100));
    const std::string key(AZDBM00);
    // XML000 wraps the whole value, untrimmed and uncut, in an element named by the field code,
    // while VALUE0 gets the fitted value; field ZH with value " 12 " gives VALUE0 "12" and XML000
    // "<ZH> 12 </ZH>".
    AQryUpdate.param("lvXML000", "<" + key + ">" + text::xml_escape(AJKFSZ0) + "</" + key + ">");
    AQryUpdate.param("LvDDLSH0", ADDLSH0);
    AQryUpdate.param("lvZDBM00", AZDBM00);
    AQryUpdate.exec();
    return true;
}

bool Update_BM_ZFRZMX_VALUE0(db::Query& AQryUpdate, std::string_view ADDLSH0,
                             std::string_view AZDBM00, std::string_view AVALUE0) {
    AQryUpdate.set_sql(
        "update BM_ZFRZMX set VALUE0=:lvVALUE0 where DDLSH0=:LvDDLSH0  and ZDBM00=:lvZDBM00 ");
    AQryUpdate.param("lvVALUE0", fitted(AVALUE0, 50));
    AQryUpdate.param("LvDDLSH0", ADDLSH0);
    AQryUpdate.param("lvZDBM00", AZDBM00);
    AQryUpdate.exec();
    return true;
}

bool Exe_Update_ZXZTBZ(db::Query& AQryUpdate, std::string_view ADDLSH0, std::string_view AMZZYBZ,
                       std::string_view AJFBZ00, std::string_view AZXZTBZ) {
    // Both flags must be exactly "1"; any other pair returns false before the database is touched,
    // the same answer a failure gives.
    if (AMZZYBZ != "1" || AJFBZ00 != "1") return false;
    try {
        AQryUpdate.set_sql("update BM_ZFRZ00 set ZXZTBZ=:lvZXZTBZ where DDLSH0=:lvDDLSH0");
        AQryUpdate.param("lvZXZTBZ", AZXZTBZ);
        AQryUpdate.param("lvDDLSH0", ADDLSH0);
        AQryUpdate.exec();
        commit_if_asked(AQryUpdate);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Exe_Update_TQTK00(db::Query& AQryUpdate, double ABRID00, std::string_view ADDLSH0,
                       std::string_view /*AJFBZ00: only refunds get here*/,
                       std::string_view ATQTK00) {
    try {
        AQryUpdate.set_sql(
            "update BM_ZFRZ00 set TQTK00=:lvTQTK00,ZXZTBZ=:LvZXZTBZ,JYLXMC=:lvJYLXMC where "
            "DDLSH0=:lvDDLSH0 and BRID00=:LvBRID00");
        AQryUpdate.param("lvTQTK00", ATQTK00);
        // The execution flag takes the same value as TQTK00, JYLXMC records the refusal reason,
        // and BRID00 in the WHERE limits the change to this patient's row.
        AQryUpdate.param("LvZXZTBZ", ATQTK00);
        AQryUpdate.param("lvJYLXMC", kRefusedDischargeRefund);
        AQryUpdate.param("lvDDLSH0", ADDLSH0);
        AQryUpdate.param("LvBRID00", ABRID00);
        AQryUpdate.exec();
        commit_if_asked(AQryUpdate);
        // Runs after commit_if_asked, so with COMMIT "Y" the header change is already committed
        // when this update runs, and a failure here still ends in false.
        if (TJyxx.JFDJH0 > 0) {
            // The document follows the flow's own commit point.
            AQryUpdate.set_sql(
                "update ZY_BRJFB0 set JYLXMC=:lvJYLXMC where DJH000=:lvDJH000 and "
                "BRID00=:LvBRID00");
            AQryUpdate.param("lvJYLXMC", kRefusedDischargeRefund);
            AQryUpdate.param("lvDJH000", TJyxx.JFDJH0);
            AQryUpdate.param("LvBRID00", ABRID00);
            AQryUpdate.exec();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Update_NotRefund_ZFRZ00(db::Query& AQryUpdate, std::string_view APAYZFQDBM,
                             std::string_view ADDLSH0, double ABRID00,
                             std::string_view /*ATKDDH0: the row is the refund's own*/) {
    AQryUpdate.set_sql(
        "update BM_ZFRZ00 set ZFQDBM=:lvZFQDBM,TQTK00=:lvTQTK00,JKXYBM=:lvJKXYBM,"
        "JKXYXX=:lvJKXYXX where DDLSH0=:lvDDLSH0 and BRID00=:LVBRID00");
    AQryUpdate.param("lvZFQDBM", APAYZFQDBM);
    // TQTK00 is always "1" here, and JKXYBM and JKXYXX get the fixed in-hospital refund code and
    // message, whatever the platform answered.
    AQryUpdate.param("lvTQTK00", "1");
    AQryUpdate.param("lvJKXYBM", kInHospitalRefundCode);
    AQryUpdate.param("lvJKXYXX", kInHospitalRefundMessage);
    AQryUpdate.param("lvDDLSH0", ADDLSH0);
    AQryUpdate.param("LVBRID00", ABRID00);
    AQryUpdate.exec();
    return true;
}

bool ExecuteSQL(db::Query& AQuery, std::string_view AExecSQL, std::string* AError) {
    try {
        AQuery.set_sql(std::string(AExecSQL));
        AQuery.exec();
        return true;
    } catch (const std::exception& e) {
        // A COMMIT or Rollback that fails changes what the hospital's
        // database holds: the log keeps it whoever reads the message box.
        WriteNonTaxLog("执行[" + std::string(AExecSQL) + "]失败:" + e.what(), TJyxx.Log_Title);
        // AError is written only on failure and left as it was on success; the log entry and the
        // message box come first, so the operator has seen the error before the caller reads it.
        if (AError != nullptr) *AError = e.what();
        ui::message_box(e.what());
        return false;
    }
}

// ---- orders whose outcome the platform left unknown ----

bool Update_ZFRZ00_Unresolved(db::Query& AQryUpdate, std::string_view ADDLSH0,
                              std::string_view AJKXYXX) {
    // Only the flag and the message change; the message is cut to 300 bytes, and the codes,
    // request and reply stay as they were.
    AQryUpdate.set_sql(
        "update BM_ZFRZ00 set ZXZTBZ=:lvZXZTBZ,JKXYXX=:lvJKXYXX where DDLSH0=:lvDDLSH0");
    AQryUpdate.param("lvZXZTBZ", kUnresolvedOrder);
    AQryUpdate.param("lvJKXYXX", fitted(AJKXYXX, 300));
    AQryUpdate.param("lvDDLSH0", ADDLSH0);
    AQryUpdate.exec();
    return true;
}

}  // namespace paxtide
