// The three-pay entry: one element-tagged text drives a whole vendor payment,
// refund or order query. The order is registered with the hospital's own
// procedures, the channel the order names does the exchange, the reply is
// judged, and the hospital's side is confirmed or rolled back; the caller
// (a host program or the insurance library) gets "successful" or "failure"
// with a readable message.
#include <stdexcept>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/message_dialog.h"
#include "common/number_text.h"
#include "common/tagged_parameters.h"
#include "common/text_helpers.h"
#include "paxtide/channels/payclient/pos_settlement.h"
#include "paxtide/channels/vm/vm_channel.h"
#include "paxtide/channels/yh/yh_channel.h"
#include "paxtide/channels/yl/yl_channel.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/system_parameters.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/flows/export_flows.h"
#include "paxtide/flows/payment_failures.h"
#include "paxtide/flows/vendor_dispatch.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/patient_lookups.h"
#include "paxtide/hospital/payment_log.h"
#include "ui/prompts.h"

namespace paxtide::flows {
namespace {

constexpr std::string_view kExport = "His_Three_PayPublic";
constexpr std::string_view kSuccessful = "successful";
constexpr std::string_view kFailure = "failure";
constexpr std::string_view kDictionary = "支付统一平台参数";
constexpr double kOrderQuery = 4;
constexpr double kSettlementReport = 99;
constexpr double kSeparateFiling = 18;
constexpr double kBankCard = 8;
// The serial the caller keeps is at most this long, whatever its buffer.
constexpr std::size_t kSerialLength = 50;

std::string num(double value) {
    return text::FloatTostr_bd(value);
}

bool inpatient() {
    return TJyxx.MZZYBZ != "0";
}

bool platform_client() {
    return TJyxx.ZFQDBM == "YHZF" || TJyxx.ZFQDBM == "YHPAY";
}

// The caller's element-tagged text, with the numbers the context keeps as
// texts written back in the library's own form.
class ParameterText : public text::TaggedParameters {
  public:
    using TaggedParameters::TaggedParameters;
    std::string number_text(std::string_view name) { return num(number(name)); }
};

void read_elements(ParameterText& p) {
    TJyxx.TYZDCS = p.text("TYZDCS");
    TJyxx.JKLXBH = p.number("JKLXBH");
    TJyxx.MZZYBZ = p.text("MZZYBZ");
    TJyxx.ZFFS00 = p.number("ZFFS00");
    TJyxx.ZFFSMC = p.text("ZFFSMC");
    TJyxx.MKLXBH = p.text("MKLXBH");
    TJyxx.MKLXMC = p.text("MKLXMC");
    TJyxx.JFBZ00 = p.text("JFBZ00");
    TJyxx.JFJE00 = p.number("JFJE00");
    TJyxx.BRID00 = p.number("BRID00");
    TJyxx.ZYGHID = p.number("ZYGHID");
    // The separate outpatient filing names no visit number of its own.
    TJyxx.ZYHGHH = TJyxx.JKLXBH == kSeparateFiling ? std::string("门诊建档分离") : p.text("ZYHGHH");
    TJyxx.COMMIT = p.text("COMMIT");
    TJyxx.cardNo = p.text("CARDNO");
    TJyxx.JZDH00 = p.number("JZDH00");
    TJyxx.YJDH00 = p.number("YJDH00");
    TJyxx.JFDJH0 = p.number("JFDJH0");
    TJyxx.InData = p.text("INDATA");
    TJyxx.BYCS00 = p.text("BYCS00");
    TJyxx.FKTM00 = p.text("FKTM00");
    TJyxx.TKDDH0 = p.text("TKDDH0");
    TJyxx.TKDJH0 = p.text("TKDJH0");
    TJyxx.TKYY00 = p.text("TKYY00");
    TJyxx.TKSHR0 = p.text("TKSHR0");
    TJyxx.TKSHSJ = p.text("TKSHSJ");
    TJyxx.PJXH00 = p.text("PJXH00");
    TJyxx.ZPKHYH = p.text("ZPKHYH");
    TJyxx.ZPDWMC = p.text("ZPDWMC");
    TJyxx.ZPH000 = p.text("ZPH000");
    TJyxx.XTCSZ0 = p.text("XTCSZ0");
    TJyxx.ZDBH00 = p.text("ZDBH00");
    TJyxx.JGBM00 = p.text("JGBM00");
    TJyxx.JGMC00 = p.text("JGMC00");
    TJyxx.NBJYDH = p.text("NBJYDH");
    TJyxx.ZFQDBM = p.text("ZFQDBM");
    TJyxx.XJDJH0 = p.number_text("XJDJH0");
    TJyxx.ZZDJH0 = p.number_text("ZZDJH0");
    TJyxx.TKHJJE = p.number_text("TKHJJE");
    TJyxx.SFZEBJ = p.text("SFZEBJ");
    TJyxx.ZEBJFS = p.text("ZEBJFS");
    TJyxx.ZEBJJE = p.number_text("ZEBJJE");
    TJyxx.PayCJBM = p.text("PayCJBM");
    TJyxx.Pay_Dll_Path = p.text("Pay_Dll_Path");
    if (TJyxx.JKLXBH != kSettlementReport) {
        TJyxx.ZFMXBH = p.text("ZFMXBH");
        TJyxx.ZFMXMC = p.text("ZFMXMC");
    }
}

// The sub-folder of the host folder the platform client is loaded from: a
// plain folder name only, so that no caller's text can point the library
// at a file of its choosing. Empty when acceptable.
std::string library_folder_refusal(const std::string& folder) {
    if (text::plain_folder_name(folder)) return {};
    return "支付参数Pay_Dll_Path[" + text::Trim(folder) + "]无效:只能是应用程序目录下的子目录名称";
}

// The readable message of most outcomes: the reply's code and message.
std::string reply_text(const std::string& code, const std::string& message) {
    return text::gbk_cut("返回码:[" + code + "] 返回信息:[" + message + "]", 200);
}

// Its own words for a channel that has no order query here.
std::string_view query_not_built(VendorRoute route) {
    switch (route) {
        case VendorRoute::platform_client:
            return "易惠支付.订单查询功能未开发！";
        case VendorRoute::lkwl:
            return "联空网络.订单查询功能未开发！";
        case VendorRoute::jkzldmf:
            return "健康之路当面付.订单查询功能未开发！";
        case VendorRoute::yl:
            return "医联支付.订单查询功能未开发！";
        case VendorRoute::rbpay:
            return "睿博支付.订单查询功能未开发！";
        case VendorRoute::yjpay:
            return "易家支付.订单查询功能未开发！";
        case VendorRoute::btpay:
            return "拜特支付.订单查询功能未开发！";
        default:
            return {};
    }
}

class ThreePay {
  public:
    ThreePay(TFrmPayMain& main, const FlowOutputs& out) : main_(main), out_(out) {}

