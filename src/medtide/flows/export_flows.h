// The business flows behind the exports, run by the entry points once the
// frame has set up the call (host form, context, settings). The flows arrive
// one by one; until a flow is part of the build, its entry answers what the
// flow answers when it cannot start and says so in the log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/boundary_text.h"
#include "medtide.h"
#include "medtide/hospital/ybjk_main.h"

namespace medtide {

// The caller's counted text outputs, as the call frame hands them over.
using text::TextOut;

// The settlement interface's call as the export received it (texts in UTF-8).
struct SettlementCall {
    MED_HWND HNDL00;
    hisdb* HISDb;
    std::string PXTDM00;
    std::string AInPara;
    std::string InOther;
    const TextOut& ReturnDDLSH0;
    const TextOut& ReturnCode;
    const TextOut& ReturnErrMsg;
};

// The four outputs of the NCMS and maternity entry points.
struct InpatientOutputs {
    const TextOut& PDDLSH0;
    const TextOut& PZXZT00;
    const TextOut& PERRMSG;
    const TextOut& PFHXX00;
};

// The NCMS entry point's arguments, handed on whole to the companion library.
struct NcmsCall {
    MED_HWND HNDL00;
    hisdb* HISDb;
    std::string PXTDM00;
    double PJKLXBH, PCZY000;
    std::string PCZYXM0;
    double PCZYKS0, PBRID00, PZYID00;
    std::string PZYH000;
    double PJZDH00;
    std::string PQROZDH, PZJBH00, PCHQDBM, PINCS00;
    InpatientOutputs out;
};

namespace flows {

// Vendor flows the settlement interface hands over to before it creates its
// host form: the new VM vendor ("VMIE", "VMEXE"), the YB vendor, and the
// asynchronous card reading (interface 20005).
int32_t new_vm_vendor(const SettlementCall& call);
int32_t yb_vendor(const SettlementCall& call);
int32_t async_card_reading(const SettlementCall& call);
// Reversal of a mobile settlement (20015) and the mobile settlement (kind
// "YD"), on the entry point's host form.
int32_t mobile_settlement_reversal(TFrmYBJKMain& form, const SettlementCall& call);
int32_t mobile_settlement(TFrmYBJKMain& form, const SettlementCall& call);
// The daily-list upload (kind "RQDSC"), after the entry point freed its form.
int32_t daily_list_upload(const SettlementCall& call);
// The multi-point settlement from the card reading on: the top-up route, the
// outpatient filing and the common path with its outputs.
int32_t multi_point_settlement(TFrmYBJKMain& form, const SettlementCall& call);

// Upload flows of His_ZY_YBJK_Send and His_Basy_YBJK; each answers whether
// it succeeded.
bool Send_BASY(MED_HWND HNDL00, hisdb* HISDb, const TextOut& PID0000, std::string_view BRCS05,
               double ZYID00);
bool Cancel_BASY(MED_HWND HNDL00, hisdb* HISDb, const TextOut& PID0000, std::string_view BRCS05,
                 double ZYID00);
bool Send_ZYCDRG(MED_HWND HNDL00, hisdb* HISDb, const TextOut& PID0000, std::string_view BRCS05,
                 double ZYID00);
bool Cancel_ZYCDRG(MED_HWND HNDL00, hisdb* HISDb, const TextOut& PID0000, std::string_view BRCS05,
                   double ZYID00);
bool Send_ZYCDRG_SH(MED_HWND HNDL00, hisdb* HISDb, const TextOut& PID0000, std::string_view BRCS05,
                    double ZYID00);
// The form for sending outpatient settlements afterwards ("yjjzsf").
bool outpatient_settlement_resend(MED_HWND HNDL00, hisdb* HISDb);

// Cross-province NCMS settlement and maternity interface, after the frame.
int32_t XNHKSJB_ZY(TFrmYBJKMain& form, const NcmsCall& call);
int32_t YBSYJK_NEW_ZY(TFrmYBJKMain& form, const InpatientOutputs& out);

}  // namespace flows
}  // namespace medtide
