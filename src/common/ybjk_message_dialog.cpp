/*
 * Shows the insurance library's message dialog: the constructor keeps the given host window as
 * parent, and ShowMsgBox fills caption, message and detail, then shows it modally.
 */
#include "common/ybjk_message_dialog.h"

#include <string>

#include "platform/host_folder.h"

namespace dialogs {

TfrmYBJKMessage::TfrmYBJKMessage(std::uintptr_t parent) : MessageDialog("TfrmYBJKMessage", 13, 12) {
    parent_window = parent;
}

namespace ybjk {

int ShowMsgBox(std::string_view ACaption, std::string_view AErrorMsg, std::string_view ASysMsg,
               std::uintptr_t parent_window) {
    TfrmYBJKMessage form(parent_window);
    // An empty caption falls back to the host application's title.
    form.caption = ACaption.empty() ? platform::host_title() : std::string(ACaption);
    form.MemoMsg.set_text(AErrorMsg);
    form.memoMsgDetails.set_text(ASysMsg);
    form.ShowModal();
    return 0;
}

}  // namespace ybjk
}  // namespace dialogs
