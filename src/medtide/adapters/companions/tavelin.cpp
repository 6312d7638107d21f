/*
 * Loads Tavelin.dll for a single call of His_QroPrint_Public and maps the fields of TavelinCall
 * onto the export's order. Business code and side move ahead of the operator. The five texts
 * follow in array order, and an empty counted text is inserted before last1 and last2. The three
 * output buffers are the caller's own.
 */
#include "medtide/adapters/companions/companion_libraries.h"
#include "medtide/adapters/vendor_library.h"

namespace medtide::adapters::companions {
namespace {

using TavelinFn = int32_t(MED_CALL*)(MED_HWND app, MED_HISDB db, MED_TEXT system_code,
                                     MED_TEXT business, MED_TEXT side, double operator_,
                                     MED_TEXT operator_name, double department, double patient,
                                     double number1, MED_TEXT text1, MED_TEXT order, double number2,
                                     MED_TEXT t1, MED_TEXT t2, MED_TEXT t3, MED_TEXT t4,
                                     MED_TEXT t5, MED_TEXT empty, MED_TEXT last1, MED_TEXT last2,
                                     MED_TEXT_OUT out1, MED_CAPACITY capacity1, MED_TEXT_OUT out2,
                                     MED_CAPACITY capacity2, MED_TEXT_OUT out3,
                                     MED_CAPACITY capacity3);

}  // namespace

int32_t Exe_Tavelin_Print(const TavelinCall& c) {
    VendorLibrary library("Tavelin.dll", library_folder());
    // A library that companion_loaded rejects answers -1 without printing.
    if (!companion_loaded(library)) return -1;
    const auto print = library.bind<TavelinFn>("His_QroPrint_Public");
    // Every text, including the inserted empty one, becomes a counted copy that lives until the
    // call returns. texts[0] through texts[4] map to t1 through t5 in order.
    const CountedArgument xtdm(c.XTDM00), business(c.business), side(c.MZZYBZ), czyxm(c.CZYXM0),
        text1(c.text1), order(c.DDLSH0), t1(c.texts[0]), t2(c.texts[1]), t3(c.texts[2]),
        t4(c.texts[3]), t5(c.texts[4]), empty(""), last1(c.last1), last2(c.last2);
    // The library expects business and side right after the system code, ahead of the operator.
    // This differs from TavelinCall's field order, so arguments must not be passed in declaration
    // order.
    return print(c.HNDL00, c.HISDb, xtdm.data(), business.data(), side.data(), c.CZY000,
                 czyxm.data(), c.CZYKS0, c.BRID00, c.number1, text1.data(), order.data(), c.number2,
                 t1.data(), t2.data(), t3.data(), t4.data(), t5.data(), empty.data(), last1.data(),
                 last2.data(), c.out1.data, c.out1.capacity, c.out2.data, c.out2.capacity,
                 c.out3.data, c.out3.capacity);
}

}  // namespace medtide::adapters::companions
