// The host object's stored-procedure steps of the platform-client payment:
// registering the order in the payment log, booking it on the patient's
// prepaid account, and the POS journal. Each answers with the procedure's
// execution state and never lets a database error through.
#include <cmath>
#include <cstdio>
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

// Every FReCode set in this file is one of these two codes, except the interface-type-0 return of
// Exe_SP_SF_PAY_ZFRZ00, which leaves it empty.
constexpr std::string_view kDone = "000000";
constexpr std::string_view kFailed = "999999";

// Writes the opening banner of a method's log block under the transaction's log title; log_end
// writes the result line and the closing banner.
void log_begin(std::string_view method) {
    WriteNonTaxLog(
        "--------------------开始.调用方法(" + std::string(method) + ")----------------------",
        TJyxx.Log_Title);
}

void log_end(std::string_view method, double result, std::string_view code,
             std::string_view message) {
    // The result goes through FloatTostr_bd and the code and message are logged as passed, so a
    // failed step logs 0 with 999999 and the database's text.
    WriteNonTaxLog("调用方法(" + std::string(method) +
                       ")返回值:Result(0:失败 1：成功)=" + text::FloatTostr_bd(result) +
                       " FReCode=" + std::string(code) + " FERRMSG=" + std::string(message),
                   TJyxx.Log_Title);
    WriteNonTaxLog(
        "--------------------结束.调用方法(" + std::string(method) + ")----------------------",
        TJyxx.Log_Title);
}

// Amounts go to the prepaid platform as positive texts with two decimals.
std::string amount_text(double amount) {
    char buffer[64];
    // fabs drops the sign, so -50 and 50 both become "50.00".
    std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(amount));
    return buffer;
}

// The platform's card type from the length of the card number: hospital
// cards have 9 or 12 characters, bank-issued health cards 10.
std::string card_type(const std::string& card_number) {
    // Any other length falls to "03", including the empty number left when the card lookup finds
    // no row.
    const std::size_t length = card_number.size();
    if (length == 9 || length == 12) return "01";
    if (length == 10) return "02";
    return "03";
}

// The prepaid platform's deposit (or withdrawal) type for the payment method.
std::string deposit_type(double method) {
    // A method not listed, e.g. 5, stays "07"; later checks overwrite earlier ones, so the POS
    // test below wins over method 8's "07".
    std::string type = "07";
    if (method == 1) type = "01";
    if (method == 2) type = "03";
    if (method == 8) type = "07";
    if (method == 24) type = "05";
    if (method == 25) type = "04";
    if (method == 28) type = "09";
    // A bank card swiped on the desk's own terminal is booked as a POS deposit.
    if (method == 8 && !TJyxx.YHKSKFS.empty() && TJyxx.YHKSKFS != "POS_OFF") type = "02";
    return type;
}

// Chooses which prepaid procedure run_prepaid_step binds and which of the method-specific inputs
// it adds.
enum class PrepaidStep { top_up, withdrawal };

