// The insurance library's message dialog: the payment library's design with
// a 13-point message and a 12-point detail, and, when the library was given
// the host's window, created as a child of it so that it stays in front.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/message_dialog.h"

namespace dialogs {

class TfrmYBJKMessage : public MessageDialog {
  public:
    // parent_window 0: an ordinary dialog over the owner window.
    explicit TfrmYBJKMessage(std::uintptr_t parent_window = 0);
};

namespace ybjk {

// ShowMsgBox of the insurance library, on TfrmYBJKMessage: caption (the host
// application's title when empty), message and detail; returns 0 once closed.
int ShowMsgBox(std::string_view ACaption, std::string_view AErrorMsg, std::string_view ASysMsg,
               std::uintptr_t parent_window = 0);

}  // namespace ybjk
}  // namespace dialogs
