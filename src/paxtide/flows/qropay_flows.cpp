// The flows of the platform-client exports: the client's set-up, and a
// payment or refund registered in the payment log, run through the client
// (or simulated and booked on the patient's prepaid account), and the bank
// terminal's settlement report of interface type 99.
#include <string>

#include "common/gbk.h"
#include "common/message_dialog.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/payclient/payclient_exchange.h"
#include "paxtide/channels/payclient/platform_result.h"
#include "paxtide/channels/payclient/pos_settlement.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/flows/export_flows.h"
#include "paxtide/flows/payment_failures.h"
#include "paxtide/hospital/patient_lookups.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::flows {
namespace {

constexpr std::string_view kNewOutpatientFile = "门诊建档";
constexpr std::string_view kCrLf = "\r\n";
constexpr double kSettlementReport = 99;
constexpr std::string_view kAccepted = "000000";
constexpr std::string_view kFailureCode = "999999";

enum class Outcome : int32_t { paid = 0, refused = 100, unbooked = -1 };

}  // namespace

std::string payment_notes(bool inpatient) {
    std::string notes;
    if (inpatient) {
        notes = text::FloatTostr_bd(TJyxx.JKLXBH) + "|" + text::FloatTostr_bd(TJyxx.JFDJH0);
    } else if (TJyxx.ZYHGHH == kNewOutpatientFile) {
        notes = TJyxx.ZYHGHH.str() + "|" + text::FloatTostr_bd(TJyxx.ZYGHID);
    } else {
        notes = TJyxx.JFBZ00 != "0" ? "缴费退款|0" : "缴费充值|0";
    }
    const std::string extra = text::Trim(TJyxx.InData);
    if (!extra.empty()) notes += "|" + extra;
    return text::gbk_cut(notes, 200);
}