// Shared body of the top-up and the withdrawal. It resolves the card number from the patient's IC
// card, binds the chosen procedure from TJyxx and TBrxx, runs it and maps OUT_RETCODE "00" to 1. A
// database error is caught and becomes kFailed with procedure_failure's text, so the function
// returns 0 instead of throwing.
double run_prepaid_step(TFrmPayMain& main, PrepaidStep step, std::string_view ADDLSH0,
                        text::Counted& FReCode, text::Counted& FERRMSG) {
    const bool top_up = step == PrepaidStep::top_up;
    const std::string method = top_up ? "Exe_SP_PAY_YJJ_ZHCZ" : "Exe_SP_PAY_YJJ_ZHTK";
    log_begin(method);
    double result = 0;
    try {
        db::Query& q = main.Qrycomm;
        q.set_sql("Select  SF_SF_ICKH00_CARDNO(:lvICKH00)FHXX00  from dual");
        q.param("lvICKH00", TBrxx.ICKH00);
        q.open();
        // An empty result set leaves the card number empty rather than failing.
        const std::string card_number = q.eof() ? "" : text::Trim(q.field("FHXX00").as_string());
        q.close();

        const std::string type = deposit_type(TJyxx.ZFFS00);
        // IN_POSTRANS is kept only when method 8 mapped to "02" and TJyxx.SFMNJH is "Y"; otherwise
        // it is cleared in TJyxx itself, so later steps of the call also see it empty.
        if (!(TJyxx.ZFFS00 == 8 && TJyxx.SFMNJH == "Y" && type == "02")) TJyxx.IN_POSTRANS.clear();

        // When MZZYBZ is "1", the account is identified by the visit number ZYHGHH with card type
        // "05" and account type "02" instead of by the resolved card number.
        const bool inpatient = TJyxx.MZZYBZ == "1";
        db::StoredProc& sp = top_up ? main.SP_PAY_YJJ_ZHCZ : main.SP_PAY_YJJ_ZHTK;
        sp.clear();
        sp.in("IN_OPERETORID", text::FloatTostr_bd(TJyxx.CZY000));
        sp.in("IN_OPERETORNAME", TJyxx.CZYXM0.str());
        sp.in("IN_TERMNO", "");
        sp.in("IN_CARDTYPE", inpatient ? std::string("05") : card_type(card_number));
        sp.in("IN_CARDNO", inpatient ? TJyxx.ZYHGHH.str() : card_number);
        sp.in("IN_ACCOUNTTYPE", inpatient ? "02" : "01");
        sp.in("IN_IDNO", TBrxx.BRZJBH);
        // The same type code goes to IN_DEPOSITTYPE for a top-up and to IN_WITHDRAWTYPE for a
        // withdrawal; only the top-up gets IN_CHANNELTYPE and only the withdrawal gets IN_TKJYLX,
        // because the two procedures take different parameter lists.
        sp.in(top_up ? "IN_DEPOSITTYPE" : "IN_WITHDRAWTYPE", type);
        sp.in("IN_AMOUNT", amount_text(TJyxx.JFJE00));
        if (top_up) sp.in("IN_CHANNELTYPE", "01");
        sp.in("IN_OUTRECHARGENO", ADDLSH0);
        sp.in("IN_RECHARGENO", "");
        sp.in("IN_EXTERNALNO", "");
        sp.in("IN_POSTRANS", TJyxx.IN_POSTRANS);
        sp.in("IN_NOTES", TJyxx.notes);
        if (!top_up) sp.in("IN_TKJYLX", "01");
        // Balance, trace time and trace number are declared as outputs, but only the code and the
        // message are read back.
        sp.out("OUT_RETCODE", HISDB_TEXT);
        sp.out("OUT_RETMSG", HISDB_TEXT);
        sp.out("OUT_BALANCE", HISDB_FLOAT);
        sp.out("OUT_TRACETIME", HISDB_TEXT);
        sp.out("OUT_TRACENO", HISDB_TEXT);
        sp.exec();

        // The code is trimmed, so " 00 " still counts as done and any other code gives 0; the
        // message is trimmed but not cut to 200 bytes.
        result = text::Trim(sp.text("OUT_RETCODE")) == "00" ? 1 : 0;
        FERRMSG = text::Trim(sp.text("OUT_RETMSG"));
        FReCode = result == 1 ? kDone : kFailed;
    } catch (const std::exception& e) {
        FReCode = kFailed;
        FERRMSG = procedure_failure(
            top_up ? "DLL执行过程SP_PAY_YJJ_ZHCZ异常！" : "DLL执行过程SP_PAY_YJJ_ZHTK异常！", e);
        result = 0;
    }
    log_end(method, result, FReCode.str(), FERRMSG.str());
    return result;
}

}  // namespace

// Only AJKLXBH comes from the caller; every other value is read from TJyxx at call time, so the
// context has to be filled before any order procedure is bound.
void bind_order_inputs(db::StoredProc& sp, double AJKLXBH) {
    sp.in("PJKLXBH", AJKLXBH);
    sp.in("PBRID00", TJyxx.BRID00);
    sp.in("PZYGHID", TJyxx.ZYGHID);
    sp.in("PZYHGHH", TJyxx.ZYHGHH.str());
    sp.in("PCZY000", TJyxx.CZY000);
    sp.in("PCZYXM0", TJyxx.CZYXM0.str());
    sp.in("PMZZYBZ", TJyxx.MZZYBZ);
    sp.in("PJFBZ00", TJyxx.JFBZ00);
    sp.in("PZFFS00", TJyxx.ZFFS00);
    sp.in("PZFFSMC", TJyxx.ZFFSMC);
    sp.in("PJFJE00", TJyxx.JFJE00);
}

// Calling bind_order_inputs first gives registration procedures the same leading inputs as every
// other order procedure.
void bind_registration_inputs(db::StoredProc& sp, double AJKLXBH, bool with_vendor_fields) {
    bind_order_inputs(sp, AJKLXBH);
    sp.in("PJZDH00", TJyxx.JZDH00);
    sp.in("PYJDH00", TJyxx.YJDH00);
    sp.in("PFKTM00", TJyxx.FKTM00.str());
    sp.in("PTKDDH0", TJyxx.TKDDH0.str());
    sp.in("PINCS00", TJyxx.InData);
    // Exe_SP_SF_PAY_ZFRZ00 passes false and stops here.
    if (!with_vendor_fields) return;
    sp.in("PPJXH00", TJyxx.PJXH00.str());
    sp.in("PZDBH00", TJyxx.ZDBH00.str());
    sp.in("PZFQDBM", TJyxx.ZFQDBM);
    sp.in("PZPKHYH", TJyxx.ZPKHYH.str());
    sp.in("PZPDWMC", TJyxx.ZPDWMC.str());
    sp.in("PZPH000", TJyxx.ZPH000.str());
    sp.in("PZFMXBH", TJyxx.ZFMXBH);
    sp.in("PCZYKS0", TJyxx.CZYKS0);
}

