// The general payment export and its transaction query: any payment or
// refund, routed to the vendor channel the hospital database names for it,
// registered, exchanged, confirmed or rolled back.
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/jkzldmf/jkzldmf_channel.h"
#include "paxtide/channels/lkwl/lkwl_channel.h"
#include "paxtide/channels/payclient/pos_settlement.h"
#include "paxtide/channels/rb/rb_channel.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/flows/export_flows.h"
#include "paxtide/flows/payment_failures.h"
#include "paxtide/flows/vendor_dispatch.h"
#include "paxtide/flows/vendor_object_flows.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/patient_lookups.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::flows {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kExport = "His_DLL_PayPublic";
constexpr double kSignIn = 98;
constexpr double kSettlementReport = 99;

bool inpatient_side() {
    return TJyxx.MZZYBZ != "0";
}

std::string num(double value) {
    return text::FloatTostr_bd(value);
}

std::string upper_letter() {
    return text::UpperCase(TJyxx.XTCSZ0);
}

bool names_vendor(std::string_view vendor) {
    return TJyxx.ZFQDBM == vendor || upper_letter() == vendor;
}

void find_channel(TFrmPayMain& main) {
    TJyxx.ZFQDBM = Get_PAYLX0(main.Qrycomm, TJyxx.JKLXBH, "", TJyxx.MZZYBZ, TJyxx.JFBZ00,
                              num(TJyxx.ZFFS00), TJyxx.ZFFSMC, "0", "支付统一平台参数",
                              TJyxx.XTCSZ0, "3");
}

void log_request() {
    // Thirty lines of text nobody will read cost a payment more than its
    // lookups: build them only for a log that is open.
    if (TJyxx.Log_Open != "Y") return;
    struct Line {
        std::string_view label;
        std::string value;
    };
    const Line lines[] = {
        {"[支付厂家编码]:ZFQDBM=", TJyxx.ZFQDBM},
        {"[系统代码(5.0,7.0,9.0)]:XTDM00=", TJyxx.XTDM00},
        {"[门诊住院标志(0:门诊 1:住院)]:MZZYBZ=", TJyxx.MZZYBZ},
        {"[接口类型编号]:JKLXBH=", num(TJyxx.JKLXBH)},
        {"[接口类型名称]:JKLXMC=", TJyxx.JKLXMC},
        {"[缴费备注(0:交1:退)]:JFBZ00=", TJyxx.JFBZ00},
        {"[支付编码]:ZFFS00=", num(TJyxx.ZFFS00)},
        {"[支付名称]:ZFFSMC=", TJyxx.ZFFSMC},
        {"[支付明细编码]:ZFMXBH=", TJyxx.ZFMXBH},
        {"[缴费金额]:JFJE00=", num(TJyxx.JFJE00)},
        {"[是否提交事务(Y:提交 N:不提交)]:COMMIT=", TJyxx.COMMIT.str()},
        {"[操作员编码]:CZY000=", num(TJyxx.CZY000)},
        {"[操作员姓名]:CZYXM0=", TJyxx.CZYXM0.str() + "]"},
        {"[操作员科室]:CZYKS0=", num(TJyxx.CZYKS0)},
        {"[病人ID]:BRID00=", num(TJyxx.BRID00)},
        {"[挂号ID或住院ID]:ZYGHID=", num(TJyxx.ZYGHID)},
        {"[挂号号或住院号]:ZYHGHH=", TJyxx.ZYHGHH.str()},
        {"[结账单号]:JZDH00=", num(TJyxx.JZDH00)},
        {"[医技单号]:YJDH00=", num(TJyxx.YJDH00)},
        {"[缴费单号]:JFDJH0=", num(TJyxx.JFDJH0)},
        {"[其他信息]:InData=", TJyxx.InData},
        {"[付款条码]:FKTM00=", TJyxx.FKTM00.str()},
        {"[退款订单号]:TKDDH0=", TJyxx.TKDDH0.str()},
        {"[票据序号]:PJXH00=", TJyxx.PJXH00.str()},
        {"[开户银行]:ZPKHYH=", TJyxx.ZPKHYH.str()},
        {"[转账单位]:ZPDWMC=", TJyxx.ZPDWMC.str()},
        {"[交易单号]:ZPH000=", TJyxx.ZPH000.str()},
        {"[参数值]:XTCSZ0=", TJyxx.XTCSZ0},
    };
    std::string block = "◆调用方法(His_DLL_PayPublic)接口请求参数:" + std::string(kCrLf);
    for (const Line& line : lines) {
        block += std::string(line.label) + line.value + std::string(kCrLf);
    }
    WriteNonTaxLog(block, TJyxx.Log_Title);
}

