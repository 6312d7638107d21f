// The companion libraries the settlement and NCMS flows call: Corvane (NCMS
// inpatient settlement), Lumbrix (electronic-voucher reading), Tavelin
// (receipt printing) and Ferrask (service request). Each is looked for in the
// host folder and loaded for one call.
//
// Numbers cross as doubles, counted texts as the wrapper's own copy (at most
// 255 bytes), output buffers as the caller's own with their capacity, so the
// library writes straight into them. Corvane, Lumbrix and Tavelin show a
// missing file in a message box and answer their neutral result (-1, 0, -1);
// a file that does not load, or lacks the entry point, raises
// std::runtime_error. Ferrask answers 1 for a missing or unloadable file and
// 0 when its call fails.
#pragma once

#include <cstdint>
#include <string>

#include "medtide.h"
#include "medtide/adapters/output_area.h"

namespace medtide::adapters::companions {

// His_Corvane_ZY: the arguments of the NCMS export in their order, with the
// order serial of the request log inserted after the version code, and the
// export's four outputs.
struct CorvaneCall {
    MED_HWND HNDL00 = 0;
    hisdb* HISDb = nullptr;
    std::string PXTDM00, DDLSH0;
    double PJKLXBH = 0, PCZY000 = 0;
    std::string PCZYXM0;
    double PCZYKS0 = 0, PBRID00 = 0, PZYID00 = 0;
    std::string PZYH000;
    double PJZDH00 = 0;
    std::string PQROZDH, PZJBH00, PCHQDBM, PINCS00;
    CountedBuffer PDDLSH0, PZXZT00, PERRMSG, PFHXX00;
};
int32_t Exe_Corvane_ZY(const CorvaneCall& call);

// His_ReadCard_Public, in the order the settlement flow has the values: the
// operator right after the system code; the library takes the number, the
// text and the side before the operator. Result 1 when read.
struct LumbrixCall {
    MED_HWND HNDL00 = 0;
    hisdb* HISDb = nullptr;
    std::string XTDM00;
    double CZY000 = 0;
    std::string CZYXM0;
    double CZYKS0 = 0;
    double number = 0;
    std::string text;
    std::string MZZYBZ;
    double BRID00 = 0;
    std::string CARDNO;
    std::string text2;
    std::string prompt;  // zero-terminated
    std::string text3;
    CountedBuffer out1, out2, out3, out4;
    double* out_number = nullptr;
};
int32_t Exe_Lumbrix_ReadCard(const LumbrixCall& call);

// His_QroPrint_Public, in the settlement flow's order: the operator after
// the system code, then the business code and the side; the library takes
// business code and side first, and an empty counted text before the last
// two texts.
struct TavelinCall {
    MED_HWND HNDL00 = 0;
    hisdb* HISDb = nullptr;
    std::string XTDM00;
    double CZY000 = 0;
    std::string CZYXM0;
    double CZYKS0 = 0;
    std::string business;
    std::string MZZYBZ;
    double BRID00 = 0;
    double number1 = 0;
    std::string text1;
    std::string DDLSH0;
    double number2 = 0;
    std::string texts[5];
    std::string last1, last2;
    CountedBuffer out1, out2, out3;
};
int32_t Exe_Tavelin_Print(const TavelinCall& call);

// reqHisService with one text (the card number in the settlement flow).
int32_t Exe_Ferrask_Service(std::string_view AText);

}  // namespace medtide::adapters::companions