    int32_t run() {
        ParameterText parameters(TJyxx.InPara);
        read_elements(parameters);
        if (!parameters.refused().empty() || !library_folder_refusal(TJyxx.Pay_Dll_Path).empty()) {
            refuse_parameters(parameters.refused());
            return finish();
        }
        if (TJyxx.JKLXBH == kSettlementReport) {
            text::Counted code, message;
            result_ = Exe_YH_PosJSD(main_.QryTemp, nullptr, main_.QryUpdate, kSettlementReport,
                                    TJyxx.InPara, code, message);
            TJyxx.ReturnCode = code.str();
            TJyxx.ReturnErrMsg = message.str();
            return finish();
        }
        prepare();
        try {
            register_and_exchange();
        } catch (const std::exception& e) {
            answer_exception(e);
        }
        return finish();
    }

  private:
    void refuse_parameters(const std::vector<std::string>& refused) {
        std::string why = library_folder_refusal(TJyxx.Pay_Dll_Path);
        if (!refused.empty()) {
            std::string names;
            for (const std::string& name : refused) names += (names.empty() ? "" : ",") + name;
            why = "支付参数[" + names + "]的值含有\"<\"或\">\",调用未执行";
        }
        TJyxx.ReturnErrMsg = text::gbk_cut(why, 200);
        log_failure("◆调用方法(His_Three_PayPublic)参数错误:" + why, TJyxx.Log_Title);
        dialogs::ShowMsgBox("支付参数错误!", why, TJyxx.InPara, false);
    }

