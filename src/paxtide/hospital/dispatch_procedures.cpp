// The host object's stored-procedure steps of the vendor dispatch: the
// in-hospital registration and confirmation of a channel order, and the
// wristband bedside-card procedures. Each answers with the procedure's state
// and turns a database error into state 0 with a fixed message.
#include <exception>
#include <string>

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/pay_main.h"

namespace paxtide {
namespace {

// Reply codes that register_order and confirm_order put in FReCode. kSuccess is used only when the
// procedure's state is exactly 1. kFail is used for any other state and for a thrown exception.
constexpr std::string_view kSuccess = "success";
constexpr std::string_view kFail = "fail";

// Writes one line to the non-tax log under TJyxx.Log_Title, and only when TJyxx.Log_Open is
// exactly "Y"; any other value, lower-case "y" included, skips logging. The result is printed
// through text::FloatTostr_bd.
void log_result(std::string_view method, double result, const text::Counted& code,
                const text::Counted& message) {
    if (TJyxx.Log_Open != "Y") return;
    WriteNonTaxLog("◆调用方法(" + std::string(method) + ")返回值:Result(0:失败 1:成功)=[" +
                       text::FloatTostr_bd(result) + "]返回码=[" + code.str() + "]错误信息=[" +
                       message.str() + "]",
                   TJyxx.Log_Title);
}

// Per-method settings for register_order and confirm_order. method is the name shown in the log
// line. failure_text is the message handed to procedure_failure when the call throws.
struct ProcedureStep {
    std::string_view method;
    std::string_view failure_text;
    // The inpatient procedures never commit: the caller does.
    bool inpatient;
    // The dispatcher's registration also sends the cheque, channel and
    // detail fields; the in-hospital channel's does not, and never commits.
    bool dispatch = true;
};

// Value bound to PCOMMIT: "N" when inpatient is set or dispatch is cleared, otherwise the text of
// TJyxx.COMMIT. For example, {inpatient=false, dispatch=false} still gives "N", whatever
// TJyxx.COMMIT holds.
std::string commit_flag(const ProcedureStep& step) {
    return step.inpatient || !step.dispatch ? std::string("N") : TJyxx.COMMIT.str();
}

// Runs a registration procedure and returns its PZXZT00 state. The reply code and message are
// cleared up front so they never carry an earlier call's values. FDDLSH0 is not cleared here; it
// is written only once exec has returned. Every path, success or failure, ends in log_result.
double register_order(db::StoredProc& sp, const ProcedureStep& step, double AJKLXBH,
                      text::Counted& FDDLSH0, text::Counted& FReCode, text::Counted& FERRMSG) {
    FReCode.clear();
    FERRMSG.clear();
    double result = 0;
    try {
        // sp is the same procedure object on every call of a given method, so its earlier bindings
        // are dropped before the new inputs and outputs are declared.
        sp.clear();
        bind_registration_inputs(sp, AJKLXBH, step.dispatch);
        sp.in("PCOMMIT", commit_flag(step));
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PDDLSH0", HISDB_TEXT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        // Any state other than 1, such as 0 or 2, is reported as kFail, but the number itself is
        // returned to the caller unchanged.
        result = sp.number("PZXZT00");
        FDDLSH0 = text::Trim(sp.text("PDDLSH0"));
        FERRMSG = procedure_message(sp.text("PERRMSG"));
        FReCode = result == 1 ? kSuccess : kFail;
    } catch (const std::exception& e) {
        FReCode = kFail;
        FERRMSG = procedure_failure(step.failure_text, e);
        result = 0;
    }
    log_result(step.method, result, FReCode, FERRMSG);
    return result;
}

// Confirms order ADDLSH0 with the same clear, bind, exec, read and log sequence as register_order.
// The serial is bound as PDDLSH0 ahead of the order inputs, and there is no serial output.
double confirm_order(db::StoredProc& sp, const ProcedureStep& step, std::string_view ADDLSH0,
                     double AJKLXBH, text::Counted& FReCode, text::Counted& FERRMSG) {
    FReCode.clear();
    FERRMSG.clear();
    double result = 0;
    try {
        sp.clear();
        sp.in("PDDLSH0", ADDLSH0);
        bind_order_inputs(sp, AJKLXBH);
        sp.in("PCOMMIT", commit_flag(step));
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        result = sp.number("PZXZT00");
        FERRMSG = procedure_message(sp.text("PERRMSG"));
        FReCode = result == 1 ? kSuccess : kFail;
    } catch (const std::exception& e) {
        FReCode = kFail;
        FERRMSG = procedure_failure(step.failure_text, e);
        result = 0;
    }
    log_result(step.method, result, FReCode, FERRMSG);
    return result;
}

// Shared body of the four TESSEL and JKT procedures. Apart from AJKLXBH, every input comes from
// the transaction context TJyxx, and PCOMMIT always follows TJyxx.COMMIT. Unlike register_order,
// it clears FDDLSH0 first, takes its reply code from the procedure's PRECODE and writes no log
// line.
double prepaid_step(db::StoredProc& sp, std::string_view procedure, double AJKLXBH,
                    text::Counted& FDDLSH0, text::Counted& FReCode, text::Counted& FERRMSG) {
    FDDLSH0.clear();
    FReCode.clear();
    FERRMSG.clear();
    try {
        sp.clear();
        sp.in("PJKLXBH", AJKLXBH);
        sp.in("PBRID00", TJyxx.BRID00);
        sp.in("PCARDNO", TJyxx.cardNo);
        sp.in("PCZY000", TJyxx.CZY000);
        sp.in("PCZYXM0", TJyxx.CZYXM0.str());
        sp.in("PMZZYBZ", TJyxx.MZZYBZ);
        sp.in("PINCS00", TJyxx.InData);
        sp.in("PCOMMIT", TJyxx.COMMIT.str());
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PDDLSH0", HISDB_TEXT);
        sp.out("PRECODE", HISDB_TEXT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        FDDLSH0 = text::Trim(sp.text("PDDLSH0"));
        // The procedure's own reply code, trimmed and then cut by text::gbk_cut to a length of 20.
        FReCode = text::gbk_cut(text::Trim(sp.text("PRECODE")), 20);
        FERRMSG = procedure_message(sp.text("PERRMSG"));
        return sp.number("PZXZT00");
    } catch (const std::exception& e) {
        // On an exception the code is the fixed "99" rather than anything from PRECODE, and the
        // state returned is 0.
        FReCode = "99";
        FERRMSG = procedure_failure("DLL执行过程" + std::string(procedure) + "异常！", e);
        return 0;
    }
}

// Binds every WristbandOrder input, PCOMMIT included, so the caller's order alone decides whether
// the procedure commits. The caller declares the outputs after this.
void bind_wristband(db::StoredProc& sp, const TFrmPayMain::WristbandOrder& o) {
    sp.in("PJKLXBH", o.AJKLXBH);
    sp.in("PBRID00", o.ABRID00);
    sp.in("PZYGHID", o.AZYGHID);
    sp.in("PZYHGHH", o.AZYHGHH);
    sp.in("PCZY000", o.ACZY000);
    sp.in("PCZYXM0", o.ACZYXM0);
    sp.in("PCZYKS0", o.ACZYKS0);
    sp.in("PMZZYBZ", o.AMZZYBZ);
    sp.in("PCJBM00", o.ACJBM00);
    sp.in("PJKQQCS", o.AJKQQCS);
    sp.in("PKCCS00", o.AKCCS00);
    sp.in("PCOMMIT", o.ACOMMIT);
}

}  // namespace

// With inpatient false and dispatch at its default of true, PCOMMIT follows TJyxx.COMMIT.
double TFrmPayMain::Exe_DLL_SP_SF_PAY_YNZFRZ(double AJKLXBH, text::Counted& FDDLSH0,
                                             text::Counted& FReCode, text::Counted& FERRMSG) {
    return register_order(
        DLL_SP_SF_PAY_YNZFRZ,
        {"Exe_DLL_SP_SF_PAY_YNZFRZ", "DLL执行过程SP_SF_PAY_YZZFRZ异常！", false}, AJKLXBH,
        FDDLSH0, FReCode, FERRMSG);
}

// Same registration as the outpatient method but against DLL_SP_ZY_PAY_YNZFRZ, with inpatient set,
// which forces PCOMMIT to "N".
double TFrmPayMain::Exe_DLL_SP_ZY_PAY_YNZFRZ(double AJKLXBH, text::Counted& FDDLSH0,
                                             text::Counted& FReCode, text::Counted& FERRMSG) {
    return register_order(
        DLL_SP_ZY_PAY_YNZFRZ,
        {"Exe_DLL_SP_ZY_PAY_YNZFRZ", "DLL执行过程SP_ZY_PAY_YZZFRZ异常！", true}, AJKLXBH,
        FDDLSH0, FReCode, FERRMSG);
}

double TFrmPayMain::Exe_DLL_SP_SF_PAY_YNZFQR(std::string_view ADDLSH0, text::Counted& FReCode,
                                             text::Counted& FERRMSG, double AJKLXBH) {
    return confirm_order(
        DLL_SP_SF_PAY_YNZFQR,
        {"Exe_DLL_SP_SF_PAY_YNZFQR", "DLL执行过程SP_SF_PAY_YNZFQR异常！", false}, ADDLSH0,
        AJKLXBH, FReCode, FERRMSG);
}

double TFrmPayMain::Exe_DLL_SP_ZY_PAY_YNZFQR(std::string_view ADDLSH0, text::Counted& FReCode,
                                             text::Counted& FERRMSG, double AJKLXBH) {
    return confirm_order(
        DLL_SP_ZY_PAY_YNZFQR,
        {"Exe_DLL_SP_ZY_PAY_YNZFQR", "DLL执行过程SP_ZY_PAY_YNZFQR异常！", true}, ADDLSH0,
        AJKLXBH, FReCode, FERRMSG);
}

// Both flags are false, so commit_flag gives "N" and register_order passes dispatch false on to
// bind_registration_inputs.
double TFrmPayMain::Exe_SP_SF_PAY_YNZFRZ(double AJKLXBH, text::Counted& FDDLSH0,
                                         text::Counted& FReCode, text::Counted& FERRMSG) {
    return register_order(
        SP_SF_PAY_YNZFRZ,
        {"Exe_SP_SF_PAY_YNZFRZ", "DLL执行过程SP_SF_PAY_YZZFRZ异常！", false, false}, AJKLXBH,
        FDDLSH0, FReCode, FERRMSG);
}

double TFrmPayMain::Exe_SP_SF_PAY_YNZFQR(std::string_view ADDLSH0, double AJKLXBH,
                                         text::Counted& FReCode, text::Counted& FERRMSG) {
    return confirm_order(
        SP_SF_PAY_YNZFQR,
        {"Exe_SP_SF_PAY_YNZFQR", "DLL执行过程SP_SF_PAY_YNZFQR异常！", false, false}, ADDLSH0,
        AJKLXBH, FReCode, FERRMSG);
}

double TFrmPayMain::Exe_SP_TESSEL_YJJPTJK(double AJKLXBH, text::Counted& FDDLSH0,
                                          text::Counted& FReCode, text::Counted& FERRMSG) {
    return prepaid_step(SP_TESSEL_YJJPTJK, "SP_TESSEL_YJJPTJK", AJKLXBH, FDDLSH0, FReCode,
                        FERRMSG);
}

double TFrmPayMain::Exe_SP_TESSEL_YJJYCCZ(double AJKLXBH, text::Counted& FDDLSH0,
                                          text::Counted& FReCode, text::Counted& FERRMSG) {
    return prepaid_step(SP_TESSEL_YJJYCCZ, "SP_TESSEL_YJJYCCZ", AJKLXBH, FDDLSH0, FReCode,
                        FERRMSG);
}

double TFrmPayMain::Exe_SP_JKT_YJJPTJK(double AJKLXBH, text::Counted& FDDLSH0,
                                       text::Counted& FReCode, text::Counted& FERRMSG) {
    return prepaid_step(SP_JKT_YJJPTJK, "SP_JKT_YJJPTJK", AJKLXBH, FDDLSH0, FReCode, FERRMSG);
}

double TFrmPayMain::Exe_SP_JKT_YJJYCCZ(double AJKLXBH, text::Counted& FDDLSH0,
                                       text::Counted& FReCode, text::Counted& FERRMSG) {
    return prepaid_step(SP_JKT_YJJYCCZ, "SP_JKT_YJJYCCZ", AJKLXBH, FDDLSH0, FReCode, FERRMSG);
}

// Registers a wristband order. ADDLSH0 receives the trimmed serial and the PZXZT00 state is
// returned; nothing is logged.
double TFrmPayMain::Exe_SP_ZY_WDFCTK_JKRZ00(const WristbandOrder& order, text::Counted& ADDLSH0,
                                            text::Counted& AERRMSG) {
    ADDLSH0.clear();
    AERRMSG.clear();
    try {
        db::StoredProc& sp = SP_ZY_WDFCTK_JKRZ00;
        sp.clear();
        bind_wristband(sp, order);
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PDDLSH0", HISDB_TEXT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        ADDLSH0 = text::Trim(sp.text("PDDLSH0"));
        AERRMSG = procedure_message(sp.text("PERRMSG"));
        return sp.number("PZXZT00");
    } catch (const std::exception& e) {
        // ADDLSH0 is assigned before the message and state are read. If either read throws,
        // clearing it again means the caller gets an empty serial along with state 0.
        ADDLSH0.clear();
        AERRMSG = procedure_failure("DLL执行过程SP_ZY_WDFCTK_JKRZ00异常！", e);
        return 0;
    }
}

// Confirms wristband order ADDLSH0. PDDLSH0 is bound first, then the same inputs as the
// registration, with only the state and message as outputs.
double TFrmPayMain::Exe_SP_ZY_WDFCTK_JKQR00(std::string_view ADDLSH0, const WristbandOrder& order,
                                            text::Counted& AERRMSG) {
    AERRMSG.clear();
    try {
        db::StoredProc& sp = SP_ZY_WDFCTK_JKQR00;
        sp.clear();
        sp.in("PDDLSH0", ADDLSH0);
        bind_wristband(sp, order);
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        AERRMSG = procedure_message(sp.text("PERRMSG"));
        return sp.number("PZXZT00");
    } catch (const std::exception& e) {
        AERRMSG = procedure_failure("DLL执行过程SP_ZY_WDFCTK_JKQR00异常！", e);
        return 0;
    }
}

// The procedure has three inputs and no outputs, so success is inferred: 1 whenever exec returns
// without throwing, otherwise 0 with a message. AERRMSG stays empty on success.
double TFrmPayMain::Exc_SP_ZY_SCQROVMWDH(std::string_view AZYHGHH, double ACZY000,
                                         double AZYGHID, text::Counted& AERRMSG) {
    AERRMSG.clear();
    try {
        db::StoredProc& sp = SP_ZY_SCQROVMWDH;
        sp.clear();
        sp.in("PZYGHID", AZYGHID);
        sp.in("PZYHGHH", AZYHGHH);
        sp.in("PCZY000", ACZY000);
        sp.exec();
        return 1;
    } catch (const std::exception& e) {
        AERRMSG = procedure_failure("DLL执行过程SP_ZY_SCQROVMWDH异常！", e);
        return 0;
    }
}

}  // namespace paxtide
