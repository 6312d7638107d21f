/*
 * Loads Corvane.dll from the library folder for a single call and runs its His_Corvane_ZY export.
 * The fields of CorvaneCall are passed in their declared order. Texts go as counted copies, and
 * the four outputs go as the caller's buffers together with their capacities.
 */
#include "medtide/adapters/companions/companion_libraries.h"
#include "medtide/adapters/vendor_library.h"

namespace medtide::adapters::companions {
namespace {

using CorvaneFn = int32_t(MED_CALL*)(
    MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT PXTDM00, MED_TEXT DDLSH0, double PJKLXBH,
    double PCZY000, MED_TEXT PCZYXM0, double PCZYKS0, double PBRID00, double PZYID00,
    MED_TEXT PZYH000, double PJZDH00, MED_TEXT PQROZDH, MED_TEXT PZJBH00, MED_TEXT PCHQDBM,
    MED_TEXT PINCS00, MED_TEXT_OUT PDDLSH0, MED_CAPACITY PDDLSH0_capacity, MED_TEXT_OUT PZXZT00,
    MED_CAPACITY PZXZT00_capacity, MED_TEXT_OUT PERRMSG, MED_CAPACITY PERRMSG_capacity,
    MED_TEXT_OUT PFHXX00, MED_CAPACITY PFHXX00_capacity);

}  // namespace

int32_t Exe_Corvane_ZY(const CorvaneCall& c) {
    VendorLibrary library("Corvane.dll", library_folder());
    // If companion_loaded rejects the library, the call answers -1 and the export is never bound.
    if (!companion_loaded(library)) return -1;
    const auto corvane = library.bind<CorvaneFn>("His_Corvane_ZY");
    // These copies live until the function returns, so the pointers the export receives stay valid
    // for the whole call.
    const CountedArgument xtdm(c.PXTDM00), ddlsh(c.DDLSH0), czyxm(c.PCZYXM0), zyh(c.PZYH000),
        qrozdh(c.PQROZDH), zjbh(c.PZJBH00), chqdbm(c.PCHQDBM), incs(c.PINCS00);
    // The output buffers belong to the caller, so the library writes its results straight into the
    // CorvaneCall's storage.
    return corvane(c.HNDL00, c.HISDb, xtdm.data(), ddlsh.data(), c.PJKLXBH, c.PCZY000, czyxm.data(),
                   c.PCZYKS0, c.PBRID00, c.PZYID00, zyh.data(), c.PJZDH00, qrozdh.data(),
                   zjbh.data(), chqdbm.data(), incs.data(), c.PDDLSH0.data, c.PDDLSH0.capacity,
                   c.PZXZT00.data, c.PZXZT00.capacity, c.PERRMSG.data, c.PERRMSG.capacity,
                   c.PFHXX00.data, c.PFHXX00.capacity);
}

}  // namespace medtide::adapters::companions
