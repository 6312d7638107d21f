/*
 * Runs the hospital's own stored procedures around a vendor refund. Each procedure runs on a
 * component owned by the TFrmPayMain passed in, and its inputs come from the shared TJyxx context.
 * The two checked steps run only for the case outpatient_refund accepts and answer 1 for anything
 * else. Both turn a database exception into state 0 with a message, and both log their outcome.
 * The rollback has no such guard, never throws, and gives back only a message.
 */
#include "paxtide/channels/refund_steps.h"

#include <exception>
#include <string>

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide::channels {
namespace {

constexpr std::string_view kOutpatientRefundFailure = "执行门诊院内优先退款异常,错误原因:";

// True only when JFBZ00 is "1" and MZZYBZ is "0"; any other pair of values skips the procedure.
bool outpatient_refund() {
    return TJyxx.JFBZ00 == "1" && TJyxx.MZZYBZ == "0";
}

void log_outcome(std::string_view head, double state, const text::Counted& message) {
    WriteNonTaxLog(std::string(head) + "返回值(0:失败 1:成功)=[" + text::FloatTostr_bd(state) +
                       "]" + "错误信息=[" + message.str() + "]",
                   TJyxx.Log_Title);
}

}  // namespace

double Exe_MZ_ZY_PAY_Refund_Mode(TFrmPayMain& main, std::string_view AYNZXMS,
                                 std::string_view AQTBYCS, text::Counted& FERRMSG) {
    // Cleared first, so a skipped call leaves no message from an earlier call in FERRMSG.
    FERRMSG.clear();
    if (!outpatient_refund()) return 1;
    double state = 0;
    try {
        db::StoredProc& sp = main.MZ_PAY_Refund_Mode;
        // The component is a member of main and is reused, so its previous parameters are dropped
        // before binding.
        sp.clear();
        sp.in("PDDLSH0", TJyxx.DDLSH0.str());
        bind_order_inputs(sp, TJyxx.JKLXBH);
        sp.in("PCOMMIT", TJyxx.COMMIT.str());
        sp.in("PYNZXMS", AYNZXMS);
        sp.in("PQTBYCS", AQTBYCS);
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        state = sp.number("PZXZT00");
        FERRMSG = procedure_message(sp.text("PERRMSG"));
    } catch (const std::exception& e) {
        state = 0;
        // Cut with text::gbk_cut to 200, the length the header gives FERRMSG.
        FERRMSG = text::gbk_cut(std::string(kOutpatientRefundFailure) + e.what(), 200);
    }
    log_outcome(
        "◆支付院内退款模式(0:正常退款 1:院内优先退款  2:优先退款成功确认 3:优先退款异常转现金 "
        "4:退款冻结 5:退款失败解冻)=[" +
            std::string(AYNZXMS) + "]",
        state, FERRMSG);
    return state;
}

double Exe_SP_SF_PAY_YNVMTK(TFrmPayMain& main, text::Counted& FERRMSG) {
    FERRMSG.clear();
    if (!outpatient_refund()) return 1;
    double state = 0;
    try {
        db::StoredProc& sp = main.SP_SF_PAY_YNVMTK;
        sp.clear();
        sp.in("PDDLSH0", TJyxx.DDLSH0.str());
        sp.in("PBRID00", TJyxx.BRID00);
        sp.in("PCZY000", TJyxx.CZY000);
        sp.in("PCZYXM0", TJyxx.CZYXM0.str());
        sp.in("PZFFS00", TJyxx.ZFFS00);
        sp.in("PZFFSMC", TJyxx.ZFFSMC);
        sp.in("PJFJE00", TJyxx.JFJE00);
        sp.in("PCOMMIT", TJyxx.COMMIT.str());
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        state = sp.number("PZXZT00");
        FERRMSG = procedure_message(sp.text("PERRMSG"));
    } catch (const std::exception& e) {
        state = 0;
        FERRMSG = text::gbk_cut(std::string(kOutpatientRefundFailure) + e.what(), 200);
    }
    log_outcome("◆支付院内优先退款", state, FERRMSG);
    return state;
}

std::string run_refund_rollback(TFrmPayMain& main, std::string_view ADDLSH0) {
    // MZZYBZ "1" picks the inpatient procedure; any other value picks the outpatient one.
    db::StoredProc& sp = TJyxx.MZZYBZ == "1" ? main.SP_ZY_PAY_YNZFHG : main.SP_SF_PAY_YNZFHG;
    try {
        sp.clear();
        sp.in("PDDLSH0", ADDLSH0);
        sp.in("PBRID00", TJyxx.BRID00);
        sp.in("PMZZYBZ", TJyxx.MZZYBZ);
        sp.in("PJFJE00", TJyxx.JFJE00);
        sp.in("PCOMMIT", TJyxx.COMMIT.str());
        sp.in("PJFBZ00", TJyxx.JFBZ00);
        sp.out("PZXZT00", HISDB_FLOAT);
        sp.out("PERRMSG", HISDB_TEXT);
        sp.exec();
        return procedure_message(sp.text("PERRMSG"));
    } catch (const std::exception& e) {
        // A database error is returned as its text, passed through the same procedure_message as a
        // normal reply.
        return procedure_message(e.what());
    }
}

}  // namespace paxtide::channels
