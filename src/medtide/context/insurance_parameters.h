// The settings of the insurance library: the hospital's parameter dictionaries
// (BM_TYZD00), its system parameters (XT_XTCS00) and per-user parameters
// (xt_yhcs00), loaded into the insurance context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/query.h"

namespace medtide {

// Dictionary names.
inline constexpr std::string_view kDdjsDictionary = "多点结算接口参数";
inline constexpr std::string_view kYdybDictionary = "移动医保结算参数";
inline constexpr std::string_view kBasyDictionary = "病案首页(新)接口参数";
inline constexpr std::string_view kYbsyDictionary = "医保生育(新)接口参数";
inline constexpr std::string_view kCyxjDictionary = "出院小结接口参数";

// The read time-out of the insurers' HTTP services when the setting
// ReadTimeout is empty, not a number, zero or negative.
inline constexpr int32_t kDefaultReadTimeout = 60000;

// Loads the multi-point settlement dictionary into TJkxx, then applies the
// defaults of the values still empty, the fall-backs of the inpatient user and
// password, the asynchronous-reading switch of the current side (TJkxx.MZZYBZ)
// and the inpatient card-reading list. The caller resets TJkxx first
// (ResetJkxx). A database error ends the walk; what was read stays and the
// defaults still apply.
void Set_DDJSJK_Param(db::Query& AQuery, std::string_view AZDMC00);

// Loads the mobile-settlement dictionary into the same fields of TJkxx; only
// the time-out has a default.
void Set_YDYBJS_Param(db::Query& AQuery, std::string_view AZDMC00);

// Loads an upload interface's dictionary (front page, maternity, discharge
// summary) into TXtcs.
void Set_YBXJK_Param(db::Query& AQuery, std::string_view AZDMC00);

// One dictionary value through the database function SF_SF_TYZD00,
// untrimmed; "" for NULL. A database error reaches the caller.
std::string Get_SF_SF_TYZD00(db::Query& AQuery, std::string_view AZDMC00, std::string_view ABH0000);

// VALUE0 of XT_XTCS00 for ANAME00, trimmed; ADefault when the row is missing,
// the value empty or the database fails.
std::string Get_XT_XTCS00(db::Query& AQuery, std::string_view ANAME00, std::string_view ADefault);

// The operator's own value of a per-user parameter, trimmed; ADefault when
// there is no row or the value is empty; "" on a database error.
std::string Get_XT_YHCS00(db::Query& AQuery, std::string_view ANAME00, std::string_view ADefault,
                          double AYGBH00);

// The switches of TXtcs that the upload entry points read, each with the
// default "N".
void read_upload_switches(db::Query& AQuery);

}  // namespace medtide