void log_result(int32_t result, const std::string& code, const std::string& serial,
                const std::string& message) {
    WriteNonTaxLog("◆调用方法(His_DLL_PayPublic)返回值:Result(1:成功 <>1:失败)=[" +
                       std::to_string(result) + "]" + "返回码(success:成功 fail:失败)=[" + code +
                       "]" + "订单流水号=[" + serial + "]" + "错误信息=[" + message + "]",
                   TJyxx.Log_Title);
}

void write_outputs(const FlowOutputs& out) {
    out.DDLSH0.write(TJyxx.DDLSH0.str());
    out.ReCode.write(TJyxx.respCode.str());
    out.ERRMSG.write(TJyxx.ERRMSG.str());
}

// The refund was made inside the hospital before the vendor was asked (or,
// for an admission, its amount held). The channel's own step says so for the
// call's side; a switch of the other side says nothing about it.
bool hospital_first_refund() {
    return TJyxx.YNTKMS_Result == 1;
}

// Steps 12 to 14: register, exchange, conclude. Anything thrown after the
// registration leaves the order's serial in the outputs with the failure
// code and the error's words, and the uncommitted work rolled back: the
// channel may have taken the money, and the cashier needs the order to look
// it up.
int32_t register_and_exchange(TFrmPayMain& main, const FlowOutputs& out) {
    if (!register_vendor_order(main)) return 100;
    return after_registration(main, out, kExport, kVendorFailureCode, [&] {
        commit_if_asked(main.QryCOMMIT);
        const VendorRoute route = route_vendor(TJyxx.ZFQDBM, TJyxx.XTCSZ0);
        run_vendor_channel(main, route);
        ExchangeVerdict verdict;
        verdict.exchanged = TJyxx.result;
        verdict.hospital_first = hospital_first_refund();
        if (verdict.exchanged) {
            // The channel's reply rows are kept before anything else can
            // fail; the state query after it only reads.
            commit_if_asked(main.QryCOMMIT);
            verdict.committed = true;
            const std::string code = TJyxx.respCode.str(), message = TJyxx.ERRMSG.str();
            TJyxx.PAYZT0 =
                inpatient_side()
                    ? Get_PAYZT0_ZY(main.Qrycomm, TJyxx.ZFQDBM, code, message, TJyxx.XTCSZ0, "0")
                    : Get_PAYZT0_MZ(main.Qrycomm, TJyxx.ZFQDBM, code, message, TJyxx.XTCSZ0, "0");
            verdict.paid = TJyxx.PAYZT0 == "1";
        } else {
            verdict.refund_undone = route == VendorRoute::btpay && !TJyxx.ERRMSG.empty();
        }
        return conclude_exchange(main, verdict);
    });
}

// A member of the query's JSON input as text; empty when the input is not
// JSON or has no such member.
std::string Get_VALUE0_JSON(std::string_view json, std::string_view name) {
    return text::Get_SuperJson_values(json, name);
}