namespace {

// A payment method in the simulated list exchanges nothing with the
// platform: the money stays on the patient's prepaid account.
void mark_simulated(const std::string& list) {
    const std::string methods = text::Trim(list);
    if (methods.empty() || methods == "0") return;
    const std::string method = "," + text::FloatTostr_bd(TJyxx.ZFFS00) + ",";
    if (("," + methods + ",").find(method) != std::string::npos) TJyxx.SFMNJH = "Y";
}

std::string first100(const std::string& s) {
    return text::gbk_cut(text::Trim(s), 100);
}

// Code and message of a refused exchange, as the operator reads them.
std::string refusal_text(const std::string& heading) {
    return heading + std::string(kCrLf) + "respCode=" + first100(TJyxx.respCode) +
           std::string(kCrLf) + "respMsg=" + first100(TJyxx.ERRMSG);
}

std::string interface_caption() {
    return "[" + TJyxx.JKLXMC + "]" + "支付失败!";
}

// Rolls a booking on the prepaid account back and tells the operator why.
Outcome undo_booking(TFrmPayMain& main, const std::string& why) {
    ExecuteSQL(main.QryCOMMIT, "Rollback");
    TJyxx.ERRMSG = text::gbk_cut(why, 200);
    TJyxx.MsgStr = interface_caption() + TJyxx.ERRMSG.str();
    dialogs::ShowMsgBox(interface_caption(), TJyxx.MsgStr, TJyxx.MsgStr, false);
    return Outcome::unbooked;
}

// Books a simulated payment (or refund) on the prepaid account, then moves
// the platform's result onto a new file's or an admission's payment document.
Outcome book_on_prepaid_account(TFrmPayMain& main, bool inpatient) {
    const bool refund = TJyxx.JFBZ00 != "0";
    TJyxx.ZXZT00 = refund ? main.Exe_SP_PAY_YJJ_ZHTK(TJyxx.DDLSH0.str(), TJyxx.respCode,
                                                     TJyxx.ERRMSG, TJyxx.JKLXBH)
                          : main.Exe_SP_PAY_YJJ_ZHCZ(TJyxx.DDLSH0.str(), TJyxx.respCode,
                                                     TJyxx.ERRMSG, TJyxx.JKLXBH);
    if (TJyxx.ZXZT00 != 1) {
        ExecuteSQL(main.QryCOMMIT, "Rollback");
        TJyxx.MsgStr = interface_caption() + "错误码:" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        dialogs::ShowMsgBox(interface_caption(), TJyxx.MsgStr, TJyxx.MsgStr, false);
        return Outcome::unbooked;
    }
    if (!refund) {
        const bool new_file = !inpatient && TJyxx.ZYHGHH == kNewOutpatientFile &&
                              TJyxx.ZYGHID > 0 && TJyxx.JKLXBH == 2;
        const bool deposit = inpatient && TJyxx.JKLXBH == 21 && TJyxx.JFDJH0 > 0;
        if ((new_file || deposit) &&
            !Exe_MZJDDJ_update(main.QryTemp, main.Qrycomm, main.QryUpdate, TJyxx.DDLSH0.str(),
                               new_file ? TJyxx.ZYGHID : TJyxx.JFDJH0, TJyxx.JKLXBH)) {
            // The account was booked but its payment document says nothing
            // of it: neither is kept.
            return undo_booking(main, "支付结果写入缴费单失败,充值已回滚");
        }
    }
    std::string error;
    if (TJyxx.COMMIT == "Y" && !ExecuteSQL(main.QryCOMMIT, "COMMIT", &error)) {
        return undo_booking(main, "提交事务失败,充值已回滚:" + error);
    }
    return Outcome::paid;
}

// A bank-card payment the platform reported with card details goes into the
// POS journal of the cashier's desk. False, with the reason in ERRMSG, when
// the journal refused it or its COMMIT failed: the desk's day-end would miss
// a card payment the platform took.
bool write_pos_journal(TFrmPayMain& main, bool inpatient) {
    if (TJyxx.ZXZT00 != 1 || TJyxx.ZFFS00 != 8 || TJyxx.YHSKXX.empty()) return true;
    double document = 0;
    if (inpatient) {
        if (TJyxx.JKLXBH != 21 || TJyxx.JFDJH0 <= 0) return true;
        document = TJyxx.JFDJH0;
    } else {
        if (!(TJyxx.ZYHGHH == kNewOutpatientFile || TJyxx.JKLXBH == 11) || TJyxx.YJDH00 <= 0) {
            return true;
        }
        document = TJyxx.YJDH00;
    }
    text::Counted message;
    if (main.Exe_SP_SF_PAY_POSLSZ(TJyxx.YHSKXX, TJyxx.DDLSH0.str(), TJyxx.ZYHGHH.str(),
                                  TJyxx.JFJE00, document, TJyxx.ZYGHID, TJyxx.BRID00,
                                  &message) == 0) {
        ExecuteSQL(main.QryCOMMIT, "Rollback");
        TJyxx.ERRMSG = "POS流水登记失败:" + message.str();
        return false;
    }
    // The inpatient journal is the host's to commit; the outpatient desk's
    // is committed here.
    if (inpatient) return true;
    std::string error;
    if (!ExecuteSQL(main.QryCOMMIT, "COMMIT", &error)) {
        ExecuteSQL(main.QryCOMMIT, "Rollback");
        TJyxx.ERRMSG = "POS流水提交失败:" + error;
        return false;
    }
    return true;
}

// Registration, set-up, payment and booking of one payment. Every refusal is
// rolled back and shown to the operator.
Outcome run_payment(TFrmPayMain& main, bool inpatient) {
    Get_BM_YGBM00(main.Qrycomm, TJyxx.CZY000);
    if (inpatient) {
        Get_ZY_BRXXB0(main.Qrycomm, TJyxx.ZYHGHH.str(), TJyxx.BRID00, TJyxx.ZYGHID);
    } else {
        Get_BM_BRXXB0(main.Qrycomm, TJyxx.BRID00);
    }

    TJyxx.ZXZT00 =
        main.Exe_SP_SF_PAY_ZFRZ00(TJyxx.JKLXBH, TJyxx.DDLSH0, TJyxx.respCode, TJyxx.ERRMSG);
    if (TJyxx.ZXZT00 != 1) {
        ExecuteSQL(main.qryGeneral, "Rollback");
        TJyxx.MsgStr = inpatient ? first100(TJyxx.ERRMSG) : text::Trim(TJyxx.ERRMSG.str());
        dialogs::ShowMsgBox("写入日志表失败!", TJyxx.MsgStr, TJyxx.MsgStr, false);
        return Outcome::refused;
    }

    const bool skip_setup = TJyxx.SFJYSZFW == "N" || (!inpatient && TJyxx.SFMNJH == "Y");
    if (!skip_setup &&
        !Exe_Payclient_DLL(main.QryTemp, main.Qrycomm, main.QryUpdate, 0, TJyxx.DDLSH0.str(),
                           TJyxx.respCode, TJyxx.ERRMSG, TJyxx.ErrStr)) {
        ExecuteSQL(main.qryGeneral, "Rollback");
        TJyxx.MsgStr = refusal_text("设置服务错误:");
        dialogs::ShowMsgBox("设置服务失败!", TJyxx.MsgStr, TJyxx.ErrStr.str(), false);
        return Outcome::refused;
    }

    // An order whose registration could not be committed must not reach the
    // platform: the money would move for an order the hospital may lose.
    std::string error;
    if (TJyxx.COMMIT == "Y" && !ExecuteSQL(main.qryGeneral, "COMMIT", &error)) {
        ExecuteSQL(main.qryGeneral, "Rollback");
        TJyxx.ERRMSG = text::gbk_cut("提交事务失败:" + error, 200);
        return Outcome::refused;
    }
    TJyxx.result =
        Exe_Payclient_DLL(main.QryTemp, main.Qrycomm, main.QryUpdate, TJyxx.JKLXBH,
                          TJyxx.DDLSH0.str(), TJyxx.respCode, TJyxx.ERRMSG, TJyxx.ErrStr);
    if (!TJyxx.result) {
        ExecuteSQL(main.qryGeneral, "Rollback");
        TJyxx.MsgStr = refusal_text(TJyxx.JKLXMC + "错误:");
        dialogs::ShowMsgBox(interface_caption(), TJyxx.MsgStr, TJyxx.ErrStr.str(), false);
        return Outcome::refused;
    }

    Outcome outcome = Outcome::paid;
    if (TJyxx.SFMNJH == "Y") outcome = book_on_prepaid_account(main, inpatient);
    if (outcome == Outcome::paid && !write_pos_journal(main, inpatient)) {
        dialogs::ShowMsgBox("POS流水登记失败!", TJyxx.ERRMSG.str(), TJyxx.ERRMSG.str(), false);
        return Outcome::refused;
    }
    return outcome;
}

}  // namespace

