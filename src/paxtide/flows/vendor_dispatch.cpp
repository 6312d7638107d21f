/*
 * Picks a vendor channel for an order from two lookup tables, runs it, and turns the outcome into
 * an export result with the hospital-side confirmation or rollback. The functions work through the
 * shared context TJyxx rather than parameters: run_vendor_channel reads the serial DDLSH0 and
 * fills result, respCode, ERRMSG and MsgMx0, and conclude_exchange reads those together with the
 * caller's ExchangeVerdict. Channels come in two shapes: free functions, run by
 * run_function_channel, and objects, run by run_object_channel, which holds each one in
 * main.FPayInterface for a single exchange. Failures show a dialog and roll back through
 * QryCOMMIT, the same query the success paths commit through.
 */
#include "paxtide/flows/vendor_dispatch.h"

#include <array>
#include <memory>
#include <utility>

#include "common/message_dialog.h"
#include "common/text_helpers.h"
#include "paxtide/channels/btpay/btpay_channel.h"
#include "paxtide/channels/jkzldmf/jkzldmf_channel.h"
#include "paxtide/channels/lkwl/lkwl_channel.h"
#include "paxtide/channels/mispos/mispos_terminal.h"
#include "paxtide/channels/rb/rb_channel.h"
#include "paxtide/channels/vm/vm_channel.h"
#include "paxtide/channels/yjpay/yjpay_channel.h"
#include "paxtide/channels/yl/yl_channel.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/patient_lookups.h"
#include "paxtide/hospital/payment_log.h"
#include "ui/prompts.h"