    // Steps before the registration: the channel, the remark, the settings.
    void prepare() {
        if (TJyxx.ZFQDBM.empty()) {
            TJyxx.ZFQDBM =
                Get_PAYLX0(main_.Qrycomm, TJyxx.JKLXBH, "", TJyxx.MZZYBZ, TJyxx.JFBZ00,
                           num(TJyxx.ZFFS00), TJyxx.ZFFSMC, "0", kDictionary, TJyxx.XTCSZ0, "3");
        }
        TJyxx.JKLXMC = Get_JKLXMC(main_.Qrycomm, TJyxx.JKLXBH, 0);
        if (platform_client()) {
            TJyxx.notes = payment_notes(inpatient());
        } else {
            TJyxx.InData = num(TJyxx.JKLXBH) + "|" + num(TJyxx.JFDJH0) + "|" + TJyxx.InData;
        }
        Set_XTCS00(main_.Qrycomm, TJyxx.JKLXBH, kDictionary, TJyxx.MZZYBZ, "1");
        const bool vm = TJyxx.ZFQDBM == "VMPAY" || TJyxx.ZFQDBM == "QROF";
        if (TJyxx.ZFFS00 == kBankCard && !TJyxx.POS_URL.empty() && (!vm || TJyxx.ZFMXBH == "K")) {
            TJyxx.serveraddr = TJyxx.POS_URL;
        }
        Get_BM_YGBM00(main_.Qrycomm, TJyxx.CZY000);
        if (TJyxx.Log_Open == "Y") {
            WriteNonTaxLog("◆调用方法(His_Three_PayPublic)接口请求参数:" + TJyxx.InPara +
                               " 支付厂家编码(ZFQDBM)=" + TJyxx.ZFQDBM,
                           TJyxx.Log_Title);
        }
    }

    void register_and_exchange() {
        TJyxx.ZXZT00 = main_.Exe_Pro_ThreePay_ZF(main_.QryTemp04, TJyxx.InPara, TJyxx.MsgMx0,
                                                 TJyxx.ERRMSG, TJyxx.respCode, TJyxx.DDLSH0);
        TJyxx.ReturnDDLSH0 = TJyxx.DDLSH0.str();
        if (TJyxx.ZXZT00 == 0) {
            report_failure("His院内业务数据整理失败!");
            return;
        }
        commit_if_asked(main_.QryCOMMIT);
        route_ = route_vendor(TJyxx.ZFQDBM, "");
        // Only the code named in the table of this entry selects RB.
        if (TJyxx.ZFQDBM == "RBZF") route_ = VendorRoute::undefined;
        if (route_ == VendorRoute::undefined) {
            undefined_channel();
            if (TJyxx.JKLXBH != kOrderQuery) conclude(false);
            return;
        }
        if (TJyxx.JKLXBH == kOrderQuery) {
            query_order();
            return;
        }
        run_channel();
        conclude(route_ == VendorRoute::btpay);
    }

    void run_channel() {
        const std::string serial = TJyxx.DDLSH0.str();
        switch (route_) {
            case VendorRoute::platform_client:
                TJyxx.result = channels::Exe_YH_PAY(main_.QryTemp01, serial, TJyxx.JKLXBH,
                                                    TJyxx.respCode, TJyxx.ERRMSG, TJyxx.MsgMx0);
                return;
            case VendorRoute::yl:
                // The entry judges the reply by its own table below.
                TJyxx.result =
                    channels::Exe_YL_PAY(main_.QryTemp01, main_.QryTemp02, main_.QryTemp03, serial,
                                         TJyxx.respCode, TJyxx.ERRMSG, TJyxx.MsgMx0);
                return;
            default:
                run_vendor_channel(main_, route_);
        }
    }

    void undefined_channel() {
        TJyxx.result = false;
        TJyxx.respCode.clear();
        TJyxx.ERRMSG =
            "调用DLL:Paxtide.dll异常,未定义正确的接口方法,请核对启用参数是否正确！" + TJyxx.ZFQDBM;
        TJyxx.MsgMx0 = TJyxx.ERRMSG.str();
        report_failure("调用第三方支付错误!");
    }

