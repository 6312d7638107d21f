#include "paxtide/hospital/refund_hold.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/pay_main.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide {
namespace {

// The platform client's channel keeps its own refund accounting.
constexpr std::string_view kPlatformClientChannel = "YHPAY";

constexpr std::string_view kProcedureFailure = "电子支付DLL执行过程SP_ZY_PAY_YNCYJSSJXR异常！";

// Refunds whose money is held: the scan-code methods and the detail codes of
// the channels that refund asynchronously.
bool holds_refund(double AZFFS00, std::string_view AZFMXBH) {
    return AZFFS00 == 24 || AZFFS00 == 25 || AZFMXBH == "K" || AZFMXBH == "L" || AZFMXBH == "M" ||
           AZFMXBH == "B";
}

// The patient's held amount, raised on a hold and lowered on a release.
constexpr const char* kHoldOnAccount =
    "update SF_BRZHXX set TYJE00=nvl(TYJE00,0)+:lvTKDJJE  where BRID00=:lvBRID00";
constexpr const char* kReleaseOnAccount =
    "update SF_BRZHXX set TYJE00=nvl(TYJE00,0)-:lvTKDJJE  where BRID00=:lvBRID00";

void update_account(db::Query& q, const char* sql, double amount, double ABRID00) {
    q.set_sql(sql);
    q.param("lvTKDJJE", amount);
    q.param("lvBRID00", ABRID00);
    q.exec();
}

// Records the hold kind and amount on the order's log row.
void mark_log_row(db::Query& q, std::string_view kind, double amount, std::string_view ADDLSH0,
                  double ABRID00) {
    q.set_sql(
        "update BM_ZFRZ00 set TKJYLX=:LvTKJYLX,TKDJJE=:lvTKDJJE where DDLSH0=:lvDDLSH0 and "
        "BRID00=:lvBRID00");
    q.param("LvTKJYLX", kind);
    q.param("lvTKDJJE", amount);
    q.param("lvDDLSH0", ADDLSH0);
    q.param("lvBRID00", ABRID00);
    q.exec();
}

// Marks the order; when that fails, undoes the account statement that went
// before it (undo_sql with undo_amount, the marked amount when not given),
// so the two stay one unit without touching anything else the call has open.
bool mark_or_undo(db::Query& q, std::string_view kind, double amount, std::string_view ADDLSH0,
                  double ABRID00, const char* undo_sql, double undo_amount = -1) {
    try {
        mark_log_row(q, kind, amount, ADDLSH0, ABRID00);
        return true;
    } catch (const std::exception&) {
        try {
            update_account(q, undo_sql, undo_amount < 0 ? amount : undo_amount, ABRID00);
        } catch (const std::exception&) {
            // The database refuses even that: the 0 answered stops the refund,
            // and the log row shows no hold to release.
        }
        return false;
    }
}

// The discharge-settlement procedure of the host, through the host object's
// component. Its inputs come from the call's context.
double run_discharge_hold(std::string_view ADDLSH0, text::Counted& FERRMSG) {
    if (FrmPayMain == nullptr) throw std::runtime_error("no host object for this call");
    db::StoredProc& sp = FrmPayMain->Three_SP_ZY_PAY_YNCYJSSJXR;
    sp.clear();
    sp.in("PDDLSH0", ADDLSH0);
    bind_order_inputs(sp, TJyxx.JKLXBH);
    // The flow that asked for the hold owns the commit.
    sp.in("PCOMMIT", "N");
    sp.out("PZXZT00", HISDB_FLOAT);
    sp.out("PERRMSG", HISDB_TEXT);
    sp.exec();
    const double state = sp.number("PZXZT00");
    FERRMSG = procedure_message(sp.text("PERRMSG"));
    if (state == 0) {
        FERRMSG = kProcedureFailure;
        return 0;
    }
    return state;
}

}  // namespace

double SF_SF_PAY_TKDJJE_DJ(db::Query& AQuery, std::string_view AZFQDBM, std::string_view ADDLSH0,
                           text::Counted& FERRMSG, double AJYJE00, std::string_view AJFBZ00,
                           std::string_view AZFMXBH, double AZFFS00, double ABRID00,
                           std::string_view AMZZYBZ) {
    if (AZFQDBM != kPlatformClientChannel && AMZZYBZ == "1") {
        try {
            return run_discharge_hold(ADDLSH0, FERRMSG);
        } catch (const std::exception& e) {
            FERRMSG = std::string(kProcedureFailure) + e.what();
            return 0;
        }
    }

    const bool outpatient_refund = AMZZYBZ == "0" && AJFBZ00 == "1";
    if (!outpatient_refund || AZFQDBM == kPlatformClientChannel ||
        !holds_refund(AZFFS00, AZFMXBH)) {
        return 2;
    }
    const double amount = std::fabs(AJYJE00);
    try {
        update_account(AQuery, kHoldOnAccount, amount, ABRID00);
    } catch (const std::exception&) {
        return 0;
    }
    // The account and the order's mark are one hold: without the mark the
    // amount would stay held for good, as nothing would ever release it.
    if (!mark_or_undo(AQuery, "DJ", amount, ADDLSH0, ABRID00, kReleaseOnAccount)) return 0;
    try {
        commit_if_asked(AQuery);
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

double SF_SF_PAY_TKDJJE_JD(db::Query& AQuery, std::string_view AZFQDBM, std::string_view ADDLSH0,
                           text::Counted& /*FERRMSG*/, double /*AJYJE00*/,
                           std::string_view AJFBZ00, std::string_view AZFMXBH, double AZFFS00,
                           double ABRID00, std::string_view AMZZYBZ) {
    if (AZFQDBM == kPlatformClientChannel || AMZZYBZ == "1" || AJFBZ00 != "1" ||
        !holds_refund(AZFFS00, AZFMXBH)) {
        return 1;
    }
    try {
        // Only an order marked held has money to give back, and exactly the
        // amount held on it.
        AQuery.set_sql(
            "select TKJYLX,TKDJJE from BM_ZFRZ00 where DDLSH0=:lvDDLSH0 and BRID00=:lvBRID00");
        AQuery.param("lvDDLSH0", ADDLSH0);
        AQuery.param("lvBRID00", ABRID00);
        AQuery.open();
        const bool held = !AQuery.eof() && text::Trim(AQuery.field("TKJYLX").as_string()) == "DJ";
        const double amount = held ? std::fabs(AQuery.field("TKDJJE").as_float()) : 0;
        AQuery.close();
        if (!held) return 1;

        const std::string patient = text::FloatTostr_bd(ABRID00);
        const std::string account_line =
            "账户信息ABRID00=:" + patient + "解冻金额" + text::FloatTostr_bd(amount);
        const std::string log_line = "支付日志ABRID00=:" + patient + "解冻金额" +
                                     text::FloatTostr_bd(amount) + " 订单号=" +
                                     std::string(ADDLSH0);
        WriteNonTaxLog(account_line, "解冻开始", "N");
        update_account(AQuery, kReleaseOnAccount, amount, ABRID00);
        WriteNonTaxLog(account_line, "解冻结束", "N");
        WriteNonTaxLog(log_line, "解冻开始", "N");
        if (!mark_or_undo(AQuery, "JD", 0, ADDLSH0, ABRID00, kHoldOnAccount, amount)) return 0;
        WriteNonTaxLog(log_line, "解冻结束", "N");
        commit_if_asked(AQuery);
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace paxtide
