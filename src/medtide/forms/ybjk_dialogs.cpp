/*
 * Forwards to dialogs::ybjk::ShowMsgBox, passing TJkxx.MainFormHandle as the parent only when it
 * is positive and 0 otherwise, and returns that call's result.
 */
#include "medtide/forms/ybjk_dialogs.h"

#include <cstdint>

#include "common/ybjk_message_dialog.h"
#include "medtide/context/insurance_context.h"

namespace medtide {

int ShowMsgBox(std::string_view ACaption, std::string_view AErrorMsg, std::string_view ASysMsg) {
    const auto parent = static_cast<std::uintptr_t>(TJkxx.MainFormHandle);
    return dialogs::ybjk::ShowMsgBox(ACaption, AErrorMsg, ASysMsg,
                                     TJkxx.MainFormHandle > 0 ? parent : 0);
}

}  // namespace medtide