std::string procedure_message(std::string_view text) {
    // Trimming before gbk_cut keeps surrounding spaces from using up the 200-byte budget.
    return text::gbk_cut(text::Trim(text), 200);
}

std::string procedure_failure(std::string_view fixed, const std::exception& e) {
    // The fixed text comes first, so a long database message is what gets cut at 200 bytes.
    return text::gbk_cut(std::string(fixed) + e.what(), 200);
}

// The procedure's PZXZT00 is returned as it is, and only exactly 1 gives kDone; a state of 2 comes
// back as 2 with 999999.
double TFrmPayMain::Exe_SP_SF_PAY_ZFRZ00(double AJKLXBH, text::Counted& FDDLSH0,
                                         text::Counted& FReCode, text::Counted& FERRMSG) {
    constexpr std::string_view kMethod = "Exe_SP_SF_PAY_ZFRZ00";
    log_begin(kMethod);
    // Interface type 0 returns before touching the database, and the outputs are cleared so that
    // none keeps a value from an earlier step.
    if (AJKLXBH == 0) {
        FDDLSH0.clear();
        FReCode.clear();
        FERRMSG.clear();
        return 1;
    }
    double result = 0;
    try {
        db::StoredProc& sp = SP_SF_PAY_ZFRZ00;
        sp.clear();
        bind_registration_inputs(sp, AJKLXBH, false);
        // PCOMMIT "N" leaves the log rows in the open transaction for the caller to commit or roll
        // back.
        sp.in("PCOMMIT", "N");
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PDDLSH0", HISDB_TEXT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        FDDLSH0 = text::Trim(sp.text("PDDLSH0"));
        FERRMSG = procedure_message(sp.text("PERRMSG"));
        result = sp.number("PZXZT00");
        FReCode = result == 1 ? kDone : kFailed;
    } catch (const std::exception& e) {
        FReCode = kFailed;
        FERRMSG = procedure_failure("DLL执行过程SP_SF_PAY_ZFRZ00异常！", e);
        result = 0;
    }
    log_end(kMethod, result, FReCode.str(), FERRMSG.str());
    return result;
}

// AJKLXBH is ignored; the prepaid step reads everything except the order serial from the context.
double TFrmPayMain::Exe_SP_PAY_YJJ_ZHCZ(std::string_view ADDLSH0, text::Counted& FReCode,
                                        text::Counted& FERRMSG, double /*AJKLXBH*/) {
    return run_prepaid_step(*this, PrepaidStep::top_up, ADDLSH0, FReCode, FERRMSG);
}

double TFrmPayMain::Exe_SP_PAY_YJJ_ZHTK(std::string_view ADDLSH0, text::Counted& FReCode,
                                        text::Counted& FERRMSG, double /*AJKLXBH*/) {
    return run_prepaid_step(*this, PrepaidStep::withdrawal, ADDLSH0, FReCode, FERRMSG);
}

// Unlike the other steps, it neither logs nor sets a reason code, and FERRMSG is optional.
double TFrmPayMain::Exe_SP_SF_PAY_POSLSZ(std::string_view AYHSKXX, std::string_view ADDLSH0,
                                         std::string_view AZYH000, double AJFJE00, double ADJH000,
                                         double AZYID00, double ABRID00,
                                         text::Counted* FERRMSG) {
    try {
        db::StoredProc& sp = SP_SF_PAY_POSLSZ;
        sp.clear();
        sp.in("PDDLSH0", ADDLSH0);
        sp.in("PMZZYBZ", TJyxx.MZZYBZ);
        sp.in("PJFBZ00", TJyxx.JFBZ00);
        sp.in("PZFFSBH", TJyxx.ZFFS00);
        sp.in("PBRID00", ABRID00);
        sp.in("PBRXM00", TBrxx.BRXM00);
        sp.in("PZYID00", AZYID00);
        sp.in("PZYH000", AZYH000);
        sp.in("PCZY000", TJyxx.CZY000);
        sp.in("PCZYXM0", TJyxx.CZYXM0.str());
        sp.in("PCZYKS0", TJyxx.CZYKS0);
        sp.in("PDJH000", ADJH000);
        sp.in("PJFJE00", AJFJE00);
        sp.in("PYHJYXX", AYHSKXX);
        sp.in("PBYRC00", "");
        // PQDCJBM is always "YHPAY" and PBYRC00 always empty for this journal.
        sp.in("PQDCJBM", "YHPAY");
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        if (FERRMSG != nullptr) *FERRMSG = procedure_message(sp.text("PERRMSG"));
        return sp.number("PZXZT00");
    } catch (const std::exception& e) {
        // On a database error the database's text is stored without a fixed prefix.
        if (FERRMSG != nullptr) *FERRMSG = text::gbk_cut(e.what(), 200);
        return 0;
    }
}

}  // namespace paxtide
