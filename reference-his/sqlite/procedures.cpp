#include "sqlite/procedures.h"

#include <cmath>
#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"

namespace refhis::sqlite_ref {
namespace {

// SP_ZY_PAY_YNCYJSSJXR: at a discharge settlement whose refund goes back
// inside the hospital first, hold the refund amount |PJFJE00| on the
// admission (ZY_BRXXB0.TYJE00) and mark the order's log row as held, so the
// cashier cannot pay the same money out twice while the channel refund is
// pending. Inputs PDDLSH0, PJKLXBH, PBRID00, PZYGHID, PZYHGHH, PCZY000,
// PCZYXM0, PMZZYBZ, PJFBZ00, PZFFS00, PZFFSMC, PJFJE00, PCOMMIT; outputs
// PZXZT00 (1 held, 0 refused) and PERRMSG.
int SP_ZY_PAY_YNCYJSSJXR(hisdb* db, hisdb_params* params, void*) {
    try {
        const double admission = hisdb_params_double(params, "PZYGHID");
        const double patient = hisdb_params_double(params, "PBRID00");
        const double amount = std::fabs(hisdb_params_double(params, "PJFJE00"));

        db::Query q(db);
        q.set_sql(patient > 0
                      ? "select ZYID00 from ZY_BRXXB0 where ZYID00=:ZYID00 and BRID00=:BRID00"
                      : "select ZYID00 from ZY_BRXXB0 where ZYID00=:ZYID00");
        q.param("ZYID00", admission);
        if (patient > 0) q.param("BRID00", patient);
        q.open();
        if (q.eof()) {
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 0);
            const std::string message =
                "住院登记信息不存在(ZYID00=" + text::FloatTostr_bd(admission) +
                ",BRID00=" + text::FloatTostr_bd(patient) + ")";
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, message.c_str());
            return HISDB_OK;
        }

        q.set_sql("update ZY_BRXXB0 set TYJE00=nvl(TYJE00,0)+:TKDJJE where ZYID00=:ZYID00");
        q.param("TKDJJE", amount);
        q.param("ZYID00", admission);
        q.exec();

        q.set_sql("update BM_ZFRZ00 set TKJYLX='DJ',TKDJJE=:TKDJJE where DDLSH0=:DDLSH0");
        q.param("TKDJJE", amount);
        q.param("DDLSH0", hisdb_params_text(params, "PDDLSH0"));
        q.exec();

