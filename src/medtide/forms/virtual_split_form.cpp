/*
 * Lets the operator type an insurance split into eight edits and writes it onto the SST_JSDP_JBXX
 * row whose XTGZH0 was given to SetData. Changing the insurance total, the fund share or the
 * account share recomputes the cash share; changing the cash share recomputes the fund share. The
 * OK handler runs the update and closes with OK. On an exception it keeps the exception and closes
 * with Cancel, and Execute rethrows it once ShowModal returns.
 */
#include "medtide/forms/virtual_split_form.h"

#include "common/number_text.h"
#include "db/query.h"
#include "medtide/forms/picture_controls.h"

namespace medtide::forms {
namespace {

ui::Edit& amount_edit(ui::Form& form, std::string name, const char* caption, int row) {
    // Rows sit 34 pixels apart starting at 20: row 0 is at 20 and row 7 at 258, so the last edit
    // ends at 282, above the button at 290. The label sits 4 pixels lower to line up with the edit
    // text.
    const int top = 20 + row * 34;
    placed_label(form, "", 20, top + 4, caption);
    auto& e = form.add<ui::Edit>(std::move(name));
    e.left = 130, e.top = top, e.width = 180, e.height = 24;
    // Starts at "0" so an untouched edit counts as 0.
    e.set_text("0");
    return e;
}

// An empty or unreadable edit counts 0.
double number(const ui::Edit& e) {
    return text::strToFloat_bd(e.text());
}

}  // namespace

TFrmVirtualYBJSXX::TFrmVirtualYBJSXX(hisdb* db)
    : ui::Form("TFrmVirtualYBJSXX"),
      ed_YNHJZE(amount_edit(*this, "ed_YNHJZE", "院内合计总额", 0)),
      ed_YBFHZE(amount_edit(*this, "ed_YBFHZE", "医保返回总额", 1)),
      ed_JJZFE0(amount_edit(*this, "ed_JJZFE0", "统筹基金支付", 2)),
      ed_ZHZFE0(amount_edit(*this, "ed_ZHZFE0", "医保账户支付", 3)),
      ed_GRZFE0(amount_edit(*this, "ed_GRZFE0", "个人现金自付", 4)),
      ed_GWYBZ0(amount_edit(*this, "ed_GWYBZ0", "公务员补助", 5)),
      ed_YBGHH0(amount_edit(*this, "ed_YBGHH0", "医保挂号号", 6)),
      ed_YBDJH0(amount_edit(*this, "ed_YBDJH0", "医保单据号", 7)),
      bt_OK(add<ui::Button>("bt_OK")),
      db_(db) {
    caption = "多点结算虚拟返回统筹";
    width = 336, height = 330;
    border_style = ui::BorderStyle::dialog;
    border_icons = {false, false, false};
    position = ui::Position::main_form_center;
    font.name = "宋体";
    font.size = 10;
    bt_OK.caption = "确定";
    bt_OK.left = 130, bt_OK.top = 290, bt_OK.width = 90, bt_OK.height = 28;

    for (ui::Edit* e : {&ed_YBFHZE, &ed_JJZFE0, &ed_ZHZFE0}) {
        e->on_change = [this] { shares_changed(); };
    }
    ed_GRZFE0.on_change = [this] { cash_changed(); };
    bt_OK.on_click = [this] { bt_OKClick(); };
}

void TFrmVirtualYBJSXX::SetData(std::string_view AXTGZH0, double AYNHJZE, double AYBFHZE) {
    xtgzh0_ = std::string(AXTGZH0);
    ed_YNHJZE.set_text(text::FloatTostr_bd(AYNHJZE));
    ed_YBFHZE.set_text(text::FloatTostr_bd(AYBFHZE));
}

// One share follows the others; the follower's own change does not start
// the other rule again.
void TFrmVirtualYBJSXX::shares_changed() {
    if (following_) return;
    following_ = true;
    // Cash = insurance total - fund - account, so a total of 100, a fund of 60 and an account of
    // 15 give 25. The hospital total and the subsidy take no part in either rule. If set_text
    // raises on_change, following_ makes that handler return at once.
    ed_GRZFE0.set_text(
        text::FloatTostr_bd(number(ed_YBFHZE) - number(ed_JJZFE0) - number(ed_ZHZFE0)));
    following_ = false;
}

void TFrmVirtualYBJSXX::cash_changed() {
    if (following_) return;
    following_ = true;
    // Fund = insurance total - cash - account, so a total of 100, cash of 30 and an account of 15
    // give 55.
    ed_JJZFE0.set_text(
        text::FloatTostr_bd(number(ed_YBFHZE) - number(ed_GRZFE0) - number(ed_ZHZFE0)));
    following_ = false;
}

void TFrmVirtualYBJSXX::bt_OKClick() {
    try {
        db::Query q(db_);
        q.set_sql(
            "update SST_JSDP_JBXX set MZLSH0=:lvMZLSH0, DJLSH0=:lvDJLSH0, BCBXF0=:lvBCBXF0, "
            "JJZFE0=:lvJJZFE0, ZHZFE0=:lvZHZFE0, GRZFE0=:lvGRZFE0, GWYBZ0=:lvGWYBZ0 "
            " where XTGZH0=:lvXTGZH0 ");
        // The two reference numbers go in as text. The amounts go through number, so an empty edit
        // stores 0, and BCBXF0 gets the insurance total.
        q.param("lvMZLSH0", ed_YBGHH0.text());
        q.param("lvDJLSH0", ed_YBDJH0.text());
        q.param("lvBCBXF0", number(ed_YBFHZE));
        q.param("lvJJZFE0", number(ed_JJZFE0));
        q.param("lvZHZFE0", number(ed_ZHZFE0));
        q.param("lvGRZFE0", number(ed_GRZFE0));
        q.param("lvGWYBZ0", number(ed_GWYBZ0));
        q.param("lvXTGZH0", xtgzh0_);
        q.exec();
        set_modal_result(ui::mrOk);
    } catch (...) {
        // The modal loop belongs to the renderer: the error waits for Execute.
        store_error_ = std::current_exception();
        set_modal_result(ui::mrCancel);
    }
}

ui::ModalResult TFrmVirtualYBJSXX::Execute() {
    // Cleared so that an error from an earlier run is not rethrown.
    store_error_ = nullptr;
    const ui::ModalResult result = ShowModal();
    // Rethrown only after the modal loop has returned; without an error the Ok or Cancel result
    // passes through.
    if (store_error_) std::rethrow_exception(store_error_);
    return result;
}

}  // namespace medtide::forms