int32_t QroPay_Service(TFrmPayMain& main) {
    TJyxx.result = Exe_Payclient_Service(main.QryTemp, main.Qrycomm, main.QryUpdate, 0,
                                         TJyxx.respCode, TJyxx.ERRMSG, TJyxx.ErrStr);
    return TJyxx.result ? 0 : -1;
}

int32_t QroPayPublic(TFrmPayMain& main, const FlowOutputs& out) {
    const bool inpatient = TJyxx.MZZYBZ == "1";
    TJyxx.JFDJH0 = inpatient ? TJyxx.YJDH00 : TJyxx.ZYGHID;
    TJyxx.notes = payment_notes(inpatient);
    if (!inpatient) mark_simulated(TJyxx.MZMLZFFS);
    TJyxx.ZFQDBM = "YHPAY";
    TJyxx.JGBM00.clear();
    TJyxx.JGMC00.clear();

    if (TJyxx.JKLXBH == kSettlementReport) {
        text::Counted code, message;
        const int result = Exe_YH_PosJSD(main.QryTemp, nullptr, main.QryUpdate, kSettlementReport,
                                         "", code, message);
        out.ReCode.write(code.str());
        out.ERRMSG.write(message.str());
        return result;
    }
    if (inpatient) mark_simulated(TJyxx.ZYMLZFFS);

    if (TJyxx.ZFFS00 == 8 && !TJyxx.POS_URL.empty()) TJyxx.serveraddr = TJyxx.POS_URL;

    if (!inpatient && TJyxx.BRID00 == 0 && TJyxx.JFJE00 == 0) {
        out.DDLSH0.write("");
        out.ReCode.write("000000");
        out.ERRMSG.write("");
        return 0;
    }

    if (!amount_accepted(out, kFailureCode)) return static_cast<int32_t>(Outcome::refused);

    return after_registration(main, out, "His_QroPayPublic", kFailureCode, [&] {
        const Outcome outcome = run_payment(main, inpatient);
        // A step after the platform's acceptance failed (the journal, a
        // COMMIT, the booking), or no client answered at all: the code must
        // not read as success, nor be missing.
        if (outcome != Outcome::paid && (TJyxx.respCode == kAccepted || TJyxx.respCode.empty())) {
            TJyxx.respCode = kFailureCode;
        }
        out.DDLSH0.write(TJyxx.DDLSH0.str());
        out.ReCode.write(TJyxx.respCode.str());
        out.ERRMSG.write(TJyxx.ERRMSG.str());
        return static_cast<int32_t>(outcome);
    });
}

}  // namespace paxtide::flows
