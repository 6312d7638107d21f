#include "medtide/context/insurance_context.h"

namespace medtide {

// Static storage: zero-filled when the library loads, released when it unloads.
PJKXX TJkxx;
PBRXX00 TBrxx;
PCZYXX0 TYgxx;
XtcsInfo TXtcs;
YbjkInfo TYbjk;
NewYbInfo RNewYB;

void ResetJkxx() {
    TJkxx = PJKXX{};
    TJkxx.XTDM00 = "5.0";
    TJkxx.Pay_BarCode_Flag = "1";
    TJkxx.DDJSYBDK = "N,N";
    TJkxx.SFZDJD = "N";
    TJkxx.isDevicePay = "0";
    // The dictionary loaders replace a missing or unreadable time-out by this.
    TJkxx.ReadTimeout = 60000;

    // The patient's texts stay until a lookup overwrites them; a flow tests
    // the numbers to decide whether a lookup ran.
    TBrxx.BRID00 = 0;
    TBrxx.ZYID00 = 0;
    TBrxx.RYBQ00 = 0;
    TBrxx.DQBQ00 = 0;
    TBrxx.JZDH00 = 0;
    TBrxx.XJYE00 = 0;
    TBrxx.ZZYE00 = 0;
    TBrxx.ZYE000 = 0;
}

void ResetYbjk() {
    YbjkInfo fresh;
    fresh.YBJK_DIR = std::move(TYbjk.YBJK_DIR);
    fresh.TLJK_DIR = std::move(TYbjk.TLJK_DIR);
    fresh.YBJK_DIR2 = std::move(TYbjk.YBJK_DIR2);
    fresh.NHJK_DIR = std::move(TYbjk.NHJK_DIR);
    fresh.CDRG_HisDir = std::move(TYbjk.CDRG_HisDir);
    fresh.CDRG_ServiceIP = std::move(TYbjk.CDRG_ServiceIP);
    fresh.CDRG_ServiceDir = std::move(TYbjk.CDRG_ServiceDir);
    fresh.CDRG_ServiceUserName = std::move(TYbjk.CDRG_ServiceUserName);
    fresh.CDRG_ServicePassWord = std::move(TYbjk.CDRG_ServicePassWord);
    fresh.COMMIT = "N";
    TYbjk = std::move(fresh);
}

void reset_xtcs() {
    TXtcs = XtcsInfo{};
}

void reset_RNewYB() {
    RNewYB = NewYbInfo{};
}

}  // namespace medtide