// The query of a JKZLDMF order: registered like a payment, then asked for
// its state (interface type 4) or cancelled (type 10).
int32_t query_jkzldmf_order(TFrmPayMain& main, const FlowOutputs& out) {
    TJyxx.TKDDH0 = TJyxx.CXDDH0;
    if (!register_vendor_order(main)) return 0;
    commit_if_asked(main.QryCOMMIT);
    const std::string serial = TJyxx.DDLSH0.str();
    if (TJyxx.JKLXBH == 4) {
        TJyxx.result =
            channels::Exe_JKZLDMF_PAY_JYCX(main.QryTemp01, main.QryTemp02, main.QryTemp03, serial,
                                           TJyxx.respCode, TJyxx.ERRMSG, TJyxx.MsgMx0);
    } else if (TJyxx.JKLXBH == 10) {
        TJyxx.result =
            channels::Exe_JKZLDMF_PAY_DDCX(main.QryTemp01, main.QryTemp02, main.QryTemp03, serial,
                                           TJyxx.respCode, TJyxx.ERRMSG, TJyxx.MsgMx0);
    }
    commit_if_asked(main.QryCOMMIT);
    write_outputs(out);
    return TJyxx.result ? 1 : 0;
}

}  // namespace

int32_t DLL_PayPublic(TFrmPayMain& main, const FlowOutputs& out) {
    TJyxx.Log_Title = "医院统一支付平台日志";
    // The settlement report moves no money; everything else is refused
    // before the order exists when its amount cannot be meant.
    if (TJyxx.JKLXBH != kSettlementReport && !amount_accepted(out, kVendorFailureCode)) {
        log_result(100, TJyxx.respCode.str(), "", TJyxx.ERRMSG.str());
        return 100;
    }
    TJyxx.JFDJH0 = TJyxx.YJDH00;
    TJyxx.ZDBH00.clear();

    find_channel(main);
    TJyxx.JGBM00.clear();
    TJyxx.JGMC00.clear();
    if (TJyxx.COMMIT.empty()) TJyxx.COMMIT = "N";

    TJyxx.ZFMXBH = text::ReturnIndexEh(TJyxx.InData, "|", 11);
    TJyxx.ZFMXMC.clear();
    TJyxx.NBJYDH.clear();
    TJyxx.JKLXMC = Get_JKLXMC(main.Qrycomm, TJyxx.JKLXBH, 0);
    TJyxx.InData = num(TJyxx.JKLXBH) + "|" + num(TJyxx.JFDJH0) + "|" + TJyxx.InData;

    if (names_vendor("AHLEAN") || names_vendor("AHUNION")) {
        TJyxx.ZFQDBM = Get_ZZFFSQDBM(main.Qrycomm, num(TJyxx.ZFFS00), TJyxx.ZFQDBM, TJyxx.MZZYBZ);
    }

    if (TJyxx.JKLXBH == kSignIn) {
        const int32_t signed_in = Exe_AhUnionPay_SignIn(main, 0, TJyxx.JKLXBH, out);
        if (signed_in < 0) return signed_in;
    }

    // The scan-code vendor also takes the bank-terminal vendor's WeChat and
    // Alipay payments, as scan-code payments.
    const bool scan_code_payment = TJyxx.JFBZ00 == "0" && TJyxx.ZFQDBM == "AHUNION" &&
                                   (TJyxx.ZFFS00 == 24 || TJyxx.ZFFS00 == 25);
    if (names_vendor("AHLEAN") || scan_code_payment) {
        if (TJyxx.ZFFS00 == 24) {
            TJyxx.ZFMXBH = "JX";
            TJyxx.ZFMXMC = "微信支付";
        } else {
            TJyxx.ZFMXBH = "JB";
            TJyxx.ZFMXMC = "支付宝";
        }
        TJyxx.ZFFS00 = 28;
        TJyxx.ZFFSMC = "扫码付";
        return after_registration(main, out, kExport, kVendorFailureCode,
                                  [&] { return Exe_AhLeanPay_new(main, TJyxx.JKLXBH, out); });
    }
    if (names_vendor("AHUNION")) {
        return after_registration(main, out, kExport, kVendorFailureCode,
                                  [&] { return Exe_AhUnionPay(main, TJyxx.JKLXBH, out); });
    }

    const bool vm = TJyxx.ZFQDBM == "VMPAY" || TJyxx.ZFQDBM == "QROF";
    if (TJyxx.ZFFS00 == 8 && !TJyxx.POS_URL.empty() && (!vm || TJyxx.ZFMXBH == "K")) {
        TJyxx.serveraddr = TJyxx.POS_URL;
    }
    TJyxx.ZFMXBH = Get_ZFMXBH(main.QryTemp, TJyxx.BRID00, TJyxx.InData, TJyxx.MZZYBZ,
                              TJyxx.JFBZ00, TJyxx.TKDDH0.str());
    log_request();

    Get_BM_YGBM00(main.Qrycomm, TJyxx.CZY000);
    int32_t result = 0;
    if (TJyxx.JKLXBH == kSettlementReport) {
        text::Counted code, message;
        result = Exe_YH_PosJSD(main.QryTemp, nullptr, main.QryUpdate, kSettlementReport, "", code,
                               message);
        out.ReCode.write(code.str());
        out.ERRMSG.write(message.str());
        log_result(result, code.str(), "", message.str());
        return result;
    }

    result = register_and_exchange(main, out);
    if (result != -1) write_outputs(out);
    log_result(result, TJyxx.respCode.str(), TJyxx.DDLSH0.str(), TJyxx.ERRMSG.str());
    return result;
}

