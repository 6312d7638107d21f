/*
 * Builds the simulation dialog: the request in a read-only memo on the left, an editable reply
 * memo in the middle, and OK, Cancel and clear buttons in a column on the right.
 * Show_SendInfovirtual sets the title and the request, places the dialog over the host window when
 * TJkxx.MainFormHandle is positive, and runs it modally. Only an OK close hands the reply back.
 */
#include "medtide/forms/send_info_virtual_form.h"

#include <cstdint>
#include <utility>

#include "common/text_helpers.h"
#include "medtide/context/insurance_context.h"
#include "ui/control_builders.h"

namespace medtide {
namespace {

constexpr int kClientWidth = 761;
constexpr int kClientHeight = 447;

}  // namespace

// grp_reply, aligned to the client area, takes the width left between the 320-pixel request panel
// and the 105-pixel button column.
TForm_SendInfovirtual::TForm_SendInfovirtual()
    : ui::Form("TForm_SendInfovirtual"),
      pnl_top(ui::panel(*this, "pnl_top", ui::Align::top, kClientWidth, 41)),
      lb_title(pnl_top.add<ui::Label>("lb_title")),
      grp_request(ui::panel(*this, "grp_request", ui::Align::left, 320, 0)),
      M_QQBW(ui::client_memo(grp_request, "M_QQBW")),
      pnl_right(ui::panel(*this, "pnl_right", ui::Align::right, 105, 0)),
      bt_ok(ui::column_button(pnl_right, "bt_ok", "确定", 40)),
      bt_cancel(ui::column_button(pnl_right, "bt_cancel", "取消", 80)),
      bt_clear(ui::column_button(pnl_right, "bt_clear", "<--清空", 120)),
      grp_reply(ui::panel(*this, "grp_reply", ui::Align::client, 0, 0)),
      M_FHBW(ui::client_memo(grp_reply, "M_FHBW")) {
    caption = "Form_SendInfovirtual";
    width = kClientWidth;
    height = kClientHeight;
    position = ui::Position::screen_center;
    border_style = ui::BorderStyle::dialog;
    border_icons = ui::BorderIcons{.system_menu = true, .minimize = false, .maximize = false};
    // Unattended, nobody types a reply: the exchange is cancelled.
    default_result = ui::mrCancel;

    lb_title.left = 12, lb_title.top = 12;
    lb_title.font.bold = true;
    grp_request.caption = "请求报文";
    grp_reply.caption = "本地模拟返回报文";
    M_QQBW.read_only = true;

    bt_ok.default_button = true;
    bt_ok.modal_result = ui::mrOk;
    bt_cancel.cancel_button = true;
    bt_cancel.modal_result = ui::mrCancel;
    bt_ok.on_click = [this] { bt_okClick(); };
    // Clearing empties only the reply memo; the request stays shown.
    bt_clear.on_click = [this] { bt_clearClick(); };
}

void TForm_SendInfovirtual::set_request(std::string_view title, std::string_view request) {
    lb_title.caption = "本地模拟交互-->" + std::string(title);
    M_QQBW.set_text(request);
}

void TForm_SendInfovirtual::bt_okClick() {
    // Trimming turns a reply made only of surrounding blanks into an empty string, which
    // Show_SendInfovirtual still returns as a present value.
    reply_ = text::Trim(M_FHBW.text());
}

void TForm_SendInfovirtual::bt_clearClick() {
    M_FHBW.clear();
}

std::optional<std::string> Show_SendInfovirtual(std::string_view title, std::string_view request) {
    TForm_SendInfovirtual form;
    // Over the host form that called, when the host named it.
    if (TJkxx.MainFormHandle > 0) {
        form.parent_window = static_cast<std::uintptr_t>(TJkxx.MainFormHandle);
    }
    form.set_request(title, request);
    // Cancel or any other non-OK result gives nullopt; an OK with an empty reply gives an empty
    // string instead.
    if (form.ShowModal() != ui::mrOk) return std::nullopt;
    return form.reply();
}

}  // namespace medtide