    // Steps 9 to 11: the verdict, then the hospital's side of it.
    void conclude(bool btpay) {
        const std::string code = TJyxx.respCode.str();
        if (TJyxx.result) {
            TJyxx.PAYZT0 = inpatient() ? Get_PAYZT0_ZY(main_.Qrycomm, TJyxx.ZFQDBM, code,
                                                       TJyxx.ERRMSG.str(), TJyxx.XTCSZ0, "0")
                                       : Get_PAYZT0_MZ(main_.Qrycomm, TJyxx.ZFQDBM, code,
                                                       TJyxx.ERRMSG.str(), TJyxx.XTCSZ0, "0");
            TJyxx.NBJKBM = TJyxx.PAYZT0 == "1" ? std::string(kSuccessful)
                                               : Get_Three_PAY_NBJKBM(TJyxx.ZFQDBM, code);
        } else {
            TJyxx.NBJKBM = kFailure;
        }
        if (text::LowerCase(TJyxx.NBJKBM) == kSuccessful) {
            confirm(false);
        } else if (TJyxx.YNTKMS_Result == 1) {
            hospital_first_refund(btpay);
        } else {
            not_paid();
        }
        if (btpay) log_outcome();
    }

    void not_paid() {
        result_ = 0;
        TJyxx.ReturnCode = kFailure;
        TJyxx.ReturnErrMsg = reply_text(TJyxx.respCode.str(), TJyxx.ERRMSG.str());
        TJyxx.MsgStr = TJyxx.JKLXMC + "业务处理错误:" + "错误码：" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        dialogs::ShowMsgBox(TJyxx.JKLXMC + "失败!", TJyxx.MsgStr,
                            TJyxx.MsgMx0.empty() ? TJyxx.MsgStr : TJyxx.MsgMx0, false);
        end_transaction();
    }

    // The hospital refunded before the vendor was asked, and the vendor
    // refused. When the channel undid the hospital's refund too (the BTPAY
    // channel does, and says so in its message), nothing was refunded: that
    // is a failure. Otherwise the refund stands inside the hospital.
    void hospital_first_refund(bool btpay) {
        const bool undone = btpay && !TJyxx.ERRMSG.empty();
        if (undone) {
            TJyxx.MsgStr =
                "[" + TJyxx.ZFFSMC + "]平台退款失败, 数据已回滚! 错误信息:" + TJyxx.ERRMSG.str();
            result_ = 0;
            TJyxx.ReturnCode = kFailure;
            TJyxx.ReturnErrMsg = text::gbk_cut(TJyxx.MsgStr, 200);
        } else {
            TJyxx.MsgStr = "[" + TJyxx.ZFFSMC +
                           "]院内系统启用[交互前院内优先退款]模式,院内退款成功,平台退款失败! "
                           "错误信息:" +
                           TJyxx.ERRMSG.str();
            result_ = 1;
            TJyxx.ReturnCode = kSuccessful;
            TJyxx.ReturnErrMsg.clear();
        }
        ui::message_box(TJyxx.MsgStr, "交互前院内优先退款提示", ui::Icon::question,
                        ui::Buttons::ok);
        end_transaction();
    }

    // The paid order confirmed inside the hospital (also a reversal the
    // operator asked for after a query).
    void confirm(bool reversal) {
        text::Counted code, message;
        TJyxx.ZXZT00 = main_.Exe_Pro_ThreePay_QR(TJyxx.DDLSH0.str(), TJyxx.MsgMx0, message, code);
        if (TJyxx.Log_Open == "Y") {
            WriteNonTaxLog("执行院内缴费确认过程:状态(0:失败 1：成功)=" + num(TJyxx.ZXZT00) +
                               " 返回码:=" + code.str() + " 返回信息:=" + message.str(),
                           TJyxx.Log_Title);
        }
        if (TJyxx.ZXZT00 != 1) {
            ExecuteSQL(main_.QryCOMMIT, "Rollback");
            TJyxx.respCode = code.str();
            TJyxx.ERRMSG = message.str();
            report_failure(reversal ? "His内部异常冲正失败!" : "His内部充值或退款确认失败!");
            return;
        }
        commit_if_asked(main_.QryCOMMIT);
        result_ = 1;
        TJyxx.ReturnCode = kSuccessful;
        TJyxx.ReturnErrMsg = reply_text(TJyxx.respCode.str(), TJyxx.ERRMSG.str());
        if (!reversal && platform_client()) book_pay_other();
    }

