// Payments of the insurance flows go through the payment library's
// His_Three_PayPublic, bound at the moment of each payment: the library is
// looked for in the host program's folder, loaded, called once and unloaded.
// Nothing but the call's arguments is shared between the two libraries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "medtide.h"

namespace medtide {

// The file the payment library is looked for in: the host program's folder
// and the platform's file for "Paxtide.dll" (libPaxtide.so on Linux).
std::string paxtide_library_path();

// Calls His_Three_PayPublic of the payment library with the host's handles,
// the version code, the operator (number, name, department), the key text of
// the payment and the caller's second text; its three outputs (capacity 255
// each) land in TJkxx.Pay_DDLSH0, Pay_ReCode and Pay_ErrMsg, its result in
// TJkxx.PayResult, which is returned (1 is success).
//
// A missing file is shown in a message box naming the file looked for and
// gives 0. A file that does not load, or lacks the entry point, raises
// std::runtime_error for the calling flow to handle. The library is unloaded
// on every path.
int32_t Exe_Three_PayPublic(MED_HWND HNDL00, hisdb* HISDb, std::string_view PXTDM00, double PCZY000,
                            std::string_view PCZYXM0, double pCZYKS0, std::string_view AInPara,
                            std::string_view InOther);

}  // namespace medtide
