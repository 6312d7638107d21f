/*
 * Fills the transaction context TJyxx with the settings of one call, driven by Set_XTCS00. Unless
 * ALX0000 is "1", it first runs Ini_Parameter, which resets the fields in the reset tables and a
 * few fixed ones. It then copies each recognised row of the named dictionary into its field and
 * derives the refund modes, the query wait and the refund address. For the payment platform
 * dictionary with the context kept, it overlays the payment method's own settings, and inpatient
 * credentials finally replace the outpatient ones. Every database failure is absorbed, so a call
 * goes on with whatever was read.
 */
#include "paxtide/context/system_parameters.h"

#include <array>
#include <utility>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/context/transaction_context.h"
#include "platform/host_folder.h"
#include "platform/ini_file.h"

namespace paxtide {
namespace {

using Member = std::string PJYXX00::*;

// The dictionary keys the loader recognises, in the order it tests them, and
// the context field each one fills.
constexpr std::pair<std::string_view, Member> kSettings[] = {
    {"PAY_Virtual_Open", &PJYXX00::PAY_Virtual_Open},
    {"PAY_Virtual_Error", &PJYXX00::PAY_Virtual_Error},
    {"PAY_Virtual_Query", &PJYXX00::PAY_Virtual_Query},
    {"Open_MZ", &PJYXX00::Open_MZ},
    {"Open_ZY", &PJYXX00::Open_ZY},
    {"serveraddr", &PJYXX00::serveraddr},
    {"serveraddr_tk", &PJYXX00::serveraddr_tk},
    {"POS_URL", &PJYXX00::POS_URL},
    {"appid", &PJYXX00::appid},
    {"appsecret", &PJYXX00::appsecret},
    {"appid_ZY", &PJYXX00::appid_ZY},
    {"appsecret_ZY", &PJYXX00::appsecret_ZY},
    {"Log_Open", &PJYXX00::Log_Open},
    {"YHKSKFS", &PJYXX00::YHKSKFS},
    {"YHKSKFS_ZY", &PJYXX00::YHKSKFS_ZY},
    {"SFJYSZFW", &PJYXX00::SFJYSZFW},
    {"MZMLZFFS", &PJYXX00::MZMLZFFS},
    {"ZYMLZFFS", &PJYXX00::ZYMLZFFS},
    {"DzUrl", &PJYXX00::DzUrl},
    {"DzPort", &PJYXX00::DzPort},
    {"deptId", &PJYXX00::deptId},
    {"deptKey", &PJYXX00::deptKey},
    {"token", &PJYXX00::token},
    {"desKey", &PJYXX00::desKey},
    {"termId_MZ", &PJYXX00::termId_MZ},
    {"termId_ZY", &PJYXX00::termId_ZY},
    {"appid_MZ", &PJYXX00::appid_MZ},
    {"appsecret_MZ", &PJYXX00::appsecret_MZ},
    {"Msg_Open", &PJYXX00::Msg_Open},
    {"QYXSTSKQ", &PJYXX00::QYXSTSKQ},
    {"WXSMFS", &PJYXX00::WXSMFS},
    {"ZFBSMFS", &PJYXX00::ZFBSMFS},
    {"JKZLXTKJK", &PJYXX00::JKZLXTKJK},
    {"orgCode", &PJYXX00::orgCode},
    {"YLTKSFQYDJ", &PJYXX00::YLTKSFQYDJ},
    {"POS_IP", &PJYXX00::POS_IP},
    {"JKZL.MZ.00", &PJYXX00::JKZL_MZ_00},
    {"JKZL.MZ.01", &PJYXX00::JKZL_MZ_01},
    {"JKZL.MZ.02", &PJYXX00::JKZL_MZ_02},
    {"JKZL.MZ.03", &PJYXX00::JKZL_MZ_03},
    {"JKZL.MZ.04", &PJYXX00::JKZL_MZ_04},
    {"JKZL.MZ.05", &PJYXX00::JKZL_MZ_05},
    {"JKZL.MZ.06", &PJYXX00::JKZL_MZ_06},
    {"JKZL.ZY.00", &PJYXX00::JKZL_ZY_00},
    {"JKZL.ZY.01", &PJYXX00::JKZL_ZY_01},
    {"JKZL.ZY.02", &PJYXX00::JKZL_ZY_02},
    {"JKZL.ZY.03", &PJYXX00::JKZL_ZY_03},
    {"JKZL.ZY.04", &PJYXX00::JKZL_ZY_04},
    {"JKZL.ZY.05", &PJYXX00::JKZL_ZY_05},
    {"JKZL.ZY.06", &PJYXX00::JKZL_ZY_06},
    {"DDCXQXDDSJ", &PJYXX00::DDCXQXDDSJ},
    {"LYTDZMXPTSJHQFS", &PJYXX00::LYTDZMXPTSJHQFS},
    {"Not_Refund_ZFQDBM", &PJYXX00::TYZD_NotRefundZFQDBM},
    {"ZDJFJE", &PJYXX00::ZDJFJE},
    // The VM platform's field key.
    {"VMPAY_KEY", &PJYXX00::VMPAY_KEY},
};

// The payment method's own platform settings, read from the view under the
// same names as the context fields.
constexpr std::pair<std::string_view, Member> kMethodColumns[] = {
    {"MZJKQY", &PJYXX00::MZJKQY}, {"MZCJBM", &PJYXX00::MZCJBM}, {"MZQRYM", &PJYXX00::MZQRYM},
    {"MZYLTK", &PJYXX00::MZYLTK}, {"MZFWDZ", &PJYXX00::MZFWDZ}, {"MZYYID", &PJYXX00::MZYYID},
    {"MZYYMM", &PJYXX00::MZYYMM}, {"MZJYBM", &PJYXX00::MZJYBM}, {"ZYJKQY", &PJYXX00::ZYJKQY},
    {"ZYCJBM", &PJYXX00::ZYCJBM}, {"ZYQRYM", &PJYXX00::ZYQRYM}, {"ZYYLTK", &PJYXX00::ZYYLTK},
    {"ZYFWDZ", &PJYXX00::ZYFWDZ}, {"ZYYYID", &PJYXX00::ZYYYID}, {"ZYYYMM", &PJYXX00::ZYYYMM},
    {"ZYJYBM", &PJYXX00::ZYJYBM},
};

// Fields the reset sets to "N", to "0", and clears.
constexpr Member kResetToN[] = {
    &PJYXX00::PAY_Virtual_Open, &PJYXX00::PAY_Virtual_Error, &PJYXX00::PAY_Virtual_Query,
    &PJYXX00::Open_MZ,          &PJYXX00::Open_ZY,           &PJYXX00::SFMNJH,
    &PJYXX00::JKZLXTKJK,        &PJYXX00::QYXSTSKQ,          &PJYXX00::MZ_PAY_TKMSCS,
    &PJYXX00::ZY_PAY_TKMSCS,
};
// Reset to "0". MZJKQY and ZYJKQY at "0" keep apply_payment_method from overriding addresses and
// credentials unless the method's row sets them to "1".
constexpr Member kResetToZero[] = {
    &PJYXX00::MZMLZFFS, &PJYXX00::ZYMLZFFS, &PJYXX00::MZJKQY, &PJYXX00::MZQRYM,
    &PJYXX00::MZYLTK,   &PJYXX00::ZYJKQY,   &PJYXX00::ZYQRYM, &PJYXX00::ZYYLTK,
};
// These are cleared rather than defaulted: a key missing from the dictionary leaves its field
// empty, so no address, secret or reply of the previous call survives into this one.
constexpr Member kResetToEmpty[] = {
    &PJYXX00::serveraddr,      &PJYXX00::POS_URL,
    &PJYXX00::appid,           &PJYXX00::appsecret,
    &PJYXX00::appid_ZY,        &PJYXX00::appsecret_ZY,
    &PJYXX00::transType,       &PJYXX00::param,
    &PJYXX00::extra,           &PJYXX00::operatorId,
    &PJYXX00::operatorName,    &PJYXX00::cardType,
    &PJYXX00::cardNo,          &PJYXX00::accountType,
    &PJYXX00::idNo,            &PJYXX00::notes,
    &PJYXX00::outChargeNo,     &PJYXX00::JKLXMC,
    &PJYXX00::JSON_STR,        &PJYXX00::inParams,
    &PJYXX00::outParams,       &PJYXX00::SFJYSZFW,
    &PJYXX00::IsSuccess,       &PJYXX00::MessageStr,
    &PJYXX00::SubCode,         &PJYXX00::SubMessage,
    &PJYXX00::TradeNo,         &PJYXX00::OpenUserID,
    &PJYXX00::JKBTBM,          &PJYXX00::JKBTMC,
    &PJYXX00::JKFSBM,          &PJYXX00::JKFSMC,
    &PJYXX00::JDBM00,          &PJYXX00::ZJDBM0,
    &PJYXX00::JKFSZ0,          &PJYXX00::OrderId,
    &PJYXX00::TransactionId,   &PJYXX00::RespMessage,
    &PJYXX00::WXSMFS,          &PJYXX00::ZFBSMFS,
    &PJYXX00::RespCode_JYCX,   &PJYXX00::RespMessage_JYCX,
    &PJYXX00::OrderId_JYCX,    &PJYXX00::TransactionId_JYCX,
    &PJYXX00::OutXmlStr_JYCX,  &PJYXX00::RespCode_DDCX,
    &PJYXX00::RespMessage_DDCX, &PJYXX00::OrderId_DDCX,
    &PJYXX00::TransactionId_DDCX, &PJYXX00::PAYZT0_DDCX,
    &PJYXX00::OutXmlStr_DDCX,  &PJYXX00::TradeState,
    &PJYXX00::TradeResult,     &PJYXX00::OrderId_Ord,
    &PJYXX00::TransactionId_Ord, &PJYXX00::OrderState,
    &PJYXX00::FKTM00_Ord,      &PJYXX00::PAYZT0_JYCX,
    &PJYXX00::PAYZT0_QDZT,     &PJYXX00::PAYZT0_ZFJG,
    &PJYXX00::PAYZT0_TKCXZT,   &PJYXX00::MZCJBM,
    &PJYXX00::MZFWDZ,          &PJYXX00::MZYYID,
    &PJYXX00::MZYYMM,          &PJYXX00::MZJYBM,
    &PJYXX00::ZYCJBM,          &PJYXX00::ZYFWDZ,
    &PJYXX00::ZYYYID,          &PJYXX00::ZYYYMM,
    &PJYXX00::ZYJYBM,          &PJYXX00::orgCode,
    &PJYXX00::TK_YCZYXM,       &PJYXX00::YHSKXX,
    &PJYXX00::JKZL_MZ_00,      &PJYXX00::JKZL_MZ_01,
    &PJYXX00::JKZL_MZ_02,      &PJYXX00::JKZL_MZ_03,
    &PJYXX00::JKZL_MZ_04,      &PJYXX00::JKZL_MZ_05,
    &PJYXX00::JKZL_MZ_06,      &PJYXX00::JKZL_ZY_00,
    &PJYXX00::JKZL_ZY_01,      &PJYXX00::JKZL_ZY_02,
    &PJYXX00::JKZL_ZY_03,      &PJYXX00::JKZL_ZY_04,
    &PJYXX00::JKZL_ZY_05,      &PJYXX00::JKZL_ZY_06,
    &PJYXX00::TYZD_NotRefundZFQDBM, &PJYXX00::PAYZFQDBM,
    &PJYXX00::YesNotRefundType, &PJYXX00::beginEndFlag,
    &PJYXX00::PayCJBM,         &PJYXX00::Pay_Dll_Path,
    // Loaded afresh by every call: a refund address latched by an earlier
    // call would send refunds to an address the dictionary no longer holds.
    &PJYXX00::serveraddr_tk,         &PJYXX00::ZDJFJE,
    // What the operator is shown: a dialog must never carry the previous
    // call's text or reply (another patient's).
    &PJYXX00::MsgStr,          &PJYXX00::MsgMx0,
};

// Copies each row whose BH0000 equals a key of kSettings exactly, in case and spelling, into that
// key's field, trimmed. Rows with any other key are read and ignored.
void load_dictionary(db::Query& q, std::string_view dictionary) {
    try {
        q.set_sql(
            "select trim(BH0000)BH0000,trim(MC0000)MC0000 from BM_TYZD00 where ZDMC00=:lvZDMC00 "
            "order by XSXH00 ");
        q.param("lvZDMC00", dictionary);
        q.open();
        // Rows come in display order, so of two rows with one key the later wins.
        for (; !q.eof(); q.next()) {
            const std::string& key = q.field("BH0000").as_string();
            // Scans the table linearly for each row; break stops at the first match, so each row
            // fills at most one field.
            for (const auto& [name, member] : kSettings) {
                if (key == name) {
                    TJyxx.*member = text::Trim(q.field("MC0000").as_string());
                    break;
                }
            }
        }
        q.close();
    } catch (const db::Error&) {
        // Settings read so far stay; the rest keep their reset values.
        q.close();
    }
}

// The payment method's row of VW_SF_BRZFFS: a method may carry its own
// service address, application id and key.
void apply_payment_method(db::Query& q, std::string_view PMZZYBZ) {
    // Reads the view row of the call's payment method, TJyxx.ZFFS00. Only the first row is used,
    // and a failure keeps whatever columns were already copied.
    try {
        q.set_sql(" SELECT *  FROM VW_SF_BRZFFS WHERE ZFFSBH = :lvZFFSBH");
        q.param("lvZFFSBH", TJyxx.ZFFS00);
        q.open();
        if (!q.eof()) {
            for (const auto& [column, member] : kMethodColumns) {
                // has_field keeps a view that lacks one of these columns from throwing. That field
                // keeps the value it had before this call, since this runs only when the context
                // was kept.
                if (q.has_field(column)) TJyxx.*member = text::Trim(q.field(column).as_string());
            }
        }
        q.close();
    } catch (const db::Error&) {
        q.close();
    }

    // Overrides only with a non-empty source, so an empty column of the view never wipes a
    // dictionary setting.
    auto set_if = [](std::string& target, const std::string& source) {
        if (!source.empty()) target = source;
    };
    // ZFFS00 is a double compared exactly. Method numbers 24 and 25 pick whether WXSMFS or ZFBSMFS
    // takes the method's JYBM column.
    const bool scan_wechat = TJyxx.ZFFS00 == 24;
    const bool scan_alipay = TJyxx.ZFFS00 == 25;
    // Any PMZZYBZ other than "0", empty included, takes the inpatient branch. There, YHKSKFS takes
    // a non-empty YHKSKFS_ZY even when ZYJKQY is not "1".
    if (PMZZYBZ != "0") {
        set_if(TJyxx.YHKSKFS, TJyxx.YHKSKFS_ZY);
        if (TJyxx.ZYJKQY == "1") {
            set_if(TJyxx.serveraddr, TJyxx.ZYFWDZ);
            set_if(TJyxx.appid_ZY, TJyxx.ZYYYID);
            set_if(TJyxx.appsecret_ZY, TJyxx.ZYYYMM);
            if (scan_wechat) set_if(TJyxx.WXSMFS, TJyxx.ZYJYBM);
            if (scan_alipay) set_if(TJyxx.ZFBSMFS, TJyxx.ZYJYBM);
        }
    } else if (TJyxx.MZJKQY == "1") {
        // Reached only when the method's MZJKQY is exactly "1". For example, a non-empty MZFWDZ
        // replaces serveraddr and a non-empty MZYYMM replaces appsecret.
        set_if(TJyxx.serveraddr, TJyxx.MZFWDZ);
        set_if(TJyxx.appid, TJyxx.MZYYID);
        set_if(TJyxx.appsecret, TJyxx.MZYYMM);
        if (scan_wechat) set_if(TJyxx.WXSMFS, TJyxx.MZJYBM);
        if (scan_alipay) set_if(TJyxx.ZFBSMFS, TJyxx.MZJYBM);
    }
}

}  // namespace

// Fields in none of the tables and not set below keep the previous call's values. Any PJYXX00
// field that must start each call fresh has to be listed here.
void Ini_Parameter() {
    for (Member m : kResetToN) TJyxx.*m = "N";
    for (Member m : kResetToZero) TJyxx.*m = "0";
    for (Member m : kResetToEmpty) (TJyxx.*m).clear();
    TJyxx.DDCXQXDDSJ = "30";
    TJyxx.YLTKSFQYDJ = "N,N";
    TJyxx.YNTKMS_Result = 2;
    // Until set_log_context runs, log lines go under the default title.
    TJyxx.Log_Title = std::string(kDefaultLogTitle);
    TJyxx.JKZXZTBZ = "Y";
    TJyxx.ZXZT00 = 0;
    TJyxx.result = false;
    // The counted fields among those the reset clears.
    TJyxx.respCode.clear();
    TJyxx.respMsg.clear();
    TJyxx.DDLSH0.clear();
    TJyxx.ERRMSG.clear();
    TJyxx.ErrStr.clear();
    TJyxx.ReturnDDLSH0.clear();
    TJyxx.ReturnCode.clear();
    TJyxx.ReturnErrMsg.clear();
    TJyxx.YNTKMS_Errmsg.clear();
    // The VM platform's field key: the installed one unless the dictionary
    // names another.
    TJyxx.VMPAY_KEY = std::string(kVmFieldKeyDefault);
}

void Set_XTCS00(db::Query& AQuery, double /*PJKLXBH*/, std::string_view PZDMC00,
                std::string_view PMZZYBZ, std::string_view ALX0000) {
    // With ALX0000 "1" nothing is reset, so only keys present in the dictionary change. Every
    // other field carries the value of the previous load or call.
    const bool keep_context = ALX0000 == "1";
    if (!keep_context) Ini_Parameter();

    load_dictionary(AQuery, PZDMC00);

    // Refund modes: outpatient from the first character, inpatient from the
    // third, where "Y" means the hospital-first mode "M".
    if (TJyxx.YLTKSFQYDJ.empty()) TJyxx.YLTKSFQYDJ = "N,N";
    // Example: "N,Y" gives MZ_PAY_TKMSCS "N" and ZY_PAY_TKMSCS "M"; "Y,N" gives "Y" and "N". A
    // value shorter than three characters, such as "Y", leaves ZY_PAY_TKMSCS empty.
    TJyxx.MZ_PAY_TKMSCS = TJyxx.YLTKSFQYDJ.substr(0, 1);
    TJyxx.ZY_PAY_TKMSCS = TJyxx.YLTKSFQYDJ.size() >= 3 ? TJyxx.YLTKSFQYDJ.substr(2, 1) : "";
    if (TJyxx.ZY_PAY_TKMSCS == "Y") TJyxx.ZY_PAY_TKMSCS = "M";

    // A key present but empty means the short wait; a missing key keeps 30.
    if (TJyxx.DDCXQXDDSJ.empty()) TJyxx.DDCXQXDDSJ = "15";

    // Without a refund address, the payment address serves both directions. This runs after
    // load_dictionary so that the serveraddr given by the dictionary is the one copied.
    if (TJyxx.serveraddr_tk.empty()) TJyxx.serveraddr_tk = TJyxx.serveraddr;
    // The call frame has put this call's direction in TJyxx before the
    // loader runs, so a payment after a refund goes to the payment address.
    if (TJyxx.JFBZ00 == "1") TJyxx.serveraddr = TJyxx.serveraddr_tk;

    // Runs after the refund address swap. So for a refund with MZJKQY or ZYJKQY "1", a non-empty
    // method address still replaces serveraddr.
    if (PZDMC00 == kPayPlatformDictionary && keep_context) apply_payment_method(AQuery, PMZZYBZ);

    // Tests exactly "1" here, unlike apply_payment_method's any-non-"0" test. It runs last, so
    // method-given appid_ZY and appsecret_ZY reach appid and appsecret, and empty inpatient values
    // leave the outpatient ones in place.
    if (PMZZYBZ == "1") {
        if (!TJyxx.appid_ZY.empty()) TJyxx.appid = TJyxx.appid_ZY;
        if (!TJyxx.appsecret_ZY.empty()) TJyxx.appsecret = TJyxx.appsecret_ZY;
    }
}

// Parameters are bound, not spliced into the SQL, and the query is closed on both paths, so AQuery
// can be reused. An empty result does not tell a missing row, a failure and an empty value apart.
std::string Get_SF_SF_TYZD00(db::Query& AQuery, std::string_view AZDMC00,
                             std::string_view ABH0000) {
    try {
        AQuery.set_sql("select SF_SF_TYZD00(:lvZDMC00,:lvBH0000) as FHXX00 from dual");
        AQuery.param("lvZDMC00", AZDMC00);
        AQuery.param("lvBH0000", ABH0000);
        AQuery.open();
        std::string value = AQuery.eof() ? "" : text::Trim(AQuery.field("FHXX00").as_string());
        AQuery.close();
        return value;
    } catch (const db::Error&) {
        AQuery.close();
        return {};
    }
}

// catch (...) turns any failure of the path lookup or the file read into "0", the same value as a
// missing key.
std::string Get_RYTDZ_INI() {
    try {
        return platform::ini_read(platform::host_path("FZ_PreAmtClient.ini"), "SETTING",
                                  "LogFlag", "0");
    } catch (...) {
        return "0";
    }
}

}  // namespace paxtide
