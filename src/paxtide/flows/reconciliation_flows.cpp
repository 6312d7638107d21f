// The daily reconciliation with the prepaid-deposit platforms: download the
// day's statement of each kind asked for, store it, let the hospital's
// procedure match it against the hospital's own records, and commit each
// kind that reconciled.
#include <string>
#include <vector>

#include "common/message_dialog.h"
#include "paxtide/channels/mst/mst_statement.h"
#include "paxtide/channels/preamt/preamt_statement.h"
#include "paxtide/channels/statement_log.h"
#include "paxtide/context/system_parameters.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/flows/export_flows.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::flows {
namespace {

constexpr double kRegionalMethod = 28;
constexpr double kJktMethod = 26;

std::string kind_name(std::string_view kind) {
    if (kind == "00") return "全部";
    if (kind == "01") return "余额回传";
    if (kind == "02") return "余额下载";
    return {};
}

std::string class_name(std::string_view reconciliation_class) {
    return reconciliation_class == "1" ? "手动对账" : "自动对账";
}

bool prepaid_switch(std::string_view value) {
    return TJyxx.Open_MZ == value || TJyxx.Open_ZY == value;
}

// The caption of the operator's box when a kind fails.
std::string failure_caption(bool both_kinds, std::string_view kind) {
    if (!both_kinds) return "对账失败!";
    return kind == "01" ? "余额回传对账失败!" : "余额下载对账失败!";
}

struct KindOutcome {
    bool reconciled = false;
    std::string serial, code, message;
};

// Downloads and stores one kind's statement with the routine the settings
// choose; the code "00" when it is stored.
KindOutcome download(TFrmPayMain& main, bool regional, bool both_kinds, const std::string& kind) {
    text::Counted message, code, serial;
    if (!regional) {
        if (both_kinds) statement_log("◆参数=M调用Exe_JKT_JYMXDZ");
        Exe_JKT_JYMXDZ(main.QryTemp01, main.QryTemp02, kind, message, code, serial);
    } else if (TJyxx.LYTDZMXPTSJHQFS == "1") {
        if (both_kinds) statement_log("◆ 调用Exe_Tessel_JYMXDZ_FromFile");
        Exe_Tessel_JYMXDZ_FromFile(main.QryTemp01, main.QryTemp02, kind, message, code, serial);
    } else {
        const std::string log_flag = Get_RYTDZ_INI();
        if (both_kinds) statement_log("◆获取榕医通对账类型 FZ_PreAmtClient.ini-->[SETTING]-->LogFlag");
        if (log_flag == "1") {
            if (both_kinds) statement_log("◆参数=Y调用Exe_Tessel_JYMXDZ_1");
            Exe_Tessel_JYMXDZ_1(main.QryTemp01, main.QryTemp02, kind, message, code, serial);
        } else {
            if (both_kinds) statement_log("◆参数=Y调用Exe_Tessel_JYMXDZ");
            Exe_Tessel_JYMXDZ(main.QryTemp01, main.QryTemp02, kind, message, code, serial);
        }
    }
    if (both_kinds) statement_log("◆接口返回ReCode:" + code.str());
    return {false, serial.str(), code.str(), message.str()};
}

// One kind: download, match, then commit or roll back what it stored.
KindOutcome reconcile_kind(TFrmPayMain& main, bool regional, bool both_kinds,
                           const std::string& kind) {
    TJyxx.DZLX00 = kind;
    TJyxx.DZLXMC = kind_name(kind);
    KindOutcome outcome = download(main, regional, both_kinds, kind);
    double state = 0;
    if (outcome.code == "00") {
        text::Counted message;
        state = regional ? main.Exe_SP_SF_TESSEL_DZ(outcome.serial, kind, message,
                                                    kRegionalMethod, TJyxx.DZKSRQ)
                         : main.Exe_SP_SF_JKT_DZ(outcome.serial, kind, message, kJktMethod,
                                                 TJyxx.DZKSRQ);
        outcome.message = message.str();
        statement_log(std::string(regional ? "◆执行过程SP_SF_TESSEL_DZ" : "◆执行过程SP_SF_JKT_DZ") +
                      "结果:ZXZT00(1:成功 0:失败)=" + std::to_string(static_cast<long long>(state)) +
                      " Errmsg=" + outcome.message);
    } else if (outcome.message.empty()) {
        // The host must learn why, even from a client that said nothing.
        outcome.message = "对账明细下载失败,返回码:" + outcome.code;
    }
    if (state == 1) {
        ExecuteSQL(main.QryCOMMIT, "COMMIT");
        outcome.reconciled = true;
        outcome.code = "00";
        return outcome;
    }
    ExecuteSQL(main.QryCOMMIT, "Rollback");
    outcome.code = "99";
    statement_log("◆对账类型" + kind + "对账失败:" + outcome.message);
    if (TJyxx.DZLB00 == "1") {
        dialogs::ShowMsgBox(failure_caption(both_kinds, kind), "错误原因:" + outcome.message, "",
                            false);
    }
    return outcome;
}

void answer(const FlowOutputs& out) {
    out.DDLSH0.write(TJyxx.DDLSH0.str());
    out.ReCode.write(TJyxx.respCode.str());
    out.ERRMSG.write(TJyxx.ERRMSG.str());
}

}  // namespace

