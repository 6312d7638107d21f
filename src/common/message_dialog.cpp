/*
 * Builds the message dialog's controls in code and wires their events. The constructor creates
 * each panel, memo and control as a child of its parent, binds the reference members to them, and
 * then lays out a strip holding the icon, label, checkbox and close button. Every key and click
 * handler ends either in Close or in showing or hiding the detail panel. ShowMsgBox fills a
 * TfrmPayMessage and runs it modally.
 */
#include "common/message_dialog.h"

#include "platform/host_folder.h"

namespace dialogs {
namespace {

// The starting height of 213 equals the message height of 112 plus the detail height of 101.
constexpr int kClientWidth = 484;
constexpr int kClientHeight = 213;
constexpr int kMessageHeight = 112;
constexpr int kStripWidth = 52;
constexpr int kDetailHeight = 101;

ui::Memo& message_memo(ui::Container& parent, std::string name, int font_size) {
    auto& memo = parent.add<ui::Memo>(std::move(name));
    memo.align = ui::Align::client;
    memo.read_only = true;
    memo.font.size = font_size;
    return memo;
}

ui::Panel& panel(ui::Container& parent, std::string name, ui::Align align, int width, int height) {
    auto& p = parent.add<ui::Panel>(std::move(name));
    p.align = align;
    p.width = width;
    p.height = height;
    p.bevel = ui::Bevel::none;
    return p;
}

}  // namespace

// References are bound in the order the class declares them, and later controls are built inside
// earlier panels (MemoMsg inside pnl_msg), so the declaration order must keep every parent ahead
// of its children.
MessageDialog::MessageDialog(std::string form_name, int message_font_size, int detail_font_size)
    : ui::Form(std::move(form_name)),
      pnl_msg(panel(*this, "pnl_msg", ui::Align::client, kClientWidth, kMessageHeight)),
      MemoMsg(message_memo(pnl_msg, "MemoMsg", message_font_size)),
      Pnl_msg_Right(panel(pnl_msg, "Pnl_msg_Right", ui::Align::right, kStripWidth, kMessageHeight)),
      Image1(Pnl_msg_Right.add<ui::Picture>("Image1")),
      Label1(Pnl_msg_Right.add<ui::Label>("Label1")),
      CB_CWMX(Pnl_msg_Right.add<ui::CheckBox>("CB_CWMX")),
      bt_Close(Pnl_msg_Right.add<ui::Button>("bt_Close")),
      pnl_detail(panel(*this, "pnl_detail", ui::Align::bottom, kClientWidth, kDetailHeight)),
      memoMsgDetails(message_memo(pnl_detail, "memoMsgDetails", detail_font_size)) {
    width = kClientWidth;
    height = kClientHeight;
    position = ui::Position::screen_center;
    border_style = ui::BorderStyle::dialog;
    border_icons = ui::BorderIcons{.system_menu = true, .minimize = false, .maximize = false};
    // With key_preview on, the form sees each key before the focused control does, which is how
    // Esc closes the dialog from any control.
    key_preview = true;

    Image1.picture = "message_icon";
    Image1.left = 10, Image1.top = 6, Image1.width = 32, Image1.height = 32;
    Label1.caption = "详情";
    Label1.font.bold = true;
    Label1.left = 12, Label1.top = 44;
    CB_CWMX.left = 18, CB_CWMX.top = 62, CB_CWMX.width = 16, CB_CWMX.height = 16;
    bt_Close.picture = "close";
    bt_Close.left = 10, bt_Close.top = 78, bt_Close.width = 32, bt_Close.height = 32;

    // The detail stays folded when the dialog opens, whatever it holds.
    pnl_detail.visible = false;

    on_show = [this] { FormShow(); };
    on_key_press = [this](char& Key) { FormKeyPress(Key); };
    MemoMsg.on_key_press = [this](char& Key) { MemoKeyPress(Key); };
    memoMsgDetails.on_key_press = [this](char& Key) { MemoKeyPress(Key); };
    CB_CWMX.on_click = [this] { CB_CWMXClick(); };
    bt_Close.on_click = [this] { bt_CloseClick(); };
}

void MessageDialog::FormShow() {
    MemoMsg.set_focus();
}

void MessageDialog::FormKeyPress(char& Key) {
    if (Key == 27) Close();
}

void MessageDialog::MemoKeyPress(char& Key) {
    if (Key == 13) Close();
}

void MessageDialog::CB_CWMXClick() {
    const bool show = CB_CWMX.checked();
    // Returning when nothing changes keeps a repeated event from adding the height twice; checking
    // grows the dialog from 213 to 314, and unchecking brings it back to 213.
    if (show == pnl_detail.visible) return;
    pnl_detail.visible = show;
    height += show ? pnl_detail.height : -pnl_detail.height;
    realign();
}

void MessageDialog::bt_CloseClick() {
    Close();
}

TfrmPayMessage::TfrmPayMessage() : MessageDialog("TfrmPayMessage", 14, 12) {}

int ShowMsgBox(std::string_view ACaption, std::string_view AErrorMsg, std::string_view ASysMsg,
               bool detailFlag) {
    // Nothing reads the flag; the cast only silences the unused-parameter warning.
    static_cast<void>(detailFlag);
    TfrmPayMessage form;
    form.caption = ACaption.empty() ? platform::host_title() : std::string(ACaption);
    form.MemoMsg.set_text(AErrorMsg);
    form.memoMsgDetails.set_text(ASysMsg);
    // ShowModal returns only after the dialog closes, so the form on the stack lives for the whole
    // display.
    form.ShowModal();
    return 0;
}

}  // namespace dialogs