    // The bank part of a filing or admission deposit paid through the
    // platform client. The money moved and the order is confirmed; a
    // booking that failed still fails the call, so that the cashier knows
    // the hospital's books miss it.
    void book_pay_other() {
        if (!books_pay_other(TJyxx.JKLXBH, TJyxx.JFDJH0, TJyxx.ZYHGHH.str())) return;
        text::Counted why;
        const double state =
            main_.Exe_Updata_PAY_Other(TJyxx.JKLXBH, TJyxx.BRID00, TJyxx.ZYGHID, TJyxx.JFDJH0,
                                       TJyxx.JFJE00, TJyxx.ZYHGHH.str(), TJyxx.DDLSH0.str(), why);
        if (state == 1) return;
        result_ = 0;
        TJyxx.ReturnCode = kFailure;
        TJyxx.MsgStr =
            "订单[" + TJyxx.DDLSH0.str() + "]已支付并确认,但银行缴费登记失败:" + why.str();
        TJyxx.ReturnErrMsg = text::gbk_cut(TJyxx.MsgStr, 200);
        log_failure(TJyxx.MsgStr, TJyxx.Log_Title);
        dialogs::ShowMsgBox("His银行缴费登记失败!", TJyxx.MsgStr, TJyxx.MsgStr, false);
    }

    // Interface type 4: the order's state, and on request its reversal.
    void query_order() {
        if (route_ == VendorRoute::vm) {
            if (TJyxx.ZFFS00 != kBankCard) {
                TJyxx.result =
                    channels::Exe_YN_PAY_DDCX(main_.QryTemp01, main_.QryTemp03, TJyxx.DDLSH0.str(),
                                              TJyxx.respCode, TJyxx.ERRMSG, TJyxx.MsgMx0);
            } else {
                TJyxx.result = true;
            }
        } else {
            TJyxx.result = false;
            TJyxx.ERRMSG = std::string(query_not_built(route_));
        }
        commit_if_asked(main_.QryCOMMIT);
        const std::string message = text::gbk_cut(TJyxx.ERRMSG.str(), 200);
        if (!TJyxx.result) {
            result_ = 0;
            TJyxx.ReturnCode = kFailure;
            TJyxx.ReturnErrMsg = message;
            dialogs::ShowMsgBox("订单交易查询失败!", TJyxx.ERRMSG.str(),
                                TJyxx.MsgMx0.empty() ? TJyxx.ERRMSG.str() : TJyxx.MsgMx0, false);
            return;
        }
        if (TJyxx.MKLXBH != "4.2") {
            result_ = 1;
            TJyxx.ReturnCode = kSuccessful;
            TJyxx.ReturnErrMsg = message;
            dialogs::ShowMsgBox("订单交易查询成功!", TJyxx.ERRMSG.str(), TJyxx.MsgMx0, false);
            return;
        }
        reverse_order();
    }

    void reverse_order() {
        if (TJyxx.JFDJH0 > 0) {
            result_ = 0;
            TJyxx.ReturnCode = kFailure;
            TJyxx.MsgStr =
                "支付异常冲正失败,该笔交易记录院内已充值或退款,HIS缴费单据号=" + num(TJyxx.JFDJH0);
            TJyxx.ReturnErrMsg = text::gbk_cut(TJyxx.MsgStr, 200);
            mark_order();
            dialogs::ShowMsgBox("His内部异常冲正失败!", TJyxx.MsgStr, TJyxx.MsgStr, false);
            end_transaction();
            return;
        }
        const ui::ModalResult answer = ui::ask(
            "订单查询成功,是否对该笔预交金冲正?[是]冲正[否]退出,冲正成功后,请查看账户余额是否变化!",
            "冲正提示", ui::Buttons::yes_no, ui::mrNo, ui::Icon::warning);
        if (answer != ui::mrYes) {
            // Nothing was done: the caller gets the answers of a call that
            // did not run.
            result_ = 0;
            TJyxx.ReturnDDLSH0.clear();
            TJyxx.ReturnCode = kFailure;
            TJyxx.ReturnErrMsg.clear();
            return;
        }
        confirm(true);
    }

