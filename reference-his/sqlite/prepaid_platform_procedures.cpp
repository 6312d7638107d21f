// The prepaid platforms' bookings on the patients' prepaid accounts: a
// top-up made on a platform (TESSEL or JKT) and a recharge of the one-card
// account, booked by the procedures the prepaid platform export calls.
//
// The platform hands its transaction over in PINCS00 as fields separated by
// "|": amount|platform serial|remark. The amount is what the patient paid
// (positive); the platform serial identifies the transaction on the platform
// and is booked at most once; the remark goes into the journal.
#include <exception>
#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"
#include "sqlite/procedure_support.h"
#include "sqlite/procedures.h"

namespace refhis::sqlite_ref {
namespace {

struct Refusal {
    const char* code;
    std::string message;
};

// Which procedure books: the platform (journal channel type QDLX00) and the
// kind of booking (deposit type CZLX00).
struct Platform {
    const char* channel;  // 'TS' TESSEL, 'JK' JKT
    const char* kind;     // 'PT' platform top-up, 'YC' one-card recharge
};

Platform kTesselTopUp{"TS", "PT"};
Platform kTesselRecharge{"TS", "YC"};
Platform kJktTopUp{"JK", "PT"};
Platform kJktRecharge{"JK", "YC"};

// The account a booking goes to: the patient's outpatient account
// (SF_BRZHXX, type '01'), or on the inpatient side the deposit account of the
// patient's admission still in hospital (ZY_YJJZH0, type '02').
struct Account {
    std::string type;
    double patient = 0;
    double admission = 0;
    double balance = 0;
};

// The card must be an active card, and the patient's own when the caller
// names the patient: a top-up booked on somebody else's account is money
// the cashier has to chase.
double card_owner(db::Query& q, double patient, const std::string& card) {
    if (patient > 0) {
        q.set_sql("select BRID00 from BM_BRXXB0 where BRID00=:BRID00");
        q.param("BRID00", patient);
        q.open();
        if (q.eof()) {
            throw Refusal{"01", "病人信息不存在(BRID00=" + text::FloatTostr_bd(patient) + ")"};
        }
        q.close();
    }
    q.set_sql(
        "select BRID00 from IC_YHXX00 where ZT0000='1' and (trim(KMH000)=:KH or trim(ICKH00)=:KH) "
        "order by BRID00 limit 1");
    q.param("KH", card);
    q.open();
    if (card.empty() || q.eof()) throw Refusal{"01", "卡号[" + card + "]不存在或已停用"};
    const double owner = q.field("BRID00").as_float();
    q.close();
    if (patient > 0 && owner != patient) {
        throw Refusal{
            "01", "卡号[" + card + "]不是病人(BRID00=" + text::FloatTostr_bd(patient) + ")的卡"};
    }
    return owner;
}

Account find_account(db::Query& q, const std::string& side, double patient) {
    Account a;
    a.patient = patient;
    if (side == "0") {
        a.type = "01";
        q.set_sql(
            "insert or ignore into SF_BRZHXX (BRID00, ZHYE00, TYJE00) values (:BRID00, 0, 0)");
        q.param("BRID00", patient);
        q.exec();
        q.set_sql("select nvl(ZHYE00,0) as ZHYE00 from SF_BRZHXX where BRID00=:BRID00");
        q.param("BRID00", patient);
    } else if (side == "1") {
        a.type = "02";
        q.set_sql(
            "select ZYID00 from ZY_BRXXB0 where BRID00=:BRID00 and nvl(trim(CYRQ00),'')='' "
            "order by ZYID00 desc limit 1");
        q.param("BRID00", patient);
        q.open();
        if (q.eof()) throw Refusal{"04", "病人没有在院的住院登记,不能充值住院预交金"};
        a.admission = q.field("ZYID00").as_float();
        q.close();
        q.set_sql(
            "insert or ignore into ZY_YJJZH0 (ZYID00, BRID00, ZHYE00) values (:ZYID00, :BRID00, "
            "0)");
        q.param("ZYID00", a.admission);
        q.param("BRID00", patient);
        q.exec();
        q.set_sql("select nvl(ZHYE00,0) as ZHYE00 from ZY_YJJZH0 where ZYID00=:ZYID00");
        q.param("ZYID00", a.admission);
    } else {
        throw Refusal{"05", "门诊住院标志[" + side + "]无效"};
    }
    q.open();
    a.balance = q.field("ZHYE00").as_float();
    q.close();
    return a;
}

// Inputs PJKLXBH, PBRID00, PCARDNO, PCZY000, PCZYXM0, PMZZYBZ, PINCS00,
// PCOMMIT ('Y' commits); outputs PZXZT00 (1 booked, 0 refused), PDDLSH0 (the
// journal's trace number), PRECODE ('00' booked; '01' unknown patient or
// card, '02' bad amount, '03' no platform serial, '04' not in hospital, '05'
// bad side, '06' booked already), PERRMSG.
int book(hisdb* db, hisdb_params* params, void* user) {
    const Platform& platform = *static_cast<const Platform*>(user);
    try {
        const std::string card = text_in(params, "PCARDNO");
        const std::string transaction = text_in(params, "PINCS00");
        const std::string amount_field = text::Trim(text::ReturnIndexEh(transaction, "|", 1));
        const std::string serial = text::Trim(text::ReturnIndexEh(transaction, "|", 2));
        db::Query q(db);
        try {
            const double patient = card_owner(q, hisdb_params_double(params, "PBRID00"), card);
            const double amount = text::strToFloat_bd(amount_field);
            if (!(amount > 0)) throw Refusal{"02", "充值金额[" + amount_field + "]无效"};
            if (serial.empty()) throw Refusal{"03", "平台流水号不能为空"};
            const Account account = find_account(q, text_in(params, "PMZZYBZ"), patient);
            q.set_sql("select count(*) as N from BM_YJJLS0 where JYLX00='CZ' and WBDDH0=:WBDDH0");
            q.param("WBDDH0", serial);
            q.open();
            if (q.field("N").as_float() > 0)
                throw Refusal{"06", "平台流水号[" + serial + "]已入账"};
            q.close();

            const double balance = account.balance + amount;
            if (account.type == "01") {
                q.set_sql("update SF_BRZHXX set ZHYE00=:ZHYE00 where BRID00=:KEY");
                q.param("KEY", account.patient);
            } else {
                q.set_sql("update ZY_YJJZH0 set ZHYE00=:ZHYE00 where ZYID00=:KEY");
                q.param("KEY", account.admission);
            }
            q.param("ZHYE00", balance);
            q.exec();

            q.set_sql("select SQ_BM_YJJLS0_JYLSH0.NextVal as JYLSH0 from dual");
            q.open();
            const std::string trace = text::Trim(q.field("JYLSH0").as_string());
            q.close();
            q.set_sql(
                "insert into BM_YJJLS0 (JYLSH0, JYLX00, ZHLX00, KLX000, KH0000, BRID00, ZYID00, "
                "CZLX00, QDLX00, TKJYLX, JYJE00, ZHYE00, WBDDH0, POSJY0, CZY000, CZYXM0, BZ0000, "
                "JYSJ00) values (:JYLSH0, 'CZ', :ZHLX00, '', :KH0000, :BRID00, :ZYID00, :CZLX00, "
                ":QDLX00, '', :JYJE00, :ZHYE00, :WBDDH0, '', :CZY000, :CZYXM0, :BZ0000, "
                "datetime('now','localtime'))");
            q.param("JYLSH0", trace);
            q.param("ZHLX00", account.type);
            q.param("KH0000", card);
            q.param("BRID00", account.patient);
            q.param("ZYID00", account.admission);
            q.param("CZLX00", platform.kind);
            q.param("QDLX00", platform.channel);
            q.param("JYJE00", amount);
            q.param("ZHYE00", balance);
            q.param("WBDDH0", serial);
            q.param("CZY000", text::FloatTostr_bd(hisdb_params_double(params, "PCZY000")));
            q.param("CZYXM0", text_in(params, "PCZYXM0"));
            q.param("BZ0000", text::Trim(text::ReturnIndexEh(transaction, "|", 3)));
            q.exec();

            if (text_in(params, "PCOMMIT") == "Y") db::exec(db, "COMMIT");
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
            hisdb_params_set_text(params, "PDDLSH0", HISDB_OUT, trace.c_str());
            hisdb_params_set_text(params, "PRECODE", HISDB_OUT, "00");
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        } catch (const Refusal& refusal) {
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 0);
            hisdb_params_set_text(params, "PDDLSH0", HISDB_OUT, "");
            hisdb_params_set_text(params, "PRECODE", HISDB_OUT, refusal.code);
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, refusal.message.c_str());
        }
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

void check_status(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

void register_prepaid_platform_procedures(hisdb* db) {
    check_status(db, hisdb_register_procedure(db, "SP_TESSEL_YJJPTJK", book, &kTesselTopUp));
    check_status(db, hisdb_register_procedure(db, "SP_TESSEL_YJJYCCZ", book, &kTesselRecharge));
    check_status(db, hisdb_register_procedure(db, "SP_JKT_YJJPTJK", book, &kJktTopUp));
    check_status(db, hisdb_register_procedure(db, "SP_JKT_YJJYCCZ", book, &kJktRecharge));
}

}  // namespace refhis::sqlite_ref
