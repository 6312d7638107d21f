#include "paxtide/flows/vendor_object_flows.h"

#include <string>

#include "common/message_dialog.h"
#include "common/number_text.h"
#include "paxtide/channels/ahlean/ahlean_channel.h"
#include "paxtide/channels/ahunion/ahunion_channel.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/flows/vendor_dispatch.h"
#include "paxtide/forms/ahlean_waiting_form.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/forms/plain_waiting_form.h"
#include "paxtide/hospital/payment_log.h"
#include "ui/prompts.h"
#include "ui/renderer.h"

namespace paxtide {
namespace {

// What the export's outputs hold, for the closing log line.
struct Answer {
    std::string serial, code = "fail", message;
};

void log_answer(int32_t result, const Answer& a) {
    WriteNonTaxLog("◆调用方法(His_DLL_PayPublic)返回值:Result(1:成功 <>1:失败)=[" +
                       std::to_string(result) + "]" + "返回码(success:成功 fail:失败)=[" +
                       a.code + "]" + "订单流水号=[" + a.serial + "]" + "错误信息=[" + a.message +
                       "]",
                   TJyxx.Log_Title);
}

Answer answer_from_context(const FlowOutputs& out) {
    Answer a{TJyxx.DDLSH0.str(), TJyxx.respCode.str(), TJyxx.ERRMSG.str()};
    out.DDLSH0.write(a.serial);
    out.ReCode.write(a.code);
    out.ERRMSG.write(a.message);
    return a;
}

// The vendor object is the host object's for the exchange only.
struct HeldChannel {
    TFrmPayMain& main;
    explicit HeldChannel(TFrmPayMain& m, channels::PayInterfacePtr channel) : main(m) {
        main.FPayInterface = std::move(channel);
    }
    ~HeldChannel() { main.FPayInterface.reset(); }
    HeldChannel(const HeldChannel&) = delete;
    HeldChannel& operator=(const HeldChannel&) = delete;
};

int32_t conclude(TFrmPayMain& main, std::string_view paid_code) {
    ExchangeVerdict verdict;
    verdict.exchanged = TJyxx.result;
    verdict.paid = TJyxx.respCode == paid_code;
    verdict.hospital_first = TJyxx.YNTKMS_Result == 1;
    return conclude_exchange(main, verdict);
}

void mark_sign_in_failure(TFrmPayMain& main, int attempt) {
    db::Query& q = main.QryUpdate;
    q.set_sql("update BM_ZFRZ00 set ZXZTBZ='0',JKXYXX=:JKXYXX where DDLSH0=:DDLSH0");
    q.param("JKXYXX", "签到失败" + std::to_string(attempt));
    q.param("DDLSH0", TJyxx.DDLSH0.str());
    q.exec();
}

// A bank-card, WeChat or Alipay refund goes back through the terminal, which
// must be signed in; a failed sign-in only marks the order, the refund goes on.
void sign_in_for_refund(TFrmPayMain& main, double AJKLXBH, const FlowOutputs& out) {
    const double method = TJyxx.ZFFS00;
    if (TJyxx.JFBZ00 != "1" || !(method == 8 || method == 24 || method == 25)) return;
    if (Exe_AhUnionPay_SignIn(main, 0, AJKLXBH, out) == 0) return;
    if (ui::ask("是否再次签到？", "确认", ui::Buttons::yes_no, ui::mrNo) != ui::mrYes) {
        mark_sign_in_failure(main, 0);
        return;
    }
    if (Exe_AhUnionPay_SignIn(main, 1, AJKLXBH, out) != 0) mark_sign_in_failure(main, 1);
}

}  // namespace

int32_t Exe_AhLeanPay_new(TFrmPayMain& main, double /*AJKLXBH*/, const FlowOutputs& out) {
    forms::TFrm_ShowWaiting_new form;
    TJyxx.ZFQDBM = "AHLEAN";
    channels::set_beginEndFlag("0");
    int32_t result = 100;
    if (register_vendor_order(main)) {
        commit_if_asked(main.QryCOMMIT);
        HeldChannel held(main, channels::TAhLeanPay::Create(main.QryTemp01, TJyxx.DDLSH0.str(),
                                                             main.QryTemp03, main.QryTemp02));
        // The payment runs on the form's worker; the context is the caller's
        // again only once the form has returned.
        form.FPayInterface = main.FPayInterface;
        form.ShowModalAndWait();
        form.FPayInterface.reset();
        result = conclude(main, "0000");
    }
    // A refused registration tells the host why as well.
    const Answer answer = answer_from_context(out);
    log_answer(result, answer);
    return result;
}

int32_t Exe_AhUnionPay(TFrmPayMain& main, double AJKLXBH, const FlowOutputs& out) {
    forms::TFrm_ShowWaiting form;
    TJyxx.ZFQDBM = "AHUNION";
    channels::set_beginEndFlag("0");
    int32_t result = 100;
    if (register_vendor_order(main)) {
        sign_in_for_refund(main, AJKLXBH, out);
        TJyxx.ZFQDBM = "AHUNION";
        commit_if_asked(main.QryCOMMIT);
        HeldChannel held(main, channels::TAhUnionPay::Create(main.QryTemp01, TJyxx.DDLSH0.str(),
                                                              main.QryTemp03, main.QryTemp02));
        // The terminal works on this thread: the notice is painted before the
        // call and taken down after it.
        form.Show();
        TJyxx.result =
            main.FPayInterface->pay(TJyxx.DDLSH0.str(), TJyxx.respCode, TJyxx.MsgMx0, TJyxx.ERRMSG);
        form.Hide();
        result = conclude(main, "00");
    }
    const Answer answer = answer_from_context(out);
    log_answer(result, answer);
    return result;
}

int32_t Exe_AhUnionPay_SignIn(TFrmPayMain& main, int AQDCS00, double /*AJKLXBH*/,
                              const FlowOutputs& out) {
    TJyxx.ZFQDBM = "AHUNION";
    std::string message;
    {
        HeldChannel held(main, channels::TAhUnionPay::Create(main.QryTemp01, TJyxx.DDLSH0.str(),
                                                              main.QryTemp03, main.QryTemp02));
        TJyxx.result = main.FPayInterface->SignIn(message);
    }
    out.ReCode.write(TJyxx.respCode.str());
    out.ERRMSG.write(TJyxx.ERRMSG.str());
    if (TJyxx.result) {
        // The terminal needs a moment after signing in before it takes a card.
        ui::wait_ms(2500);
        return 0;
    }
    const std::string advice =
        AQDCS00 == 0
            ? "请重新确认设备后，关闭后发起第二次签到。如二次签到失败，失败后该单将直接发起退款!"
            : "请重新确认设备，关闭后该单将直接发起退款！";
    const std::string text = " POS签到失败:[" + TJyxx.respCode.str() + "]" + TJyxx.ERRMSG.str() +
                             "\r" + advice;
    dialogs::ShowMsgBox("[签到]失败!", text, text, false);
    return -1;
}

}  // namespace paxtide
