// The patients' prepaid accounts of the reference HIS: top-up and withdrawal
// as the prepaid platform's procedures book them. Outpatient accounts (type
// '01') are found by the patient's card and kept in SF_BRZHXX; admission
// accounts (type '02') by the admission number, kept in ZY_YJJZH0. Every
// booking is journaled in BM_YJJLS0, at most once per order serial.
#include <cmath>
#include <exception>
#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"
#include "sqlite/procedure_support.h"
#include "sqlite/procedures.h"

namespace refhis::sqlite_ref {
namespace {

// A refusal answered to the caller through OUT_RETCODE and OUT_RETMSG with HISDB_OK. Every throw
// in this file passes a string literal as `code`, so the pointer stays valid. Database failures
// are raised as other exceptions instead.
struct Refusal {
    const char* code;
    std::string message;
};

// The account an input names, with its balance.
struct Account {
    // set_balance treats any type other than "01" as '02'. That holds because find_account refuses
    // every other type before an Account is returned.
    std::string type;  // '01' or '02'
    // Fields that do not apply stay 0: an outpatient account has admission 0, and that 0 is
    // journaled as ZYID00.
    double patient = 0;
    double admission = 0;
    double balance = 0;
};

// Resolves the owner from `number` and creates the account with a zero balance if it has none. It
// leaves the balance select bound so the shared open at the end reads it. Both branches use the
// first row, so the order of duplicate matches decides the account.
Account find_account(db::Query& q, const std::string& type, const std::string& number) {
    Account a{type};
    if (type == "01") {
        q.set_sql(
            "select BRID00 from IC_YHXX00 where ZT0000='1' and (trim(KMH000)=:KH or "
            "trim(ICKH00)=:KH)");
        q.param("KH", number);
        q.open();
        // An empty number gets the same refusal as an unknown one, so code "02" covers both cases.
        if (number.empty() || q.eof()) throw Refusal{"02", "卡号[" + number + "]不存在或已停用"};
        a.patient = q.field("BRID00").as_float();
        // "insert or ignore" makes a first top-up to a new account work. A withdrawal from a new
        // account then sees balance 0.
        q.set_sql(
            "insert or ignore into SF_BRZHXX (BRID00, ZHYE00, TYJE00) values (:BRID00, 0, 0)");
        q.param("BRID00", a.patient);
        q.exec();
        q.set_sql("select nvl(ZHYE00,0) as ZHYE00 from SF_BRZHXX where BRID00=:BRID00");
        q.param("BRID00", a.patient);
    } else if (type == "02") {
        q.set_sql("select ZYID00, BRID00 from ZY_BRXXB0 where trim(ZYH000)=:ZYH000");
        q.param("ZYH000", number);
        q.open();
        if (number.empty() || q.eof()) throw Refusal{"03", "住院号[" + number + "]不存在"};
        a.admission = q.field("ZYID00").as_float();
        a.patient = q.field("BRID00").as_float();
        q.set_sql(
            "insert or ignore into ZY_YJJZH0 (ZYID00, BRID00, ZHYE00) values (:ZYID00, :BRID00, "
            "0)");
        q.param("ZYID00", a.admission);
        q.param("BRID00", a.patient);
        q.exec();
        q.set_sql("select nvl(ZHYE00,0) as ZHYE00 from ZY_YJJZH0 where ZYID00=:ZYID00");
        q.param("ZYID00", a.admission);
    } else {
        throw Refusal{"01", "账户类型[" + type + "]无效"};
    }
    // nvl turns a NULL balance into 0.
    q.open();
    a.balance = q.field("ZHYE00").as_float();
    q.close();
    return a;
}

void set_balance(db::Query& q, const Account& a, double balance) {
    if (a.type == "01") {
        q.set_sql("update SF_BRZHXX set ZHYE00=:ZHYE00 where BRID00=:KEY");
        q.param("KEY", a.patient);
    } else {
        q.set_sql("update ZY_YJJZH0 set ZHYE00=:ZHYE00 where ZYID00=:KEY");
        q.param("KEY", a.admission);
    }
    q.param("ZHYE00", balance);
    q.exec();
}

// Books a top-up (JYLX00 'CZ') or a withdrawal ('TK'). Inputs IN_OPERETORID,
// IN_OPERETORNAME, IN_TERMNO, IN_CARDTYPE, IN_CARDNO, IN_ACCOUNTTYPE,
// IN_IDNO, IN_DEPOSITTYPE or IN_WITHDRAWTYPE, IN_AMOUNT, IN_CHANNELTYPE
// (top-up), IN_OUTRECHARGENO, IN_RECHARGENO, IN_EXTERNALNO, IN_POSTRANS,
// IN_NOTES, IN_TKJYLX (withdrawal); outputs OUT_RETCODE ('00' booked),
// OUT_RETMSG, OUT_BALANCE, OUT_TRACETIME, OUT_TRACENO.
int book(hisdb* db, hisdb_params* params, bool top_up) {
    // The outer catch turns database errors into HISDB_ERROR. The inner catch answers refusals and
    // still returns HISDB_OK.
    try {
        const std::string kind = top_up ? "CZ" : "TK";
        const std::string order = text_in(params, "IN_OUTRECHARGENO");
        db::Query q(db);
        // Every refusal is thrown before the balance update. A refusal raised after find_account
        // may still leave behind the empty account row it created.
        try {
            const double amount = text::strToFloat_bd(text_in(params, "IN_AMOUNT"));
            // Written as !(amount > 0) so NaN is refused along with zero and negative amounts. For
            // example, "0" parses to 0 and is refused with code "04".
            if (!(amount > 0))
                throw Refusal{"04", "金额[" + text_in(params, "IN_AMOUNT") + "]无效"};
            if (order.empty()) throw Refusal{"05", "外部充值单号不能为空"};
            const Account account =
                find_account(q, text_in(params, "IN_ACCOUNTTYPE"), text_in(params, "IN_CARDNO"));

            // The duplicate check is per kind, so one IN_OUTRECHARGENO can be booked once as a
            // top-up and once as a withdrawal. Code "05" is shared with the empty-order refusal.
            q.set_sql(
                "select count(*) as N from BM_YJJLS0 where JYLX00=:JYLX00 and WBDDH0=:WBDDH0");
            q.param("JYLX00", kind);
            q.param("WBDDH0", order);
            q.open();
            if (q.field("N").as_float() > 0) throw Refusal{"05", "订单[" + order + "]已入账"};
            q.close();

            // Withdrawals keep a 0.005 tolerance. With balance 9.99 and amount 10.00, 9.995 < 10
            // is true, so code "06" is returned. With balance 10.00 and amount 10.004, the
            // withdrawal is booked and leaves a balance of -0.004.
            if (!top_up && account.balance + 0.005 < amount) {
                throw Refusal{"06",
                              "账户余额不足(余额" + text::FloatTostr_bd(account.balance) + ")"};
            }
            // The journal gets the same signed amount, so withdrawals appear as negative JYJE00
            // next to the resulting ZHYE00.
            const double balance = account.balance + (top_up ? amount : -amount);
            set_balance(q, account, balance);

            // The serial and the time are taken in one select, so OUT_TRACENO and OUT_TRACETIME
            // match the journal row exactly.
            q.set_sql(
                "select SQ_BM_YJJLS0_JYLSH0.NextVal as JYLSH0, datetime('now','localtime') as "
                "JYSJ00 from dual");
            q.open();
            const std::string trace = q.field("JYLSH0").as_string();
            const std::string time = q.field("JYSJ00").as_string();
            q.close();

            q.set_sql(
                "insert into BM_YJJLS0 (JYLSH0, JYLX00, ZHLX00, KLX000, KH0000, BRID00, ZYID00, "
                "CZLX00, QDLX00, TKJYLX, JYJE00, ZHYE00, WBDDH0, POSJY0, CZY000, CZYXM0, BZ0000, "
                "JYSJ00) values (:JYLSH0, :JYLX00, :ZHLX00, :KLX000, :KH0000, :BRID00, :ZYID00, "
                ":CZLX00, :QDLX00, :TKJYLX, :JYJE00, :ZHYE00, :WBDDH0, :POSJY0, :CZY000, "
                ":CZYXM0, :BZ0000, :JYSJ00)");
            q.param("JYLSH0", trace);
            q.param("JYLX00", kind);
            q.param("ZHLX00", account.type);
            q.param("KLX000", text_in(params, "IN_CARDTYPE"));
            q.param("KH0000", text_in(params, "IN_CARDNO"));
            q.param("BRID00", account.patient);
            q.param("ZYID00", account.admission);
            q.param("CZLX00", text_in(params, top_up ? "IN_DEPOSITTYPE" : "IN_WITHDRAWTYPE"));
            q.param("QDLX00", text_in(params, "IN_CHANNELTYPE"));
            q.param("TKJYLX", text_in(params, "IN_TKJYLX"));
            q.param("JYJE00", top_up ? amount : -amount);
            q.param("ZHYE00", balance);
            q.param("WBDDH0", order);
            q.param("POSJY0", text_in(params, "IN_POSTRANS"));
            q.param("CZY000", text_in(params, "IN_OPERETORID"));
            q.param("CZYXM0", text_in(params, "IN_OPERETORNAME"));
            q.param("BZ0000", text_in(params, "IN_NOTES"));
            q.param("JYSJ00", time);
            q.exec();

            // Return code "00" is the only success code. The caller gets the new balance and the
            // trace serial.
            hisdb_params_set_text(params, "OUT_RETCODE", HISDB_OUT, "00");
            hisdb_params_set_text(params, "OUT_RETMSG", HISDB_OUT,
                                  top_up ? "充值成功" : "退款成功");
            hisdb_params_set_double(params, "OUT_BALANCE", HISDB_OUT, balance);
            hisdb_params_set_text(params, "OUT_TRACETIME", HISDB_OUT, time.c_str());
            hisdb_params_set_text(params, "OUT_TRACENO", HISDB_OUT, trace.c_str());
        } catch (const Refusal& refusal) {
            // On a refusal OUT_BALANCE is 0, not the account's balance, and the trace outputs are
            // empty.
            hisdb_params_set_text(params, "OUT_RETCODE", HISDB_OUT, refusal.code);
            hisdb_params_set_text(params, "OUT_RETMSG", HISDB_OUT, refusal.message.c_str());
            hisdb_params_set_double(params, "OUT_BALANCE", HISDB_OUT, 0);
            hisdb_params_set_text(params, "OUT_TRACETIME", HISDB_OUT, "");
            hisdb_params_set_text(params, "OUT_TRACENO", HISDB_OUT, "");
        }
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

// Top-up entry point: calls book with top_up true, so JYLX00 is 'CZ' and the IN_DEPOSITTYPE type
// is used.
int SP_PAY_YJJ_ZHCZ(hisdb* db, hisdb_params* params, void*) {
    return book(db, params, true);
}

// Withdrawal entry point: calls book with top_up false, so JYLX00 is 'TK' and the IN_WITHDRAWTYPE
// type is used.
int SP_PAY_YJJ_ZHTK(hisdb* db, hisdb_params* params, void*) {
    return book(db, params, false);
}

void check_status(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

// If the first registration fails, check_status throws db::Error with the connection's message and
// the second procedure is not registered.
void register_prepaid_account_procedures(hisdb* db) {
    check_status(db, hisdb_register_procedure(db, "SP_PAY_YJJ_ZHCZ", SP_PAY_YJJ_ZHCZ, nullptr));
    check_status(db, hisdb_register_procedure(db, "SP_PAY_YJJ_ZHTK", SP_PAY_YJJ_ZHTK, nullptr));
}

}  // namespace refhis::sqlite_ref
