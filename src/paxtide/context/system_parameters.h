// Loading the call's settings from the hospital's parameter dictionaries into
// the transaction context.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace paxtide {

// Dictionary names of the payment library.
inline constexpr std::string_view kPayPlatformDictionary = "支付统一平台参数";
inline constexpr std::string_view kPrepaidPlatformDictionary = "福建预交金统一平台";
inline constexpr std::string_view kMobileInsuranceDictionary = "移动医保结算参数";
inline constexpr std::string_view kWristbandDictionary = "腕带付床头卡接口参数";
inline constexpr std::string_view kDefaultLogTitle = "医院统一支付平台日志";
// The VM platform's field key when the dictionary names none (VMPAY_KEY):
// the key the platform was installed with.
inline constexpr std::string_view kVmFieldKeyDefault = "QRVM";

// Resets the settings, outcome and routing fields of TJyxx; every other field
// keeps the previous call's value.
void Ini_Parameter();

// Loads the dictionary PZDMC00 into TJyxx. ALX0000 = "1" keeps the current
// context and applies the payment method's own platform settings; anything
// else resets the context first. PJKLXBH is accepted and not used. Database
// errors are swallowed: what was read stays, the rest keeps its reset value.
void Set_XTCS00(db::Query& AQuery, double PJKLXBH, std::string_view PZDMC00,
                std::string_view PMZZYBZ, std::string_view ALX0000);

// One dictionary value through the database function SF_SF_TYZD00; empty when
// there is no row or on any error.
std::string Get_SF_SF_TYZD00(db::Query& AQuery, std::string_view AZDMC00,
                             std::string_view ABH0000);

// LogFlag of section SETTING in FZ_PreAmtClient.ini beside the host program;
// "0" when the file, section or key is missing.
std::string Get_RYTDZ_INI();

}  // namespace paxtide
