/*
 * Loads settlement and upload settings from the general dictionary table into the process-wide
 * context, and reads single parameters from the system and per-user parameter tables. A dictionary
 * loader walks the rows of one dictionary and stores each row whose key appears in its key table
 * into the matching member of TJkxx or TXtcs. Keys not in the table are ignored, and fields with
 * no row keep whatever they held before, so a reset should come first. Set_DDJSJK_Param also reads
 * TJkxx.MZZYBZ, so that field must be set before the call.
 */
#include "medtide/context/insurance_parameters.h"

#include <cmath>
#include <functional>
#include <utility>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "medtide/context/insurance_context.h"

namespace medtide {
namespace {

using JkxxText = std::string PJKXX::*;
using XtcsText = std::string XtcsInfo::*;

// Keys are matched exactly, case included. Each key maps to a member pointer of PJKXX, so one loop
// serves every text setting.
constexpr std::pair<std::string_view, JkxxText> kDdjsKeys[] = {
    {"Open_MZ", &PJKXX::Open_MZ},
    {"Open_ZY", &PJKXX::Open_ZY},
    {"Server_main", &PJKXX::Server_main},
    {"Port_main", &PJKXX::Port_main},
    {"Server_back", &PJKXX::Server_back},
    {"Port_back", &PJKXX::Port_back},
    {"appid_MZ", &PJKXX::appid_MZ},
    {"appid_ZY", &PJKXX::appid_ZY},
    {"termid_MZ", &PJKXX::termid_MZ},
    {"termid_ZY", &PJKXX::termid_ZY},
    {"userid", &PJKXX::userid},
    {"userid_ZY", &PJKXX::userid_ZY},
    {"userpw", &PJKXX::userpw},
    {"userpw_ZY", &PJKXX::userpw_ZY},
    {"Log_Open", &PJKXX::Log_Open},
    {"SFBDMNCS", &PJKXX::SFBDMNCS},
    {"chargeaddress", &PJKXX::chargeaddress},
    {"chargeaddress_back", &PJKXX::chargeaddress_back},
    {"Open_ReadCard", &PJKXX::Open_ReadCard},
    {"nDeviceType", &PJKXX::nDeviceType},
    {"nCom", &PJKXX::nCom},
    {"nBaud", &PJKXX::nBaud},
    {"pRegion", &PJKXX::pRegion},
    {"pDeptID", &PJKXX::pDeptID},
    {"pDeptKey", &PJKXX::pDeptKey},
    {"pReadType", &PJKXX::pReadType},
    {"DDJSZDBH", &PJKXX::DDJSZDBH},
    {"DDJSZFFS", &PJKXX::DDJSZFFS},
    {"CBJSTK_ZY", &PJKXX::CBJSTK_ZY},
    {"DDJSMZJDMS", &PJKXX::DDJSMZJDMS},
    {"DDJSCJBM", &PJKXX::DDJSCJBM},
    {"DDJSHQCFMS", &PJKXX::DDJSHQCFMS},
    {"DDJSYBDK", &PJKXX::DDJSYBDK},
    {"CBJSFYBSFMYJS", &PJKXX::CBJSFYBSFMYJS},
    {"orgUser", &PJKXX::orgUser},
    {"orgPwd", &PJKXX::orgPwd},
    {"DllPathName", &PJKXX::DllPathName},
    {"ReadCardInfoNote", &PJKXX::ReadCardInfoNote},
    {"ReadCardInfoNote_ZY", &PJKXX::ReadCardInfoNote_ZY},
    {"Virtual_Open", &PJKXX::Virtual_Open},
};

// The mobile settlement shares the fields of the multi-point one; its vendor
// and terminal keys have names of their own.
constexpr std::pair<std::string_view, JkxxText> kYdybKeys[] = {
    {"YDJSCJBM", &PJKXX::DDJSCJBM}, {"Open_MZ", &PJKXX::Open_MZ},
    {"Open_ZY", &PJKXX::Open_ZY},   {"serveraddr", &PJKXX::serveraddr},
    {"appid_MZ", &PJKXX::appid_MZ}, {"appid_ZY", &PJKXX::appid_ZY},
    {"Log_Open", &PJKXX::Log_Open}, {"YDJSZDBH", &PJKXX::DDJSZDBH},
};

// These settings go into TXtcs, not TJkxx.
constexpr std::pair<std::string_view, XtcsText> kUploadKeys[] = {
    {"Open_ZY", &XtcsInfo::Open_ZY}, {"Log_Open", &XtcsInfo::Log_Open},
    {"Url", &XtcsInfo::Url},         {"User", &XtcsInfo::User},
    {"Pwd", &XtcsInfo::Pwd},         {"sysCode", &XtcsInfo::sysCode},
    {"Port", &XtcsInfo::Port},
};

// The time-out is a number, so each loader converts it on its own before looking at the key table.
constexpr std::string_view kReadTimeoutKey = "ReadTimeout";

// Walks the dictionary's rows in display order, so that of two rows with one
// key the later wins. A database error ends the walk; what was read stays.
void walk_dictionary(db::Query& q, std::string_view dictionary,
                     const std::function<void(const std::string& key, std::string value)>& store) {
    // Only db::Error is caught. Any other exception leaves the query open and reaches the caller.
    try {
        q.close();
        q.set_sql(
            "select trim(BH0000)BH0000,trim(MC0000)MC0000 from BM_TYZD00 where "
            "ZDMC00=:lvZDMC00 order by XSXH00 ");
        q.param("lvZDMC00", dictionary);
        q.open();
        for (; !q.eof(); q.next()) {
            store(q.field("BH0000").as_string(), text::Trim(q.field("MC0000").as_string()));
        }
        q.close();
    } catch (const db::Error&) {
        q.close();
    }
}

// An empty, non-numeric or negative value gives 0, as a time-out of 0 would
// mean "never" and a negative one nothing at all; the caller replaces it.
int32_t read_timeout(const std::string& value) {
    // "1500.9" gives 1500. "-5" and "2147483648" give 0, which the loader then replaces with the
    // default.
    const double ms = std::trunc(text::strToFloat_bd(value));
    // The negated range test also sends NaN to 0 and keeps the cast inside int32_t.
    if (!(ms > 0.0 && ms < 2147483648.0)) return 0;
    return static_cast<int32_t>(ms);
}

void default_if_empty(std::string& value, std::string_view fallback) {
    if (value.empty()) value = std::string(fallback);
}

}  // namespace

void Set_DDJSJK_Param(db::Query& AQuery, std::string_view AZDMC00) {
    walk_dictionary(AQuery, AZDMC00, [](const std::string& key, std::string value) {
        if (key == kReadTimeoutKey) {
            TJkxx.ReadTimeout = read_timeout(value);
            return;
        }
        for (const auto& [name, member] : kDdjsKeys) {
            if (key == name) {
                TJkxx.*member = std::move(value);
                return;
            }
        }
    });

    // Defaults fill only empty fields, after the walk. A dictionary value, or one left over from
    // an earlier call, wins.
    default_if_empty(TJkxx.SFBDMNCS, "N");
    default_if_empty(TJkxx.DDJSCJBM, "YH");
    default_if_empty(TJkxx.nDeviceType, "12");
    default_if_empty(TJkxx.nCom, "9");
    default_if_empty(TJkxx.nBaud, "2");
    default_if_empty(TJkxx.pRegion, "3501");
    default_if_empty(TJkxx.DDJSHQCFMS, "N");
    if (TJkxx.ReadTimeout == 0) TJkxx.ReadTimeout = kDefaultReadTimeout;
    default_if_empty(TJkxx.DDJSYBDK, "N,N");

    // A blank inpatient user or password falls back to the outpatient one. For example, userid_ZY
    // "  " trims to "" and takes userid.
    TJkxx.userid_ZY = text::Trim(TJkxx.userid_ZY);
    TJkxx.userpw_ZY = text::Trim(TJkxx.userpw_ZY);
    if (TJkxx.userid_ZY.empty()) TJkxx.userid_ZY = TJkxx.userid;
    if (TJkxx.userpw_ZY.empty()) TJkxx.userpw_ZY = TJkxx.userpw;

    // With the card read asynchronously on this side, the adapter must not
    // read it again before the transaction.
    auto at = [](std::size_t i) { return i < TJkxx.DDJSYBDK.size() ? TJkxx.DDJSYBDK[i] : '\0'; };
    if ((TJkxx.MZZYBZ == "0" && at(0) == 'Y') || (TJkxx.MZZYBZ == "1" && at(2) == 'Y')) {
        TJkxx.Open_ReadCard = "N";
    }

    if (TJkxx.ReadCardInfoNote_ZY.empty()) TJkxx.ReadCardInfoNote_ZY = TJkxx.ReadCardInfoNote;
}

// Apart from the time-out, the mobile settlement gets no defaults; empty keys stay empty.
void Set_YDYBJS_Param(db::Query& AQuery, std::string_view AZDMC00) {
    walk_dictionary(AQuery, AZDMC00, [](const std::string& key, std::string value) {
        if (key == kReadTimeoutKey) {
            TJkxx.ReadTimeout = read_timeout(value);
            return;
        }
        for (const auto& [name, member] : kYdybKeys) {
            if (key == name) {
                TJkxx.*member = std::move(value);
                return;
            }
        }
    });
    if (TJkxx.ReadTimeout == 0) TJkxx.ReadTimeout = kDefaultReadTimeout;
}

// There is no time-out and no defaults here; TXtcs fields without a row keep earlier values unless
// reset_xtcs ran first.
void Set_YBXJK_Param(db::Query& AQuery, std::string_view AZDMC00) {
    walk_dictionary(AQuery, AZDMC00, [](const std::string& key, std::string value) {
        for (const auto& [name, member] : kUploadKeys) {
            if (key == name) {
                TXtcs.*member = std::move(value);
                return;
            }
        }
    });
}

// Has no catch: a database error reaches the caller. No row gives "".
std::string Get_SF_SF_TYZD00(db::Query& AQuery, std::string_view AZDMC00,
                             std::string_view ABH0000) {
    AQuery.close();
    AQuery.set_sql(" select SF_SF_TYZD00(:lvZDMC00,:lvBH0000)FHJG00 from dual");
    AQuery.param("lvZDMC00", AZDMC00);
    AQuery.param("lvBH0000", ABH0000);
    AQuery.open();
    std::string value = AQuery.eof() ? "" : AQuery.field("FHJG00").as_string();
    AQuery.close();
    return value;
}

// A missing row, a value that trims to blank, and a database error all give ADefault.
std::string Get_XT_XTCS00(db::Query& AQuery, std::string_view ANAME00, std::string_view ADefault) {
    std::string value;
    try {
        AQuery.close();
        AQuery.set_sql("select VALUE0 from XT_XTCS00 where NAME00=:lvNAME00");
        AQuery.param("lvNAME00", ANAME00);
        AQuery.open();
        if (!AQuery.eof()) value = text::Trim(AQuery.field("VALUE0").as_string());
        AQuery.close();
    } catch (const db::Error&) {
        AQuery.close();
        value.clear();
    }
    return value.empty() ? std::string(ADefault) : value;
}

// Unlike Get_XT_XTCS00, a database error returns "" rather than ADefault; a missing or blank value
// returns ADefault.
std::string Get_XT_YHCS00(db::Query& AQuery, std::string_view ANAME00, std::string_view ADefault,
                          double AYGBH00) {
    try {
        AQuery.close();
        AQuery.set_sql(
            "select VALUE0 AS FHXX00 from xt_yhcs00 where YGBH00=:lvYGBH00 and "
            "trim(NAME00)=:lvNAME00");
        AQuery.param("lvYGBH00", AYGBH00);
        AQuery.param("lvNAME00", ANAME00);
        AQuery.open();
        std::string value = AQuery.eof() ? "" : text::Trim(AQuery.field("FHXX00").as_string());
        AQuery.close();
        return value.empty() ? std::string(ADefault) : value;
    } catch (const db::Error&) {
        AQuery.close();
        return {};
    }
}

// Each switch reads as "N" when its parameter is missing or blank.
void read_upload_switches(db::Query& AQuery) {
    TXtcs.ZY_YBBRCYJSSFBCWJ = Get_XT_XTCS00(AQuery, "ZY_YBBRCYJSSFBCWJ", "N");
    TXtcs.ZY_SFQYBASYCSJK = Get_XT_XTCS00(AQuery, "ZY_SFQYBASYCSJK", "N");
    TXtcs.ZY_BAFSSFTSFCDRG = Get_XT_XTCS00(AQuery, "ZY_BAFSSFTSFCDRG", "N");
}

}  // namespace medtide
