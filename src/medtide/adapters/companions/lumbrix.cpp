/*
 * Loads Lumbrix.dll for a single call of His_ReadCard_Public and reorders the fields of
 * LumbrixCall to match the export's parameter list. Counted texts are copies that live for the
 * whole call. The prompt goes as a plain zero-terminated GBK string. The four output buffers and
 * out_number belong to the caller and are filled by the library.
 */
#include "common/gbk.h"
#include "medtide/adapters/companions/companion_libraries.h"
#include "medtide/adapters/vendor_library.h"

namespace medtide::adapters::companions {
namespace {

using LumbrixFn = int32_t(MED_CALL*)(MED_HWND app, MED_HISDB db, MED_TEXT system_code,
                                     double number, MED_TEXT text, MED_TEXT side, double operator_,
                                     MED_TEXT operator_name, double department, double patient,
                                     MED_TEXT card, MED_TEXT text2, MED_CTEXT prompt,
                                     MED_TEXT text3, MED_TEXT_OUT out1, MED_CAPACITY capacity1,
                                     MED_TEXT_OUT out2, MED_CAPACITY capacity2, MED_TEXT_OUT out3,
                                     MED_CAPACITY capacity3, MED_TEXT_OUT out4,
                                     MED_CAPACITY capacity4, double* out_number);

}  // namespace

int32_t Exe_Lumbrix_ReadCard(const LumbrixCall& c) {
    VendorLibrary library("Lumbrix.dll", library_folder());
    // A library that companion_loaded rejects answers 0, the same value as a card that was not
    // read.
    if (!companion_loaded(library)) return 0;
    const auto read_card = library.bind<LumbrixFn>("His_ReadCard_Public");
    // Seven fields go as counted texts. The prompt is handled separately because the export takes
    // it as a plain C string.
    const CountedArgument xtdm(c.XTDM00), text(c.text), side(c.MZZYBZ), czyxm(c.CZYXM0),
        card(c.CARDNO), text2(c.text2), text3(c.text3);
    // Converting to GBK keeps the prompt text readable to the library. The string lives until the
    // call returns, so prompt.c_str() stays valid during the call.
    const std::string prompt = text::utf8_to_gbk(c.prompt);
    // The library takes the number, the text and the side before the
    // operator.
    return read_card(c.HNDL00, c.HISDb, xtdm.data(), c.number, text.data(), side.data(), c.CZY000,
                     czyxm.data(), c.CZYKS0, c.BRID00, card.data(), text2.data(), prompt.c_str(),
                     text3.data(), c.out1.data, c.out1.capacity, c.out2.data, c.out2.capacity,
                     c.out3.data, c.out3.capacity, c.out4.data, c.out4.capacity, c.out_number);
}

}  // namespace medtide::adapters::companions