        if (text::Trim(hisdb_params_text(params, "PCOMMIT")) == "Y") db::exec(db, "COMMIT");
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

void check(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

// ---- refunds inside the hospital around an object channel's refund --------

namespace {

// The order's log row, or an error message when there is none.
bool order_exists(hisdb* db, const std::string& serial) {
    db::Query q(db);
    q.set_sql("select DDLSH0 from BM_ZFRZ00 where DDLSH0=:DDLSH0");
    q.param("DDLSH0", serial);
    q.open();
    return !q.eof();
}

void finish(hisdb* db, hisdb_params* params, double state, const std::string& message) {
    if (state != 0 && text::Trim(hisdb_params_text(params, "PCOMMIT")) == "Y") {
        db::exec(db, "COMMIT");
    }
    hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, state);
    hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, message.c_str());
}

void mark_order(hisdb* db, const std::string& serial, const char* assignments, double amount) {
    db::Query q(db);
    q.set_sql(std::string("update BM_ZFRZ00 set ") + assignments + " where DDLSH0=:DDLSH0");
    q.param("DDLSH0", serial);
    if (std::string(assignments).find(":TKDJJE") != std::string::npos) q.param("TKDJJE", amount);
    q.exec();
}

template <class Body>
int guarded_procedure(hisdb_params* params, Body&& body) {
    try {
        body();
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

// SP_SF_PAY_YNZFQR: confirms an order (no mode, or mode "0"), or takes one
// step of the hospital's refund modes PYNZXMS: "1" refund inside the
// hospital first, "2" confirm such a refund, "3" turn a failed one into cash,
// "4" hold the amount, "5" release it. PQTBYCS is the caller's label.
// Outputs PZXZT00 (1 done, 0 refused) and PERRMSG.
int SP_SF_PAY_YNZFQR(hisdb* db, hisdb_params* params, void*) {
    return guarded_procedure(params, [&] {
        const std::string serial = text::Trim(hisdb_params_text(params, "PDDLSH0"));
        const std::string mode = text::Trim(hisdb_params_text(params, "PYNZXMS"));
        const double amount = std::fabs(hisdb_params_double(params, "PJFJE00"));
        if (!order_exists(db, serial)) return finish(db, params, 0, "订单[" + serial + "]不存在");
        if (mode.empty() || mode == "0" || mode == "2") {
            mark_order(db, serial, "ZXZTBZ='1'", amount);
        } else if (mode == "1") {
            if (text::Trim(hisdb_params_text(params, "PJFBZ00")) != "1") {
                return finish(db, params, 0, "只有退款订单可以院内优先退款");
            }
            mark_order(db, serial, "TQTK00='1',JYLXMC='院内优先退款'", amount);
        } else if (mode == "3") {
            mark_order(db, serial, "ZXZTBZ='1',JYLXMC='优先退款异常转现金'", amount);
        } else if (mode == "4") {
            mark_order(db, serial, "TKJYLX='DJ',TKDJJE=:TKDJJE", amount);
        } else if (mode == "5") {
            mark_order(db, serial, "TKJYLX='JD',TKDJJE=0", amount);
        } else {
            return finish(db, params, 0, "未知的退款模式[" + mode + "]");
        }
        finish(db, params, 1, "");
    });
}

// SP_SF_PAY_YNVMTK: refunds an outpatient order inside the hospital before
// the channel refunds it (the order is marked TQTK00 '1').
int SP_SF_PAY_YNVMTK(hisdb* db, hisdb_params* params, void*) {
    return guarded_procedure(params, [&] {
        const std::string serial = text::Trim(hisdb_params_text(params, "PDDLSH0"));
        if (!order_exists(db, serial)) return finish(db, params, 0, "订单[" + serial + "]不存在");
        mark_order(db, serial, "TQTK00='1',JYLXMC='院内优先退款'", 0);
        finish(db, params, 1, "");
    });
}

// SP_SF_PAY_YNZFHG / SP_ZY_PAY_YNZFHG: the channel refused a refund the
// hospital had already made inside: the in-hospital refund is undone.
int SP_PAY_YNZFHG(hisdb* db, hisdb_params* params, void*) {
    return guarded_procedure(params, [&] {
        const std::string serial = text::Trim(hisdb_params_text(params, "PDDLSH0"));
        if (!order_exists(db, serial)) return finish(db, params, 0, "订单[" + serial + "]不存在");
        mark_order(db, serial, "TQTK00='0',JYLXMC='院内优先退款已回滚'", 0);
        finish(db, params, 1, "院内优先退款已回滚");
    });
}

// SF_ZY_PAY_OTHER(patient, visit id, visit number, operator, operator name,
// side, direction, method, method name, amount, barcode, refund order,
// terminal, channel, interface name, request, detail code, department):
// the messages of a bank terminal the cashier's desk sends besides payments.
// For "签到" (sign-in) the terminal's fixed-width request: terminal number
// and operator, 20 characters each, and the transaction code "00". NULL for
// anything else.
int SF_ZY_PAY_OTHER(hisdb*, hisdb_params* args, void*) {
    return guarded_procedure(args, [&] {
        if (text::Trim(hisdb_params_text(args, "15")) != "签到") {
            hisdb_params_declare(args, "result", HISDB_OUT, HISDB_TEXT);
            return;
        }
        const std::string message = text::rpad(text::Trim(hisdb_params_text(args, "13")), 20, ' ') +
                                    text::rpad(text::Trim(hisdb_params_text(args, "4")), 20, ' ') +
                                    "00";
        hisdb_params_set_text(args, "result", HISDB_OUT, message.c_str());
    });
}

void register_refund_procedures(hisdb* db) {
    check(db, hisdb_register_procedure(db, "SP_SF_PAY_YNZFQR", SP_SF_PAY_YNZFQR, nullptr));
    // The inpatient confirmation is the same step on the same order log.
    check(db, hisdb_register_procedure(db, "SP_ZY_PAY_YNZFQR", SP_SF_PAY_YNZFQR, nullptr));
    check(db, hisdb_register_procedure(db, "SP_SF_PAY_YNVMTK", SP_SF_PAY_YNVMTK, nullptr));
    check(db, hisdb_register_procedure(db, "SP_SF_PAY_YNZFHG", SP_PAY_YNZFHG, nullptr));
    check(db, hisdb_register_procedure(db, "SP_ZY_PAY_YNZFHG", SP_PAY_YNZFHG, nullptr));
    check(db, hisdb_register_function(db, "SF_ZY_PAY_OTHER", 18, SF_ZY_PAY_OTHER, nullptr));
}

}  // namespace

void register_procedures(hisdb* db) {
    check(db, hisdb_register_procedure(db, "SP_ZY_PAY_YNCYJSSJXR", SP_ZY_PAY_YNCYJSSJXR, nullptr));
    register_payment_log_procedures(db);
    register_prepaid_account_procedures(db);
    register_refund_procedures(db);
    register_channel_order_procedures(db);
    register_prepaid_platform_procedures(db);
    register_reconciliation_procedures(db);
}

}  // namespace refhis::sqlite_ref
