// The in-hospital payment platform's exports (register, pay through the VM
// channel, confirm) and the regional prepaid platform's top-up and one-card
// recharge.
#include <string>

#include "common/gbk.h"
#include "common/message_dialog.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/vm/vm_channel.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/flows/export_flows.h"
#include "paxtide/flows/payment_failures.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/patient_lookups.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::flows {
namespace {

// Formats a number for the log lines with text::FloatTostr_bd.
std::string num(double value) {
    return text::FloatTostr_bd(value);
}

// Copies the context's serial, reply code and message into the caller's outputs, so they carry
// whatever the last step left in the context.
void write_outputs(const FlowOutputs& out) {
    out.DDLSH0.write(TJyxx.DDLSH0.str());
    out.ReCode.write(TJyxx.respCode.str());
    out.ERRMSG.write(TJyxx.ERRMSG.str());
}

constexpr std::string_view kExport = "His_YN_PayPublic";
// Passed to amount_accepted and after_registration as this export's failure code, and written over
// a "success" reply when a later step fails.
constexpr std::string_view kFailureCode = "fail";

// Shows the error dialog with MsgStr, rolls back the uncommitted work on QryCOMMIT and returns the
// result it was given unchanged. Each failing step therefore keeps its own code: 100, 101 or 102.
int32_t fail_and_roll_back(TFrmPayMain& main, int32_t result, const std::string& caption,
                           const std::string& detail) {
    dialogs::ShowMsgBox(caption, TJyxx.MsgStr, detail, false);
    ExecuteSQL(main.QryCOMMIT, "Rollback");
    // A channel that failed with its success code must not read as success.
    if (text::LowerCase(text::Trim(TJyxx.respCode.str())) == "success") {
        TJyxx.respCode = kFailureCode;
    }
    return result;
}

// Pay and confirm a registered order.
int32_t pay_confirm(TFrmPayMain& main) {
    const bool inpatient = TJyxx.MZZYBZ == "1";
    // Keeps the registration, when commits are asked for, before the channel is called. A rollback
    // after a failed payment then cannot undo it.
    commit_if_asked(main.QryCOMMIT);
    TJyxx.result = channels::Exe_YN_PAY(main.QryTemp01, main.QryTemp02, main.QryTemp03,
                                        TJyxx.DDLSH0.str(), TJyxx.respCode, TJyxx.ERRMSG,
                                        TJyxx.MsgMx0);
    // The channel call itself failed: result 100, with ErrStr as the dialog's detail.
    if (!TJyxx.result) {
        // The outpatient desk shows the platform's own words when the channel
        // gave no message.
        if (!inpatient && text::Trim(TJyxx.ERRMSG.str()).empty() &&
            !text::Trim(TJyxx.MsgMx0).empty()) {
            // The platform's text is cut to 100 by text::gbk_cut before it becomes the error
            // message.
            TJyxx.ERRMSG = text::gbk_cut(TJyxx.MsgMx0, 100);
        }
        TJyxx.MsgStr = TJyxx.JKLXMC + "业务处理错误:" + "错误码：" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        return fail_and_roll_back(main, 100, TJyxx.JKLXMC + "失败!", TJyxx.ErrStr.str());
    }
    // The channel's reply rows are kept before the reply code is judged.
    commit_if_asked(main.QryCOMMIT);
    // The channel answered but not with "success": result 101, with outParams as the dialog's
    // detail.
    if (text::LowerCase(text::Trim(TJyxx.respCode.str())) != "success") {
        TJyxx.MsgStr = TJyxx.JKLXMC + "失败!错误码:" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        return fail_and_roll_back(main, 101, TJyxx.JKLXMC + "失败!", TJyxx.outParams);
    }
    // The confirmation procedure reports 0 on failure. That case gives result 102, and its message
    // is also the dialog's detail.
    TJyxx.ZXZT00 =
        main.Exe_SP_SF_PAY_YNZFQR(TJyxx.DDLSH0.str(), TJyxx.JKLXBH, TJyxx.respCode, TJyxx.ERRMSG);
    if (TJyxx.ZXZT00 == 0) {
        TJyxx.MsgStr = "执行院内充值失败!错误码:" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        return fail_and_roll_back(main, 102, "院内充值失败!", TJyxx.MsgStr);
    }
    commit_if_asked(main.QryCOMMIT);
    // Success is 0, not 1. The failures of this flow are 100, 101 and 102.
    return 0;
}

// The registration procedure fills DDLSH0, respCode and ERRMSG. When it reports 0, the call ends
// with 100 before after_registration, so no payment is attempted.
int32_t register_pay_confirm(TFrmPayMain& main, const FlowOutputs& out) {
    TJyxx.ZXZT00 =
        main.Exe_SP_SF_PAY_YNZFRZ(TJyxx.JKLXBH, TJyxx.DDLSH0, TJyxx.respCode, TJyxx.ERRMSG);
    if (TJyxx.ZXZT00 == 0) {
        TJyxx.MsgStr = "执行过程SP_SF_PAY_YNZFRZ失败!错误码:" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        return fail_and_roll_back(main, 100, "院内业务数据整理失败!", TJyxx.ErrStr.str());
    }
    // From here the channel may take the money: an error answers with the
    // order's serial, as the general payment export does.
    return after_registration(main, out, kExport, kFailureCode, [&] { return pay_confirm(main); });
}

// ---- regional prepaid platform ----------------------------------------------

constexpr std::string_view kDashes = "--------------------";
// Two dashes longer than kDashes; the pair frames the name in each section line.
constexpr std::string_view kDashesEnd = "----------------------";

void log(const std::string& line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

// For example, log_section("X", "begin") writes twenty dashes, "X.begin" and twenty-two dashes.
void log_section(std::string_view name, std::string_view edge) {
    log(std::string(kDashes) + std::string(name) + "." + std::string(edge) +
        std::string(kDashesEnd));
}

// True when either the outpatient or the inpatient switch has the value, whatever side the call is
// for.
bool prepaid_switch(std::string_view value) {
    return TJyxx.Open_MZ == value || TJyxx.Open_ZY == value;
}

// The one-card recharge types; every other type tops up the deposit.
bool one_card_recharge(double type) {
    // For example, type 1013 recharges the one-card, while type 1005 tops up the deposit.
    return type == 1004 || type == 1013 || type == 1014;
}

}  // namespace

int32_t YN_PayPublic(TFrmPayMain& main, const FlowOutputs& out) {
    // An amount that is not accepted ends the call with 100 before any lookup or registration.
    if (!amount_accepted(out, kFailureCode)) return 100;
    TJyxx.ZFMXBH = Get_ZFMXBH(main.QryTemp, TJyxx.BRID00, TJyxx.InData, TJyxx.MZZYBZ,
                              TJyxx.JFBZ00, TJyxx.TKDDH0.str());
    // The POS address replaces the server address only for payment method 8 with payment detail
    // "K".
    if (TJyxx.ZFFS00 == 8 && !TJyxx.POS_URL.empty() && TJyxx.ZFMXBH == "K") {
        TJyxx.serveraddr = TJyxx.POS_URL;
    }
    TJyxx.JKLXMC = Get_JKLXMC(main.Qrycomm, TJyxx.JKLXBH, 0);
    Get_BM_YGBM00(main.Qrycomm, TJyxx.CZY000);
    // An admission is looked up by its admission number; any other side is looked up by patient ID
    // alone.
    if (TJyxx.MZZYBZ == "1") {
        Get_ZY_BRXXB0(main.Qrycomm, TJyxx.ZYHGHH.str(), TJyxx.BRID00, TJyxx.ZYGHID);
    } else {
        Get_BM_BRXXB0(main.Qrycomm, TJyxx.BRID00);
    }
    const int32_t result = register_pay_confirm(main, out);
    // A result of -1 leaves the outputs as they are. Every other result copies the context's
    // serial, code and message.
    if (result != -1) write_outputs(out);
    return result;
}

int32_t Tessel_Public(TFrmPayMain& main, const FlowOutputs& out) {
    TJyxx.Log_Title = "福建预交金统一平台日志";
    log("▼" + std::string(kDashes) + "begin" + std::string(kDashesEnd));
    log("接口请求参数:XTDM00=" + TJyxx.XTDM00 + " MZZYBZ=" + TJyxx.MZZYBZ +
        " JKLXBH=" + num(TJyxx.JKLXBH) + " COMMIT=" + TJyxx.COMMIT.str() +
        " CZY000=" + num(TJyxx.CZY000) + " CZYXM0=" + TJyxx.CZYXM0.str() +
        " CZYKS0=" + num(TJyxx.CZYKS0) + " BRID00=" + num(TJyxx.BRID00) +
        " cardNo=" + TJyxx.cardNo + " InData=" + TJyxx.InData);
    // "Y" on either switch selects the TESSEL procedures and "M" the JKT ones. With neither, the
    // call returns -1 after logging only the request, and the outputs are not written.
    const bool tessel = prepaid_switch("Y");
    if (!tessel && !prepaid_switch("M")) return -1;

    log_section("获取操作员信息", "begin");
    Get_BM_YGBM00(main.Qrycomm, TJyxx.CZY000);
    log_section("获取操作员信息", "end");
    log_section("获取病人基本信息", "begin");
    Get_BM_BRXXB0(main.Qrycomm, TJyxx.BRID00);
    log_section("获取病人基本信息", "end");

    // For example, type 1014 runs SP_TESSEL_YJJYCCZ, or SP_JKT_YJJYCCZ when the switch is "M"; any
    // type outside the three runs the deposit procedure.
    const bool recharge = one_card_recharge(TJyxx.JKLXBH);
    const std::string_view step = recharge ? "执行过程SP_TESSEL_YJJYCCZ" : "执行过程SP_TESSEL_YJJPTJK";
    log_section(step, "begin");
    if (recharge) {
        TJyxx.ZXZT00 = tessel ? main.Exe_SP_TESSEL_YJJYCCZ(TJyxx.JKLXBH, TJyxx.DDLSH0,
                                                           TJyxx.respCode, TJyxx.ERRMSG)
                              : main.Exe_SP_JKT_YJJYCCZ(TJyxx.JKLXBH, TJyxx.DDLSH0,
                                                        TJyxx.respCode, TJyxx.ERRMSG);
        // The log names the TESSEL procedure even when the JKT one ran.
        log("执行过程SP_TESSEL_YJJYCCZ结果:DDLSH0=" + TJyxx.DDLSH0.str() +
            " respCode=" + TJyxx.respCode.str() + " Errmsg=" + TJyxx.ERRMSG.str());
    } else {
        TJyxx.ZXZT00 = tessel ? main.Exe_SP_TESSEL_YJJPTJK(TJyxx.JKLXBH, TJyxx.DDLSH0,
                                                           TJyxx.respCode, TJyxx.ERRMSG)
                              : main.Exe_SP_JKT_YJJPTJK(TJyxx.JKLXBH, TJyxx.DDLSH0,
                                                        TJyxx.respCode, TJyxx.ERRMSG);
        log("执行过程SP_TESSEL_YJJPTJK结果:ZXZT00(1:成功 0:失败)=" + num(TJyxx.ZXZT00) +
            " DDLSH0=" + TJyxx.DDLSH0.str() + " respCode=" + TJyxx.respCode.str() +
            " Errmsg=" + TJyxx.ERRMSG.str());
    }
    log_section(step, "end");

    int32_t result = 0;
    // Any nonzero state counts as success: the work is committed if asked and the result is 0.
    // State 0 rolls back and gives 99.
    if (TJyxx.ZXZT00 != 0) {
        log("执行状态(1:成功)提交事务");
        commit_if_asked(main.QryCOMMIT);
    } else {
        log("执行状态(0:失败)回滚事务");
        ExecuteSQL(main.QryCOMMIT, "Rollback");
        result = 99;
    }
    // The outputs are written on both success and failure.
    write_outputs(out);
    log("内部dll返回前台值:Result(0:成功)=" + std::to_string(result) + " DDLSH0=" +
        TJyxx.DDLSH0.str() + " respCode=" + TJyxx.respCode.str() +
        " Errmsg=" + TJyxx.ERRMSG.str());
    log("▲" + std::string(kDashes) + "end" + std::string(kDashesEnd));
    return result;
}

}  // namespace paxtide::flows