int32_t Tessel_JYMXDZ(TFrmPayMain& main, const FlowOutputs& out) {
    // A reconciliation is always written down, whatever the dictionary says.
    TJyxx.Log_Open = "Y";
    TJyxx.Log_Title = "区域预交金对账查询";
    const std::string requested = TJyxx.DZLX00;
    TJyxx.DZLXMC = kind_name(requested);
    TJyxx.DZLBMC = class_name(TJyxx.DZLB00);
    statement_log("◆前台请求参数: XTDM00:" + TJyxx.XTDM00 + " MZZYBZ:" + TJyxx.MZZYBZ +
                  " DZLX00:" + requested + " DZLB00:" + TJyxx.DZLB00 + " DZKSRQ:" +
                  TJyxx.DZKSRQ + " DZJSRQ:" + TJyxx.DZJSRQ);

    TJyxx.respCode = "99";
    if (TJyxx.DZLXMC.empty()) {
        TJyxx.ERRMSG = "对账类型[" + requested + "]无效(00全部 01余额回传 02余额下载)";
        statement_log(TJyxx.ERRMSG.str());
        answer(out);
        return 0;
    }
    const bool regional = prepaid_switch("Y");
    if (!regional && !prepaid_switch("M")) {
        TJyxx.ERRMSG = "预交金平台未启用(Open_MZ、Open_ZY都不是Y或M),不能对账";
        statement_log(TJyxx.ERRMSG.str());
        answer(out);
        return -1;
    }

    const bool both_kinds = requested == "00";
    const std::vector<std::string> kinds =
        both_kinds ? std::vector<std::string>{"01", "02"} : std::vector<std::string>{requested};
    bool all_reconciled = true;
    std::string first_failure;
    std::string last_message;
    try {
        for (const std::string& kind : kinds) {
            const KindOutcome outcome = reconcile_kind(main, regional, both_kinds, kind);
            // Only the last run's serial goes back to the host.
            TJyxx.DDLSH0 = outcome.serial;
            last_message = outcome.message;
            if (!outcome.reconciled && all_reconciled) {
                all_reconciled = false;
                first_failure = outcome.message;
            }
        }
    } catch (...) {
        // Nothing a failed run stored may reach the host's next commit.
        ExecuteSQL(main.QryCOMMIT, "Rollback");
        throw;
    }
    TJyxx.DZLX00 = requested;
    TJyxx.DZLXMC = kind_name(requested);
    // Both kinds must reconcile for the day to count as reconciled; a kind
    // that failed is reported even when a later one succeeded.
    TJyxx.respCode = all_reconciled ? "00" : "99";
    TJyxx.ERRMSG = all_reconciled ? last_message : first_failure;
    answer(out);
    return all_reconciled ? 1 : 0;
}

}  // namespace paxtide::flows
