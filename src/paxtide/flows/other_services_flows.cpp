// The side services of the payment library: the mobile-insurance settlement
// pushes (interface types 1000 to 1002) and the wristband bedside-card
// payment of an admission (type 2000).
#include <string>

#include "common/message_dialog.h"
#include "common/number_text.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/mobile_insurance/mobile_insurance_messages.h"
#include "paxtide/channels/wristband/wristband_vendors.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/system_parameters.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/flows/export_flows.h"
#include "paxtide/flows/vendor_dispatch.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::flows {
namespace {

// Interface types: 2000 is the wristband payment; 1000, 1001 and 1002 are the mobile-insurance
// services.
constexpr double kWristband = 2000;
constexpr double kSettlementPush = 1000;
constexpr double kInsuranceCard = 1001;
constexpr double kDrugPickupPush = 1002;
// The prefix of the lines that open and close a settlement push in the log.
constexpr std::string_view kPushRule =
    "---------------------------------移动结算消息推送.";

std::string num(double value) {
    return text::FloatTostr_bd(value);
}

void log(const std::string& line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

// ---- mobile insurance -------------------------------------------------------

bool platform_switch_on() {
    // Unlike the prepaid switch check, this reads only the switch of the call's own side. An
    // MZZYBZ other than "0" or "1" is always off.
    return (TJyxx.MZZYBZ == "0" && TJyxx.Open_MZ == "Y") ||
           (TJyxx.MZZYBZ == "1" && TJyxx.Open_ZY == "Y");
}

// Written only for the settlement push (1000); the drug-pickup push logs only its result.
void log_push_request() {
    log(std::string(kPushRule) + "开始---------------------------------");
    log("请求报文参数:");
    log("XTDM00=" + TJyxx.XTDM00);
    log("JKLXBH=" + num(TJyxx.JKLXBH));
    log("MZZYBZ=" + TJyxx.MZZYBZ);
    log("CZY000=" + num(TJyxx.CZY000));
    log("CZYXM0=" + TJyxx.CZYXM0.str());
    log("CZYKS0=" + num(TJyxx.CZYKS0));
    log("BRID00=" + num(TJyxx.BRID00));
    log("ZYGHID=" + num(TJyxx.ZYGHID));
    log("ZYHGHH=" + TJyxx.ZYHGHH.str());
    log("JZDH00=" + num(TJyxx.JZDH00));
    log("InData=" + TJyxx.InData);
    log("COMMIT=" + TJyxx.COMMIT.str());
}

using PushService = int (*)(db::Query&, db::Query&, text::Counted&, text::Counted&,
                            text::Counted&);

// A push succeeded when the service says so or the platform answered its
// success code.
int32_t push(TFrmPayMain& main, PushService service, const FlowOutputs& out) {
    // The service's serial and message are only logged. The caller gets an empty serial and
    // message and a code of "true" or "false".
    text::Counted serial, code, message;
    TJyxx.ZXZT00 = service(main.QryTemp01, main.QryTemp02, serial, code, message);
    // Here state 0 means success. For example, state 0 pushes, state 1 with code "000000" pushes,
    // and state 1 with any other code does not.
    const bool pushed = TJyxx.ZXZT00 == 0 || code == "000000";
    log("返回状态ZXZT00:" + num(TJyxx.ZXZT00) + " FDDLSH0=" + serial.str() +
        " FReCode=" + code.str() + " FERRMSG=" + message.str());
    out.DDLSH0.write("");
    out.ReCode.write(pushed ? "true" : "false");
    out.ERRMSG.write("");
    return pushed ? 1 : 0;
}

// With the switch off, types 1000 and 1002 answer "true" and 1 without pushing, while 1001 answers
// 0. Any other type returns 0 and writes no output.
int32_t mobile_insurance(TFrmPayMain& main, const FlowOutputs& out) {
    const bool on = platform_switch_on();
    if (TJyxx.JKLXBH == kSettlementPush) {
        if (!on) {
            out.ReCode.write("true");
            return 1;
        }
        log_push_request();
        const int32_t result = push(main, channels::Exe_hop_mmpay_msg_push, out);
        log(std::string(kPushRule) + "结束---------------------------------");
        return result;
    }
    if (TJyxx.JKLXBH == kInsuranceCard) {
        if (!on) return 0;
        text::Counted serial, code, message;
        const int state = channels::Exe_YDYBJS_Esccard(main.QryTemp01, main.QryTemp02, serial,
                                                       code, message);
        out.DDLSH0.write(serial.str());
        out.ReCode.write(code.str());
        out.ERRMSG.write(message.str());
        // Only state 1 counts as success; the card's serial, code and message are passed back as
        // they came.
        return state == 1 ? 1 : 0;
    }
    if (TJyxx.JKLXBH == kDrugPickupPush) {
        if (!on) {
            out.ReCode.write("true");
            return 1;
        }
        // The drug-pickup push also needs QYXSTSKQ to be "Y"; otherwise it returns 0 and writes no
        // output.
        if (TJyxx.QYXSTSKQ != "Y") return 0;
        return push(main, channels::Exe_hop_mmpay_push_drug, out);
    }
    return 0;
}

// ---- wristband ----------------------------------------------------------------

struct WristbandSettings {
    // The one wristband setting not stored in the context. With "Y", the payment flow only makes
    // the wristband number.
    std::string MLJKFH;
};

// Overwrites the context's inpatient switch, server address, app id and secret, vendor code and
// name, and SFMNJH, each read by its own key from the wristband dictionary.
WristbandSettings load_wristband_settings(TFrmPayMain& main) {
    auto value = [&](std::string_view key) {
        return Get_SF_SF_TYZD00(main.Qrycomm, kWristbandDictionary, key);
    };
    TJyxx.Open_ZY = value("Open_ZY");
    TJyxx.serveraddr = value("ServerURL");
    TJyxx.appid_ZY = value("Appid_ZY");
    TJyxx.appsecret_ZY = value("Appsecret_ZY");
    TJyxx.CJBM00 = value("WDFCTK_CJBM");
    // The vendor's name is taken from the vendor code just read.
    TJyxx.CJMC00 = Get_JKCJMC("1", TJyxx.CJBM00);
    TJyxx.SFMNJH = value("WDFCTK_BDMNCS");
    return {value("MLJKFH")};
}

// Each database step keeps its work only when it succeeded and the caller
// asked for commits; a failed step is always undone.
void finish_step(TFrmPayMain& main, bool succeeded) {
    if (succeeded) {
        commit_if_asked(main.QryCOMMIT);
    } else {
        ExecuteSQL(main.QryCOMMIT, "Rollback");
    }
}

// The registration and the confirmation get the same order, built once from the context before the
// vendor is called.
TFrmPayMain::WristbandOrder wristband_order() {
    TFrmPayMain::WristbandOrder o;
    o.AJKLXBH = TJyxx.JKLXBH;
    o.ABRID00 = TJyxx.BRID00;
    o.AZYGHID = TJyxx.ZYGHID;
    o.AZYHGHH = TJyxx.ZYHGHH.str();
    o.ACZY000 = TJyxx.CZY000;
    o.ACZYXM0 = TJyxx.CZYXM0.str();
    o.ACZYKS0 = TJyxx.CZYKS0;
    o.AMZZYBZ = TJyxx.MZZYBZ;
    o.ACJBM00 = TJyxx.CJBM00;
    // The caller's data is the vendor's extension parameter; the request
    // parameter stays empty (the registration has no stored request).
    o.AKCCS00 = TJyxx.InData;
    o.AJKQQCS.clear();
    o.ACOMMIT = TJyxx.COMMIT.str();
    return o;
}

using WristbandVendor = bool (*)(db::Query&, db::Query&, db::Query&, double, std::string_view,
                                 text::Counted&, text::Counted&, std::string&);

// Any other code yields null. The caller treats that as a failed payment whose message names the
// code.
WristbandVendor wristband_vendor(std::string_view code) {
    if (code == "JKZL") return channels::Exe_JKZL_WDFCTK;
    if (code == "YHKJ") return channels::Exe_YHKJ_WDFCTK;
    if (code == "QROVM") return channels::Exe_QROVM_WDFCTK;
    return nullptr;
}

std::string wristband_caption() {
    return TJyxx.JKLXMC + "腕带付床头卡业务处理失败!";
}

// The message quotes ReturnErrMsg, so callers set it first. An empty detail repeats MsgStr as the
// dialog's detail.
void show_wristband_error(const std::string& code, const std::string& detail) {
    TJyxx.MsgStr = "腕带付床头卡业务处理错误:错误码：" + code +
                   " 错误信息:" + TJyxx.ReturnErrMsg.str();
    dialogs::ShowMsgBox(wristband_caption(), TJyxx.MsgStr, detail.empty() ? TJyxx.MsgStr : detail,
                        false);
}

int32_t wristband_payment(TFrmPayMain& main, const WristbandSettings& settings,
                          const FlowOutputs& out) {
    // With the inpatient switch off, the call answers 0 and writes no output.
    if (TJyxx.Open_ZY != "Y") return 0;
    if (settings.MLJKFH == "Y") {
        // Only the wristband number is wanted; the state says whether it was made.
        const double state = main.Exc_SP_ZY_SCQROVMWDH(TJyxx.ZYHGHH.str(), TJyxx.CZY000,
                                                       TJyxx.ZYGHID, TJyxx.ReturnErrMsg);
        // The step is committed only when the state is exactly 1; any other state is rolled back.
        finish_step(main, state == 1);
        out.ERRMSG.write(TJyxx.ReturnErrMsg.str());
        out.ReCode.write(state == 1 ? "true" : "false");
        return state == 1 ? 1 : 0;
    }

    const TFrmPayMain::WristbandOrder order = wristband_order();
    // A failed registration shows the dialog and writes only the error message; no vendor is
    // asked.
    TJyxx.ZXZT00 = main.Exe_SP_ZY_WDFCTK_JKRZ00(order, TJyxx.ReturnDDLSH0, TJyxx.ReturnErrMsg);
    finish_step(main, TJyxx.ZXZT00 == 1);
    if (TJyxx.ZXZT00 != 1) {
        show_wristband_error(num(TJyxx.ZXZT00), "");
        out.ERRMSG.write(TJyxx.ReturnErrMsg.str());
        return 0;
    }

    const std::string serial = TJyxx.ReturnDDLSH0.str();
    bool paid = false;
    if (const WristbandVendor vendor = wristband_vendor(TJyxx.CJBM00)) {
        paid = vendor(main.QryTemp01, main.QryTemp02, main.QryTemp03, TJyxx.ZYGHID, serial,
                      TJyxx.ReturnCode, TJyxx.ReturnErrMsg, TJyxx.MsgMx0);
    } else {
        // An unknown vendor code fails like a refused payment: the step is rolled back and the
        // order's serial is still answered.
        TJyxx.ReturnCode.clear();
        TJyxx.ReturnErrMsg = "未定义的腕带付床头卡厂家[" + TJyxx.CJBM00 + "]";
        TJyxx.MsgMx0.clear();
    }
    finish_step(main, paid);

    // A failed payment still answers the registered serial, with "false" and the vendor's message.
    if (!paid) {
        show_wristband_error(TJyxx.ReturnCode.str(), TJyxx.MsgMx0);
        out.ReCode.write("false");
        out.DDLSH0.write(serial);
        out.ERRMSG.write(TJyxx.ReturnErrMsg.str());
        return 0;
    }

    text::Counted message;
    TJyxx.ZXZT00 = main.Exe_SP_ZY_WDFCTK_JKQR00(serial, order, message);
    finish_step(main, TJyxx.ZXZT00 == 1);
    if (TJyxx.ZXZT00 != 1) {
        // The confirmation's own message replaces the vendor's before the dialog and the outputs
        // use it.
        TJyxx.ReturnErrMsg = message;
        show_wristband_error(num(TJyxx.ZXZT00), "");
    }
    out.ReCode.write(TJyxx.ZXZT00 == 1 ? "true" : "false");
    out.DDLSH0.write(serial);
    out.ERRMSG.write(TJyxx.ReturnErrMsg.str());
    // Returns 1 only when registration, payment and confirmation all succeeded.
    return TJyxx.ZXZT00 == 1 ? 1 : 0;
}

}  // namespace

int32_t DLL_OtherPublic(TFrmPayMain& main, const FlowOutputs& out) {
    // The wristband service reads its settings key by key (the export has not
    // loaded a dictionary for it); both services always log.
    WristbandSettings settings;
    // The wristband settings are read only for type 2000, before logging is forced on, so the
    // mobile-insurance services never touch the wristband keys.
    if (TJyxx.JKLXBH == kWristband) settings = load_wristband_settings(main);
    TJyxx.Log_Open = "Y";
    if (TJyxx.JKLXBH == kWristband) return wristband_payment(main, settings, out);
    return mobile_insurance(main, out);
}

}  // namespace paxtide::flows
