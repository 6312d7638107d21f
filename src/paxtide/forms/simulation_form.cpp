/*
 * Builds the simulation dialog. The request is shown masked on the left. The operator picks a
 * canned reply in cbb1, which asks the channel for it through get_AnalogData, or types one. OK
 * stores the trimmed reply in Virtual_OutParams. OK and Cancel close the dialog through their
 * modal results, and both drop the channel reference, while a timer shows the elapsed seconds.
 */
#include "paxtide/forms/simulation_form.h"

#include <array>
#include <utility>

#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "ui/control_builders.h"

namespace paxtide::forms {

// Written only by bt_okClick, so Cancel leaves the previous reply in place.
std::string Virtual_OutParams;

namespace {

constexpr int kClientWidth = 661;
constexpr int kClientHeight = 347;
constexpr int kTopHeight = 41;
constexpr int kRightWidth = 105;

// The chooser's items and the canned reply each one asks the channel for.
constexpr std::array<std::pair<const char*, int>, 4> kReplies = {{
    {"请求失败", channels::kStatusCallFailed},
    {"支付失败", channels::kStatusFailed},
    {"等待中", channels::kStatusWaiting},
    {"支付成功", channels::kStatusSucceeded},
}};

}  // namespace

TfrmPay_virtual::TfrmPay_virtual()
    : ui::Form("TfrmPay_virtual"),
      pnl_top(ui::panel(*this, "pnl_top", ui::Align::top, kClientWidth, kTopHeight)),
      lb_hint(pnl_top.add<ui::Label>("lb_hint")),
      lb_time(pnl_top.add<ui::Label>("lb_time")),
      grp_request(ui::panel(*this, "grp_request", ui::Align::left, 270, 0)),
      M_YBQQXX(ui::client_memo(grp_request, "M_YBQQXX")),
      pnl_right(ui::panel(*this, "pnl_right", ui::Align::right, kRightWidth, 0)),
      cbb1(pnl_right.add<ui::ComboBox>("cbb1")),
      bt_ok(ui::column_button(pnl_right, "bt_ok", "确定", 60)),
      bt_gb(ui::column_button(pnl_right, "bt_gb", "取消", 100)),
      bt_qc(ui::column_button(pnl_right, "bt_qc", "<--清空", 140)),
      grp_reply(ui::panel(*this, "grp_reply", ui::Align::client, 0, 0)),
      M_JKFHXX(ui::client_memo(grp_reply, "M_JKFHXX")),
      Timer_ReadReply(add_timer("Timer_ReadReply", 100, true)) {
    caption = "本地模拟";
    width = kClientWidth;
    height = kClientHeight;
    position = ui::Position::screen_center;
    border_style = ui::BorderStyle::dialog;
    border_icons = ui::BorderIcons{.system_menu = true, .minimize = false, .maximize = false};

    lb_hint.caption = "正在交换数据";
    lb_hint.left = 12, lb_hint.top = 12;
    lb_hint.font.bold = true;
    lb_time.caption = "0";
    lb_time.left = 600, lb_time.top = 12;
    lb_time.font.color = ui::colors::red;
    grp_request.caption = "请求报文";
    grp_reply.caption = "本地模拟返回报文";
    M_YBQQXX.read_only = true;

    cbb1.left = 12, cbb1.top = 20, cbb1.width = 81;
    // Items are added in kReplies order, so an item index picks the status at the same position in
    // the table.
    for (const auto& [item, status] : kReplies) cbb1.items.emplace_back(item);
    cbb1.set_text("返回报文");
    bt_ok.default_button = true;
    bt_ok.modal_result = ui::mrOk;
    bt_gb.cancel_button = true;
    bt_gb.modal_result = ui::mrCancel;

    on_show = [this] { FormShow(); };
    Timer_ReadReply.on_timer = [this] { Timer_ReadReplyTimer(); };
    cbb1.on_change = [this] { cbb1Change(); };
    bt_qc.on_click = [this] { bt_qcClick(); };
    bt_ok.on_click = [this] { bt_okClick(); };
    bt_gb.on_click = [this] { bt_gbClick(); };
}

void TfrmPay_virtual::set_YBJK_JsonChar(std::string_view value) {
    FYBJK_JsonChar = std::string(value);
    // The hint is built from the name and code at this moment, so their setters must run before
    // this one.
    lb_hint.caption = "[" + FYBJK_JKCJMC + "." + FYBJK_YBJKBM + "]" + "正在等待本地模拟交换数据";
    M_YBQQXX.clear();
    // The operator sees the request as the log keeps it: without the
    // merchant keys.
    M_YBQQXX.set_text(mask_secrets(FYBJK_JsonChar));
}

void TfrmPay_virtual::FormShow() {
    // With FShowFHBW false the chooser is hidden and the reply can only be typed.
    cbb1.visible = FShowFHBW;
}

void TfrmPay_virtual::Timer_ReadReplyTimer() {
    ++SecondTime;
    // One displayed second per ten 100 ms ticks.
    if (SecondTime % 10 == 0) lb_time.caption = std::to_string(SecondTime / 10);
}

// Clears the reply memo first, so with no selection or no channel the memo stays empty. For
// example, index 2 asks the channel for its kStatusWaiting reply.
void TfrmPay_virtual::cbb1Change() {
    M_JKFHXX.clear();
    const int index = cbb1.item_index();
    if (index < 0 || FPayInterface == nullptr) return;
    std::string reply;
    FPayInterface->get_AnalogData(kReplies[static_cast<std::size_t>(index)].second, reply);
    M_JKFHXX.set_text(reply);
}

void TfrmPay_virtual::bt_qcClick() {
    M_JKFHXX.clear();
}

// Trims before storing, so a blank memo stores an empty reply. Releasing FPayInterface means any
// later cbb1Change finds no channel and leaves the memo empty.
void TfrmPay_virtual::bt_okClick() {
    Virtual_OutParams = text::Trim(M_JKFHXX.text());
    FPayInterface.reset();
}

// Only drops the channel; the dialog closes through bt_gb's Cancel modal result.
void TfrmPay_virtual::bt_gbClick() {
    FPayInterface.reset();
}

}  // namespace paxtide::forms