    // A failed step: the caller's outputs, the order's mark, the operator's
    // dialog, and the failure mark committed when the caller lets the library
    // commit (everything else undone otherwise).
    void report_failure(std::string_view caption) {
        result_ = 0;
        TJyxx.ReturnCode = kFailure;
        TJyxx.ReturnErrMsg = reply_text(TJyxx.respCode.str(), TJyxx.ERRMSG.str());
        TJyxx.MsgStr = std::string(caption) + "错误码:" + TJyxx.respCode.str() +
                       " 错误信息:" + TJyxx.ERRMSG.str();
        mark_order();
        end_transaction();
        dialogs::ShowMsgBox(caption, TJyxx.MsgStr,
                            TJyxx.MsgMx0.empty() ? TJyxx.MsgStr : TJyxx.MsgMx0, false);
    }

    void mark_order() {
        if (TJyxx.DDLSH0.empty()) return;
        Update_YN_ZFRZ00(main_.QryUpdate, TJyxx.DDLSH0.str(), "", TJyxx.MsgStr, "", "", "", "4");
    }

    // "COMMIT" when the caller lets the library commit, else "Rollback".
    void end_transaction() {
        ExecuteSQL(main_.QryCOMMIT, TJyxx.COMMIT == "Y" ? "COMMIT" : "Rollback");
    }

    // An error that escaped once the order existed: the channel may have
    // taken the money, so the caller keeps the serial and the words.
    void answer_exception(const std::exception& e) {
        const std::runtime_error error("His内部业务处理异常！" + std::string(e.what()));
        answer_escaped_after_registration(main_, out_, kExport, kFailure, error);
        result_ = 0;
        TJyxx.ReturnDDLSH0 = TJyxx.DDLSH0.str();
        TJyxx.ReturnCode = kFailure;
        TJyxx.ReturnErrMsg = TJyxx.ERRMSG.str();
    }

    void log_outcome() {
        if (TJyxx.Log_Open != "Y") return;
        WriteNonTaxLog("◆His内部返回参数:状态(Result)=" + std::to_string(result_) +
                           " 订单流水号(DDLSH0)=" + TJyxx.ReturnDDLSH0.str() + " 返回码(ReCode)=" +
                           TJyxx.ReturnCode.str() + " 错误信息(Errmsg)=" + TJyxx.ReturnErrMsg.str(),
                       TJyxx.Log_Title);
    }

    int32_t finish() {
        log_outcome();
        out_.DDLSH0.write(text::gbk_cut(TJyxx.ReturnDDLSH0.str(), kSerialLength));
        out_.ReCode.write(TJyxx.ReturnCode.str());
        out_.ERRMSG.write(TJyxx.ReturnErrMsg.str());
        return result_;
    }

    TFrmPayMain& main_;
    const FlowOutputs& out_;
    int32_t result_ = 0;
    VendorRoute route_ = VendorRoute::undefined;
};

}  // namespace

std::string Get_Three_PAY_NBJKBM(std::string_view ACJJKBM, std::string_view AJKFHBM) {
    struct Row {
        std::string_view channel, success;
    };
    static constexpr Row kRows[] = {
        {"YLPAY", "00"},     {"YHZF", "000000"},   {"YHPAY", "000000"},
        {"QROF", "success"}, {"VMPAY", "success"}, {"JKZLPAY", "10000"},
        {"LKWL", "1"},       {"LKWLPAY", "1"},     {"RBPAY", "SUCCESS"},
    };
    const std::string code = text::Trim(AJKFHBM);
    for (const Row& row : kRows) {
        if (ACJJKBM == row.channel) return code == row.success ? "successful" : "failure";
    }
    return "failure";
}

int32_t Three_PayPublic(TFrmPayMain& main, const FlowOutputs& out) {
    TJyxx.ReturnDDLSH0.clear();
    TJyxx.ReturnCode = kFailure;
    TJyxx.ReturnErrMsg.clear();
    return ThreePay(main, out).run();
}

}  // namespace paxtide::flows
