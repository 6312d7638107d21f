// The operator's message dialog: a short message with an optional detail
// text the operator can unfold. The payment library shows it as
// TfrmPayMessage through ShowMsgBox; the insurance library's TfrmYBJKMessage
// (ybjk_message_dialog.h) is the same dialog with other fonts.
#pragma once

#include <string>
#include <string_view>

#include "ui/form.h"

namespace dialogs {

// Layout, behaviour and key handling shared by both message dialogs.
class MessageDialog : public ui::Form {
  public:
    ui::Panel& pnl_msg;
    ui::Memo& MemoMsg;
    ui::Panel& Pnl_msg_Right;
    ui::Picture& Image1;
    ui::Label& Label1;
    ui::CheckBox& CB_CWMX;
    ui::Button& bt_Close;
    ui::Panel& pnl_detail;
    ui::Memo& memoMsgDetails;

    void FormShow();
    // Esc anywhere closes (the form previews every key).
    void FormKeyPress(char& Key);
    // Enter in either memo closes.
    void MemoKeyPress(char& Key);
    // Shows or hides the detail panel; the dialog grows or shrinks by its
    // height at the bottom.
    void CB_CWMXClick();
    void bt_CloseClick();

  protected:
    MessageDialog(std::string form_name, int message_font_size, int detail_font_size);
};

class TfrmPayMessage : public MessageDialog {
  public:
    TfrmPayMessage();
};

// Shows TfrmPayMessage modally with ACaption (the host application's title
// when empty), AErrorMsg as the message and ASysMsg as the detail; returns 0
// once the operator has closed it. detailFlag changes nothing: the detail
// panel always opens folded.
int ShowMsgBox(std::string_view ACaption, std::string_view AErrorMsg, std::string_view ASysMsg,
               bool detailFlag);

}  // namespace dialogs