namespace paxtide {
namespace {

// One routing row holds up to two channel codes, matched exactly against ZFQDBM, and one letter,
// matched against the upper-cased parameter; empty entries are padding and never match.
struct RouteRow {
    VendorRoute route;
    std::array<std::string_view, 2> codes;
    std::string_view letter;  // empty: no letter selects the channel
};

// The order of the rows matters: a code of one row and the letter of an
// earlier one select the earlier channel.
constexpr std::array<RouteRow, 9> kRoutes{{
    {VendorRoute::platform_client, {"YHZF", "YHPAY"}, "Y"},
    {VendorRoute::vm, {"QROF", "VMPAY"}, "M"},
    {VendorRoute::lkwl, {"LKWL", "LKWLPAY"}, "P"},
    {VendorRoute::zhldzf, {"ZHLDZF", ""}, ""},
    {VendorRoute::jkzldmf, {"JKZLPAY", ""}, "R"},
    {VendorRoute::yl, {"YLPAY", ""}, "Q"},
    {VendorRoute::rbpay, {"RBZF", "RBPAY"}, ""},
    {VendorRoute::yjpay, {"YJPAY", ""}, "J"},
    {VendorRoute::btpay, {"BTPAY", ""}, "T"},
}};

struct SuccessCode {
    std::array<std::string_view, 3> names;  // the letter first
    std::string_view code;
};

// Success reply codes per channel, used by Get_JK_Result. The ZHLDZF, RBZF/RBPAY, YJPAY and BTPAY
// channels have no row here, so Get_JK_Result never reports them successful.
constexpr std::array<SuccessCode, 5> kSuccessCodes{{
    {{"Q", "YLPAY", ""}, "00"},
    {{"Y", "YHZF", "YHPAY"}, "000000"},
    {{"M", "QROF", "VMPAY"}, "success"},
    {{"R", "JKZLPAY", ""}, "10000"},
    {{"P", "LKWL", "LKWLPAY"}, "1"},
}};

// The letter is compared exactly and then any non-empty channel name is tried, so callers decide
// whether the letter is upper-cased.
bool names(const SuccessCode& row, std::string_view letter, std::string_view channel) {
    if (letter == row.names[0]) return true;
    for (std::size_t i = 1; i < row.names.size(); ++i) {
        if (!row.names[i].empty() && channel == row.names[i]) return true;
    }
    return false;
}

std::string interface_heading() {
    return "[" + TJyxx.JKLXMC + "]";
}

// Any MZZYBZ other than "0", including an empty one, sends the work to the inpatient (ZY)
// procedures.
bool inpatient() {
    return TJyxx.MZZYBZ != "0";
}

// The system's own message box, not the library's dialog: the refund has been
// made inside the hospital and the cashier only needs to know the vendor's
// side failed.
void hospital_first_notice(const std::string& text) {
    ui::message_box(text, "交互前院内优先退款提示", ui::Icon::question, ui::Buttons::ok);
}

std::string hospital_first_text() {
    return "[" + TJyxx.ZFFSMC +
           "]院内系统启用[交互前院内优先退款]模式,院内退款成功,平台退款失败! 错误信息:" +
           TJyxx.ERRMSG.str();
}

// Create takes the temporary queries in the order 01, 03, 02, whereas the function channels take
// 01, 02, 03.
template <class Channel>
void run_object_channel(TFrmPayMain& main) {
    // Copied once so that Create and pay receive the same serial.
    const std::string serial = TJyxx.DDLSH0.str();
    auto channel = Channel::Create(main.QryTemp01, serial, main.QryTemp03, main.QryTemp02);
    main.FPayInterface = channel;
    // The channel is released right after its exchange, also when it throws.
    struct Release {
        TFrmPayMain& main;
        ~Release() { main.FPayInterface.reset(); }
    } release{main};
    // Dropping the local handle leaves the exchange to run through FPayInterface, so the guard's
    // reset is what releases it here.
    channel.reset();
    TJyxx.result =
        main.FPayInterface->pay(serial, TJyxx.respCode, TJyxx.MsgMx0, TJyxx.ERRMSG);
}

using FunctionChannel = bool (*)(db::Query&, db::Query&, db::Query&, std::string_view,
                                 text::Counted&, text::Counted&, std::string&);

// The channel writes its code, message and raw reply straight into TJyxx, and its bool return
// becomes result unchanged.
void run_function_channel(TFrmPayMain& main, FunctionChannel channel) {
    const std::string serial = TJyxx.DDLSH0.str();
    TJyxx.result = channel(main.QryTemp01, main.QryTemp02, main.QryTemp03, serial, TJyxx.respCode,
                           TJyxx.ERRMSG, TJyxx.MsgMx0);
}

}  // namespace

// Example: ZFQDBM "RBZF" with XTCSZ0 "y" routes to platform_client, because the first row's letter
// "Y" matches before the rbpay row is reached; with an empty XTCSZ0 it routes to rbpay.
VendorRoute route_vendor(std::string_view ZFQDBM, std::string_view XTCSZ0) {
    // Only the letter is upper-cased, so ZFQDBM must already match a code's case.
    const std::string letter = text::UpperCase(XTCSZ0);
    for (const RouteRow& row : kRoutes) {
        for (std::string_view code : row.codes) {
            if (!code.empty() && ZFQDBM == code) return row.route;
        }
        if (!row.letter.empty() && letter == row.letter) return row.route;
    }
    return VendorRoute::undefined;
}

bool Get_JK_Result(std::string_view AXTCS00, std::string_view ACJJKBM, std::string_view AJKFHBM) {
    std::string_view expected;
    bool known = false;
    // The loop does not stop at the first match, so the last matching row decides. For example,
    // letter "Q" with channel "YHZF" matches both the YLPAY and YHZF rows and expects "000000",
    // not "00".
    for (const SuccessCode& row : kSuccessCodes) {
        if (names(row, AXTCS00, ACJJKBM)) {
            expected = row.code;
            known = true;
        }
    }
    // When no row matches, the result is false whatever the reply.
    return known && AJKFHBM == expected;
}

// Gives an empty name for any interface type other than "1" and for any vendor code other than the
// two below.
std::string Get_JKCJMC(std::string_view AJKLX00, std::string_view ACJBM00) {
    if (AJKLX00 != "1") return {};
    if (ACJBM00 == "JKZL") return "腕带付床头卡(健康之路)";
    if (ACJBM00 == "YHKJ") return "腕带付床头卡(易惠科技)";
    return {};
}

// Every route except yl leaves result exactly as the channel returned it; undefined breaks out of
// the switch into the reset below.
void run_vendor_channel(TFrmPayMain& main, VendorRoute route) {
    switch (route) {
        case VendorRoute::platform_client:
            // Platform-client orders go through their own exports; nothing is
            // exchanged here.
            TJyxx.result = false;
            return;
        case VendorRoute::vm:
            return run_function_channel(main, channels::Exe_YN_PAY);
        case VendorRoute::lkwl:
            return run_function_channel(main, channels::Exe_LKWL_PAY);
        case VendorRoute::zhldzf:
            return run_function_channel(main, channels::Exe_ZHLDZF_PAY);
        case VendorRoute::jkzldmf:
            return run_function_channel(main, channels::Exe_JKZLDMF_PAY);
        case VendorRoute::yl:
            run_function_channel(main, channels::Exe_YL_PAY);
            // The letter chose the channel in any case; the same letter must
            // find its success code, or a payment taken would be reported
            // failed and charged again.
            TJyxx.result =
                Get_JK_Result(text::UpperCase(TJyxx.XTCSZ0), TJyxx.ZFQDBM, TJyxx.respCode.str());
            return;
        case VendorRoute::rbpay:
            return run_function_channel(main, channels::Exe_RBPAY_PAY);
        case VendorRoute::yjpay:
            return run_object_channel<channels::TYJPay>(main);
        case VendorRoute::btpay:
            return run_object_channel<channels::TBTPay>(main);
        case VendorRoute::undefined:
            break;
    }
    // An unknown route clears the serial and the code so that no earlier exchange's values stand
    // for this order, and it appends the unmatched channel code to ERRMSG.
    TJyxx.result = false;
    TJyxx.DDLSH0.clear();
    TJyxx.respCode.clear();
    TJyxx.ERRMSG =
        "调用DLL:Paxtide.dll异常,未定义正确的接口方法,请核对启用参数是否正确！" + TJyxx.ZFQDBM;
}

bool register_vendor_order(TFrmPayMain& main) {
    // The inpatient side first runs its patient lookup with the admission number, BRID00 and
    // ZYGHID; the outpatient side runs its lookup with BRID00 only.
    if (inpatient()) {
        Get_ZY_BRXXB0(main.Qrycomm, TJyxx.ZYHGHH.str(), TJyxx.BRID00, TJyxx.ZYGHID);
        TJyxx.ZXZT00 = main.Exe_DLL_SP_ZY_PAY_YNZFRZ(TJyxx.JKLXBH, TJyxx.DDLSH0, TJyxx.respCode,
                                                     TJyxx.ERRMSG);
    } else {
        Get_BM_BRXXB0(main.Qrycomm, TJyxx.BRID00);
        TJyxx.ZXZT00 = main.Exe_DLL_SP_SF_PAY_YNZFRZ(TJyxx.JKLXBH, TJyxx.DDLSH0, TJyxx.respCode,
                                                     TJyxx.ERRMSG);
    }
    // Only status 1 counts as registered; any other value takes the failure path.
    if (TJyxx.ZXZT00 == 1) return true;
    TJyxx.MsgStr = "执行过程SP_SF_PAY_YNZFRZ失败!错误码:" + TJyxx.respCode.str() +
                   " 错误信息:" + TJyxx.ERRMSG.str();
    dialogs::ShowMsgBox("院内业务数据整理失败!", TJyxx.MsgStr, TJyxx.ErrStr.str(), false);
    // The rollback runs on QryCOMMIT, the same query conclude_exchange commits through.
    ExecuteSQL(main.QryCOMMIT, "Rollback");
    return false;
}

int32_t conclude_exchange(TFrmPayMain& main, const ExchangeVerdict& verdict) {
    // What the exchange wrote is passed to commit_if_asked before any confirmation or rollback
    // below, unless the caller has already committed it.
    if (!verdict.committed) commit_if_asked(main.QryCOMMIT);
    if (verdict.exchanged && verdict.paid) {
        TJyxx.ZXZT00 = inpatient() ? main.Exe_DLL_SP_ZY_PAY_YNZFQR(TJyxx.DDLSH0.str(),
                                                                    TJyxx.respCode, TJyxx.ERRMSG,
                                                                    TJyxx.JKLXBH)
                                   : main.Exe_DLL_SP_SF_PAY_YNZFQR(TJyxx.DDLSH0.str(),
                                                                    TJyxx.respCode, TJyxx.ERRMSG,
                                                                    TJyxx.JKLXBH);
        // Any non-zero status counts as confirmed here, unlike registration, which needs exactly
        // 1.
        if (TJyxx.ZXZT00 != 0) {
            commit_if_asked(main.QryCOMMIT);
            return 0;
        }
        TJyxx.MsgStr = "执行院内充值失败!错误码:" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        dialogs::ShowMsgBox("院内充值失败!", TJyxx.MsgStr, TJyxx.MsgStr, false);
        ExecuteSQL(main.QryCOMMIT, "Rollback");
        return 102;
    }

    // This is reached only when the order was not both exchanged and paid. Because hospital_first
    // is tested before exchanged, a hospital-first refund returns 0 or 100 here and never 101.
    if (verdict.hospital_first) {
        // The hospital refunded before asking the vendor. When the vendor's
        // refusal made the channel undo that refund too, neither side has
        // refunded: that is a failure, not the hospital-first success.
        if (verdict.refund_undone) {
            TJyxx.MsgStr = "[" + TJyxx.ZFFSMC + "]平台退款失败, 数据已回滚! 错误信息:" +
                           TJyxx.ERRMSG.str();
            hospital_first_notice(TJyxx.MsgStr);
            return 100;
        }
        TJyxx.MsgStr = hospital_first_text();
        hospital_first_notice(TJyxx.MsgStr);
        return 0;
    }

    // In this case the channel answered but its reply was not judged a payment.
    if (verdict.exchanged) {
        TJyxx.MsgStr = interface_heading() + "支付失败!错误码:" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        dialogs::ShowMsgBox(interface_heading() + "失败!", TJyxx.MsgStr, TJyxx.MsgMx0, false);
        ExecuteSQL(main.QryCOMMIT, "Rollback");
        // The channel answered without error, but the hospital does not count
        // it paid: its code and message would read as success.
        TJyxx.respCode = kVendorFailureCode;
        TJyxx.ERRMSG = TJyxx.MsgStr;
        return 101;
    }
    TJyxx.MsgStr = interface_heading() + "业务处理错误:" + "错误码：" + TJyxx.respCode.str() +
                   " 错误信息:" + TJyxx.ERRMSG.str();
    // Example: a failed YLPAY exchange whose reply code is "00" would reach the host with that
    // channel's success code, so "00" is replaced with kVendorFailureCode. A lower-case letter
    // still matches here through the channel name.
    if (Get_JK_Result(TJyxx.XTCSZ0, TJyxx.ZFQDBM, TJyxx.respCode.str())) {
        TJyxx.respCode = kVendorFailureCode;
    }
    // The detail box shows the raw reply, or the summary when the channel left no raw reply.
    dialogs::ShowMsgBox(interface_heading() + "支付失败!", TJyxx.MsgStr,
                        TJyxx.MsgMx0.empty() ? TJyxx.MsgStr : TJyxx.MsgMx0, false);
    ExecuteSQL(main.QryCOMMIT, "Rollback");
    return 100;
}

}  // namespace paxtide
