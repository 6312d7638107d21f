/*
 * Makes one payment through the payment library's His_Three_PayPublic. The library is loaded from
 * the library folder; a missing one ends the call with 0 through companion_loaded, and the entry
 * is bound with its declared type. Texts are passed as counted GBK arguments or zero-terminated
 * GBK strings, and three counted areas of ours take the outputs. The outputs and result are copied
 * into TJkxx.
 */
#include "medtide/adapters/paxtide/paxtide_binding.h"

#include "common/gbk.h"
#include "medtide/adapters/output_area.h"
#include "medtide/adapters/vendor_library.h"
#include "medtide/context/insurance_context.h"
#include "paxtide.h"
#include "platform/host_folder.h"
#include "platform/library.h"

namespace medtide {
namespace {

using adapters::companion_loaded;
using adapters::library_folder;
using adapters::VendorLibrary;

// The entry point's type, taken from the payment library's own declaration so
// that a change of either side fails to compile instead of corrupting the
// stack.
using ThreePayFn = decltype(&His_Three_PayPublic);

constexpr const char* kEntryPoint = "His_Three_PayPublic";
constexpr int kOutputCapacity = adapters::CountedArea::kCapacity;

}  // namespace

// Only builds the file name; nothing is loaded here.
std::string paxtide_library_path() {
    return platform::host_folder() + platform::library_file_name("Paxtide.dll");
}

int32_t Exe_Three_PayPublic(MED_HWND HNDL00, hisdb* HISDb, std::string_view PXTDM00, double PCZY000,
                            std::string_view PCZYXM0, double pCZYKS0, std::string_view AInPara,
                            std::string_view InOther) {
    // Reset first, so a missing library leaves PayResult 0 rather than an earlier payment's
    // result.
    TJkxx.PayResult = 0;
    VendorLibrary library("Paxtide.dll", library_folder());
    if (!companion_loaded(library)) return 0;
    auto pay = library.bind<ThreePayFn>(kEntryPoint);

    const adapters::CountedArgument xtdm(PXTDM00);
    const adapters::CountedArgument czyxm(PCZYXM0);
    const std::string in_para = text::utf8_to_gbk(AInPara);
    const std::string in_other = text::utf8_to_gbk(InOther);
    // Each area is 256 bytes: one length byte plus the 255 the library is told of.
    adapters::CountedArea ddlsh, code, message;
    const int32_t result = pay(HNDL00, HISDb, xtdm.data(), PCZY000, czyxm.data(), pCZYKS0,
                               in_para.c_str(), in_other.c_str(), ddlsh.data(), kOutputCapacity,
                               code.data(), kOutputCapacity, message.data(), kOutputCapacity);

    TJkxx.Pay_DDLSH0 = ddlsh.text();
    TJkxx.Pay_ReCode = code.text();
    TJkxx.Pay_ErrMsg = message.text();
    TJkxx.PayResult = result;
    return result;
}

}  // namespace medtide