int32_t DLL_PayPublic_JYCX(TFrmPayMain& main, const FlowOutputs& out) {
    const std::string json = TJyxx.InData;
    TJyxx.ZFFSMC = Get_VALUE0_JSON(json, "ZFFSMC");
    TJyxx.JFDJH0 = text::strToFloat_bd(Get_VALUE0_JSON(json, "JFDJH0"));
    TJyxx.JZDH00 = text::strToFloat_bd(Get_VALUE0_JSON(json, "JZDH00"));
    TJyxx.YJDH00 = text::strToFloat_bd(Get_VALUE0_JSON(json, "YJDH00"));
    TJyxx.FKTM00 = Get_VALUE0_JSON(json, "FKTM00");
    TJyxx.TKDDH0 = Get_VALUE0_JSON(json, "TKDDH0");
    TJyxx.PJXH00 = Get_VALUE0_JSON(json, "PJXH00");
    TJyxx.ZPKHYH = Get_VALUE0_JSON(json, "ZPKHYH");
    TJyxx.ZPDWMC = Get_VALUE0_JSON(json, "ZPDWMC");
    TJyxx.ZPH000 = Get_VALUE0_JSON(json, "ZPH000");
    TJyxx.ZDBH00 = Get_VALUE0_JSON(json, "ZDBH00");
    TJyxx.JGBM00 = Get_VALUE0_JSON(json, "JGBM00");
    TJyxx.JGMC00 = Get_VALUE0_JSON(json, "JGMC00");
    TJyxx.JKLXMC = Get_VALUE0_JSON(json, "JKLXMC");

    find_channel(main);
    TJyxx.result = false;
    if (TJyxx.ZFFS00 == 8 && !TJyxx.POS_URL.empty()) TJyxx.serveraddr = TJyxx.POS_URL;
    Get_BM_YGBM00(main.Qrycomm, TJyxx.CZY000);

    // The letter is compared exactly here: a lower-case letter queries nothing.
    const channels::OrderQuery query{TJyxx.CXDDH0, TJyxx.PTLSH0,     TJyxx.QDLSH0, TJyxx.InData,
                                     TJyxx.serveraddr, TJyxx.appid, "",           "N"};
    if (TJyxx.XTCSZ0 == "P") {
        channels::OrderQuery lkwl = query;
        lkwl.APayType = TJyxx.ZFFS00 == 24 ? "WeiXin" : "Alipay";
        text::Counted code, message;
        channels::Exe_LKWL_PAY_JYCX(main.QryTemp03, lkwl, code, message);
        out.ReCode.write(code.str());
        out.ERRMSG.write(message.str());
        return 0;
    }
    if (TJyxx.XTCSZ0 == "B") {
        text::Counted code, message;
        channels::Exe_RB_PAY_JYCX(main.QryTemp03, query, code, message);
        out.ReCode.write(code.str());
        out.ERRMSG.write(message.str());
        return 0;
    }
    if (TJyxx.XTCSZ0 == "R") return query_jkzldmf_order(main, out);
    return 0;
}

}  // namespace paxtide::flows
