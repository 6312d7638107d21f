/*
 * These helpers, built on the global context TJyxx, serve the object channels. They build the log
 * prefix of an exchange and its progress lines, load an order's field rows, test side and
 * direction, apply the simulated-success rule, write amounts as text and take refund holds.
 * set_log_context must run before log_step, log_begin and log_end, because those prepend
 * TJyxx.LogTem and log_line writes under TJyxx.Log_Title. The hold helpers must run before the
 * vendor is called.
 */
#include "paxtide/channels/channel_support.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/host_thread.h"
#include "paxtide/entry/pay_log.h"
#include "paxtide/entry/payment_log.h"
#include "paxtide/entry/refund_hold.h"
#include "paxtide/entry/transaction_context.h"

namespace paxtide::channels {

void set_log_context(std::string_view serial, std::string_view tag, std::string_view pay_word,
                     std::string_view refund_word) {
    // For serial "A1", patient id 1001 and tag ".ZF" on an outpatient payment, LogTem becomes
    // "[A1][1001_" + name + "].ZF.门诊." + pay_word.
    std::string log_tem = "[" + std::string(serial) + "]" + "[" +
                          text::FloatTostr_bd(TJyxx.BRID00) + "_" + TBrxx.BRXM00 + "]" +
                          std::string(tag);
    log_tem += is_outpatient() ? ".门诊" : ".住院";
    log_tem += ".";
    // Any JFBZ00 other than "0" takes the refund word, while is_refund tests for "1" exactly.
    log_tem += TJyxx.JFBZ00 == "0" ? pay_word : refund_word;
    TJyxx.LogTem = log_tem;
    TJyxx.Log_Title = std::string(kPayLogTitle);
}

void log_line(std::string_view text) {
    WriteNonTaxLog(text, TJyxx.Log_Title);
}

void log_step(std::string_view label) {
    log_line(std::string(kStepPrefix) + TJyxx.LogTem + std::string(label));
}

void log_begin() {
    log_line(std::string(kBeginPrefix) + TJyxx.LogTem + ".begin" + std::string(kStepSuffix));
}

void log_end() {
    log_line(std::string(kEndPrefix) + TJyxx.LogTem + ".end" + std::string(kStepSuffix));
}

std::vector<FieldRow> order_rows(db::Query& query, std::string_view serial) {
    // Rows are ordered by MXID00 so that message building and write-back see the fields in the
    // same order on every call.
    query.set_sql(
        "select CSLXMC,ZDBM00,ZDSM00,VALUE0,FSLX00,MXID00,BWCD00,SFJM00,XML000 from BM_ZFRZMX "
        "where DDLSH0=:LvDDLSH0 order by MXID00");
    query.param("LvDDLSH0", serial);
    query.open();
    std::vector<FieldRow> rows;
    // The query is closed after the last row so the caller can reuse it. An exception from open or
    // from a field read skips the close and leaves it open.
    for (; !query.eof(); query.next()) {
        FieldRow r;
        r.CSLXMC = text::Trim(query.field("CSLXMC").as_string());
        r.ZDBM00 = text::Trim(query.field("ZDBM00").as_string());
        r.ZDSM00 = text::Trim(query.field("ZDSM00").as_string());
        r.VALUE0 = query.field("VALUE0").as_string();
        r.FSLX00 = text::Trim(query.field("FSLX00").as_string());
        r.SFJM00 = text::Trim(query.field("SFJM00").as_string());
        r.XML000 = query.field("XML000").as_string();
        // MXID00 and BWCD00 are narrowed to int from the field's integer value.
        r.MXID00 = static_cast<int>(query.field("MXID00").as_integer());
        r.BWCD00 = static_cast<int>(query.field("BWCD00").as_integer());
        rows.push_back(std::move(r));
    }
    query.close();
    return rows;
}

bool is_returned(const FieldRow& row) {
    // FSLX00 is trimmed on load, so a stored " 1" still counts as returned.
    return row.FSLX00 == "1" || row.FSLX00 == "2";
}

std::string simulated_success_flag(double method, std::initializer_list<double> real_methods) {
    for (const double m : real_methods) {
        if (method == m) return "N";
    }
    return "Y";
}

std::string amount_text(double amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return buffer;
}

TFrmPayMain& host_object() {
    if (FrmPayMain == nullptr) throw std::runtime_error("支付接口调用未初始化(FrmPayMain)");
    return *FrmPayMain;
}

bool is_refund() {
    return TJyxx.JFBZ00 == "1";
}
// An MZZYBZ value other than "0" or "1" makes both is_outpatient and is_inpatient false, so
// side-specific branches are skipped.
bool is_outpatient() {
    return TJyxx.MZZYBZ == "0";
}
bool is_inpatient() {
    return TJyxx.MZZYBZ == "1";
}

bool hold_outpatient_refund(db::Query& work, std::string_view channel, std::string_view serial,
                            text::Counted& PReCode, text::Counted& PERRMSG) {
    log_step(".开始.退款冻结----------------------");
    log_line("冻结->订单流水号:[" + text::Trim(serial) + "] 金额:[" +
             amount_text(std::fabs(TJyxx.JFJE00)) + "]");
    const double held = SF_SF_PAY_TKDJJE_DJ(work, channel, serial, TJyxx.ERRMSG, TJyxx.JFJE00,
                                            TJyxx.JFBZ00, TJyxx.ZFMXBH, TJyxx.ZFFS00,
                                            TJyxx.BRID00, TJyxx.MZZYBZ);
    log_step(".结束.退款冻结----------------------");
    TJyxx.ZHDJZT = "Y";
    // Any nonzero hold result continues. Only 0 stops before the vendor, with PReCode "0" and a
    // message saying the refund was not sent.
    if (held != 0) return true;
    PReCode = "0";
    PERRMSG = "退款金额冻结失败,退款未发送到支付平台,请稍后重试";
    log_line(PERRMSG.str());
    return false;
}

bool hold_inpatient_refund(db::Query& work, db::Query& general, std::string_view channel,
                           std::string_view serial, std::string_view message_prefix,
                           text::Counted& PReCode, text::Counted& PERRMSG) {
    TJyxx.YNTKMS_Result =
        SF_SF_PAY_TKDJJE_DJ(work, channel, serial, TJyxx.ERRMSG, TJyxx.JFJE00, TJyxx.JFBZ00,
                            TJyxx.ZFMXBH, TJyxx.ZFFS00, TJyxx.BRID00, TJyxx.MZZYBZ);
    // The result is logged with the hold's message whatever it was, before the branch below
    // decides.
    log_line(std::string(message_prefix) + text::FloatTostr_bd(TJyxx.YNTKMS_Result) +
             " 错误信息:" + TJyxx.ERRMSG.str());
    if (TJyxx.YNTKMS_Result == 0) {
        // On failure the rollback goes through the general query, PERRMSG carries the hold's
        // message, and JKZXZTBZ "N" lets callers that check it stop too.
        host_execute_sql(general, "Rollback");
        PReCode.clear();
        PERRMSG = TJyxx.ERRMSG.str();
        TJyxx.JKZXZTBZ = "N";
        return false;
    }
    // The hold is the host's transaction: committed only when the host asked
    // the library to commit.
    if (TJyxx.YNTKMS_Result == 1 && TJyxx.COMMIT == "Y") host_execute_sql(general, "COMMIT");
    return true;
}

}  // namespace paxtide::channels
