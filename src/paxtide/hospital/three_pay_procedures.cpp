// The host object's steps of the three-pay entry: the caller's request kept
// in the request store and the order registered, the paid order confirmed,
// and the bank part of a filing or admission deposit booked. None of them
// commits on its own: the flow decides, after it knows what the channel did.
#include <exception>
#include <string>

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/patient_lookups.h"
#include "paxtide/hospital/pay_main.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide {
namespace {

constexpr std::string_view kRefused = "999999";
constexpr std::string_view kNewOutpatientFile = "门诊建档";

void log_line(const std::string& line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

void log_mark(std::string_view what) {
    log_line("--------------------" + std::string(what) + "----------------------");
}

bool platform_client_order() {
    return TJyxx.ZFQDBM == "YHZF" || TJyxx.ZFQDBM == "YHPAY";
}

bool inpatient() {
    return TJyxx.MZZYBZ != "0";
}

// The caller's request, kept whole (up to the column) under a number of its
// own that the registration carries: what the order was asked for can always
// be read back. Empty when it could not be kept.
std::string keep_request(db::Query& AQuery, std::string_view AInPara) {
    log_mark("开始.插入请求参数至中间表");
    std::string id;
    try {
        id = Get_SQ_Nextval(AQuery, "select SQ_BM_ZFPTCS_NBID00.Nextval   from  dual");
        if (id.empty()) throw db::Error("序列SQ_BM_ZFPTCS_NBID00未返回值");
        AQuery.set_sql("insert into BM_ZFPTCS (NBID00, JKQQCS) values (:lvNBID00, :lvJKQQCS)");
        AQuery.param("lvNBID00", id);
        AQuery.param("lvJKQQCS", text::gbk_cut(AInPara, 4000));
        AQuery.exec();
    } catch (const std::exception& e) {
        log_failure("支付接口请求写入到中间表BM_ZFPTCS异常:" + std::string(e.what()),
                    TJyxx.Log_Title);
        id.clear();
    }
    log_mark("结束.插入请求参数至中间表");
    return id;
}

// Runs a registration whose inputs are bound and reads what both
// registrations answer: the state, the order serial and the message, a
// refusal marked with its code.
double run_registration(db::StoredProc& sp, text::Counted& FERRMSG, text::Counted& FReCode,
                        text::Counted& FDDLSH0) {
    sp.out("PZXZT00", HISDB_FLOAT);
    sp.out("PDDLSH0", HISDB_TEXT);
    sp.out("PERRMSG", HISDB_TEXT);
    sp.exec();
    const double result = sp.number("PZXZT00");
    FDDLSH0 = text::Trim(sp.text("PDDLSH0"));
    FERRMSG = procedure_message(sp.text("PERRMSG"));
    if (result == 0) FReCode = kRefused;
    return result;
}

// The vendor channel's registration (SP_SF_PAY_YNZFRZ / SP_ZY_PAY_YNZFRZ).
double register_vendor_order(TFrmPayMain& main, std::string_view request_id, text::Counted& FERRMSG,
                             text::Counted& FReCode, text::Counted& FDDLSH0) {
    FReCode.clear();
    FERRMSG.clear();
    db::StoredProc& sp = inpatient() ? main.Three_SP_ZY_PAY_YNZFRZ : main.Three_SP_SF_PAY_YNZFRZ;
    try {
        sp.clear();
        bind_registration_inputs(sp, TJyxx.JKLXBH, true);
        sp.in("PCOMMIT", "N");
        sp.in("PJKQQCS", request_id);
        return run_registration(sp, FERRMSG, FReCode, FDDLSH0);
    } catch (const std::exception& e) {
        FReCode = kRefused;
        FERRMSG = procedure_failure(inpatient() ? "第三方支付DLL执行过程SP_ZY_PAY_YZZFRZ参数异常！"
                                                : "第三方支付DLL执行过程SP_SF_PAY_YZZFRZ异常！",
                                    e);
        return 0;
    }
}

// The platform client's registration in the payment log (SP_SF_PAY_ZFRZ00).
double register_platform_order(TFrmPayMain& main, std::string_view request_id, std::string& PMsgMx0,
                               text::Counted& FERRMSG, text::Counted& FReCode,
                               text::Counted& FDDLSH0) {
    FReCode.clear();
    FERRMSG.clear();
    // The platform client's set-up has no order.
    if (TJyxx.JKLXBH == 0) {
        FDDLSH0.clear();
        return 1;
    }
    try {
        db::StoredProc& sp = main.Three_SP_SF_PAY_ZFRZ00;
        sp.clear();
        bind_registration_inputs(sp, TJyxx.JKLXBH, false);
        sp.in("PCOMMIT", "N");
        sp.in("PJKQQCS", request_id);
        sp.in("PZFMXBH", TJyxx.ZFMXBH);
        sp.in("PCZYKS0", TJyxx.CZYKS0);
        const double result = run_registration(sp, FERRMSG, FReCode, FDDLSH0);
        PMsgMx0 = FERRMSG.str();
        return result;
    } catch (const std::exception& e) {
        FERRMSG = procedure_failure("第三方支付DLL执行过程SP_SF_PAY_ZFRZ00异常！", e);
        PMsgMx0 = FERRMSG.str();
        return 0;
    }
}

}  // namespace

bool books_pay_other(double AJKLXBH, double ADJH000, std::string_view AZYHGHH) {
    if (ADJH000 <= 0) return false;
    return (AZYHGHH == kNewOutpatientFile && (AJKLXBH == 2 || AJKLXBH == 11)) || AJKLXBH == 21;
}

double TFrmPayMain::Exe_Pro_ThreePay_ZF(db::Query& AQuery, std::string_view AInPara,
                                        std::string& PMsgMx0, text::Counted& FERRMSG,
                                        text::Counted& FReCode, text::Counted& FDDLSH0) {
    log_mark("开始.调用方法(Exe_Pro_ThreePay_ZF)");
    if (inpatient()) {
        Get_ZY_BRXXB0(AQuery, TJyxx.ZYHGHH.str(), TJyxx.BRID00, TJyxx.ZYGHID);
    } else {
        Get_BM_BRXXB0(AQuery, TJyxx.BRID00);
    }
    const std::string request_id = keep_request(AQuery, AInPara);
    if (request_id.empty()) {
        FReCode.clear();
        FERRMSG = "支付接口请求写入到中间表BM_ZFPTCS异常！";
        log_mark("结束.调用方法(Exe_Pro_ThreePay_ZF)");
        return 0;
    }

    log_mark("开始.执行院内报文整理过程");
    const double result =
        platform_client_order()
            ? register_platform_order(*this, request_id, PMsgMx0, FERRMSG, FReCode, FDDLSH0)
            : register_vendor_order(*this, request_id, FERRMSG, FReCode, FDDLSH0);
    log_mark("结束.执行院内报文整理过程");
    log_line("执行院内报文整理过程返回值:Result(0:失败 1：成功)=" + text::FloatTostr_bd(result) +
             " FReCode=" + FReCode.str() + " FERRMSG=" + FERRMSG.str());
    log_mark("结束.调用方法(Exe_Pro_ThreePay_ZF)");
    return result;
}

double TFrmPayMain::Exe_Pro_ThreePay_QR(std::string_view ADDLSH0, std::string& /*PMsgMx0*/,
                                        text::Counted& FERRMSG, text::Counted& FReCode) {
    if (platform_client_order() || text::UpperCase(TJyxx.XTCSZ0) == "Y") {
        // The platform client books the order itself; only a simulated
        // exchange leaves the money on the patient's prepaid account.
        if (TJyxx.SFMNJH != "Y") return 1;
        return TJyxx.JFBZ00 != "0" ? Exe_SP_PAY_YJJ_ZHTK(ADDLSH0, FReCode, FERRMSG, TJyxx.JKLXBH)
                                   : Exe_SP_PAY_YJJ_ZHCZ(ADDLSH0, FReCode, FERRMSG, TJyxx.JKLXBH);
    }
    FReCode.clear();
    FERRMSG.clear();
    const std::string failure = inpatient() ? "电子支付DLL执行过程SP_ZY_PAY_YNZFQR异常！"
                                            : "电子支付DLL执行过程SP_SF_PAY_YNZFQR异常！";
    db::StoredProc& sp = inpatient() ? Three_SP_ZY_PAY_YNZFQR : Three_SP_SF_PAY_YNZFQR;
    try {
        sp.clear();
        sp.in("PDDLSH0", ADDLSH0);
        bind_order_inputs(sp, TJyxx.JKLXBH);
        sp.in("PCOMMIT", "N");
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        const double result = sp.number("PZXZT00");
        FERRMSG = procedure_message(sp.text("PERRMSG"));
        if (result == 0) {
            // A refusal always carries a code and a reason.
            FReCode = kRefused;
            if (FERRMSG.empty()) FERRMSG = failure;
        }
        return result;
    } catch (const std::exception& e) {
        FReCode = kRefused;
        FERRMSG = procedure_failure(failure, e);
        return 0;
    }
}

double TFrmPayMain::Exe_Updata_PAY_Other(double AJKLXBH, double ABRID00, double AZYGHID,
                                         double ADJH000, double AJFJE00, std::string_view AZYHGHH,
                                         std::string_view ADDLSH0, text::Counted& FERRMSG) {
    FERRMSG.clear();
    if (!books_pay_other(AJKLXBH, ADJH000, AZYHGHH)) return 0;
    // The caller that commits itself (COMMIT "N") owns its transaction: the
    // booking joins it and stands or falls with it.
    commit_if_asked(QryCOMMIT);
    log_line("--------------------" + TJyxx.LogTem +
             ".开始.建档调用SP_SF_PAY_OTHER----------------------");
    double state = 0;
    try {
        db::StoredProc& sp = SP_SF_PAY_OTHER;
        sp.clear();
        sp.in("PDDLSH0", ADDLSH0);
        sp.in("PMZZYBZ", TJyxx.MZZYBZ);
        sp.in("PJFBZ00", TJyxx.JFBZ00);
        sp.in("PZFFSBH", TJyxx.ZFFS00);
        sp.in("PZFMXBH", TJyxx.ZFMXBH);
        sp.in("PBRID00", ABRID00);
        sp.in("PBRXM00", TBrxx.BRXM00);
        sp.in("PZYGHID", AZYGHID);
        sp.in("PZYHGHH", AZYHGHH);
        sp.in("PCZY000", TJyxx.CZY000);
        sp.in("PCZYXM0", TJyxx.CZYXM0.str());
        sp.in("PCZYKS0", TJyxx.CZYKS0);
        sp.in("PDJH000", ADJH000);
        sp.in("PJFJE00", AJFJE00);
        sp.in("PYHJYXX", "");
        sp.in("PBYRC00", "");
        sp.in("PQDCJBM", "YHPAY");
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        state = sp.number("PZXZT00");
        FERRMSG = procedure_message(sp.text("PERRMSG"));
        if (state != 1 && FERRMSG.empty()) FERRMSG = "执行过程SP_SF_PAY_OTHER失败！";
    } catch (const std::exception& e) {
        state = 0;
        FERRMSG = procedure_failure("DLL执行过程SP_SF_PAY_OTHER异常！", e);
    }
    if (TJyxx.COMMIT == "Y") {
        std::string error;
        if (!ExecuteSQL(QryCOMMIT, state == 1 ? "COMMIT" : "Rollback", &error) && state == 1) {
            state = 0;
            FERRMSG = text::gbk_cut("SP_SF_PAY_OTHER提交失败:" + error, 200);
        }
    }
    log_line("执行过程SP_SF_PAY_OTHER返回结果:Result(0:失败 1：成功)=" +
             text::FloatTostr_bd(state) + " 错误信息(ERRMSG)=" + FERRMSG.str());
    log_line("--------------------" + TJyxx.LogTem +
             ".结束.建档调用SP_SF_PAY_OTHER----------------------");
    return state;
}

}  // namespace paxtide
