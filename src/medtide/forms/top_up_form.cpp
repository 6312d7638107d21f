/*
 * Collects a deposit top-up amount and, unless TJkxx.Pay_BarCode_Flag is "0", a scanned pay code.
 * FormShow fills the name, card and balance from TBrxx, hides the pay-code row when no code is
 * asked, and places the focus. confirm checks the amount and the code, writes both to TJkxx and
 * closes with OK. Cancel and the close picture close with Cancel and leave TJkxx untouched.
 */
#include "medtide/forms/top_up_form.h"

#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "medtide/context/insurance_context.h"
#include "medtide/forms/notice_timer.h"
#include "medtide/forms/picture_controls.h"
#include "ui/amount_keys.h"
#include "ui/prompts.h"

namespace medtide::forms {
namespace {

// The amount text as a number; anything that is not one reads as 0.
double amount_of(const std::string& text) {
    return text::strToFloat_bd(text);
}

}  // namespace

TFrm_PAYYJJZHCZ::TFrm_PAYYJJZHCZ()
    : ui::Form("TFrm_PAYYJJZHCZ"),
      Image_Back(background_picture(*this, "Image_Back", "pay_background")),
      lb_Hint(placed_label(*this, "lb_Hint", 24, 36, "")),
      lb_XM(placed_label(*this, "lb_XM", 24, 86, "姓名:")),
      lb_KH(placed_label(*this, "lb_KH", 24, 114, "卡号:")),
      lb_YE(placed_label(*this, "lb_YE", 24, 142, "账户余额:")),
      lb_CZJE(placed_label(*this, "lb_CZJE", 24, 176, "充值金额:")),
      ed_CZJE(add<ui::Edit>("ed_CZJE")),
      lb_FKM(placed_label(*this, "lb_FKM", 24, 214, "付款码:")),
      ed_FKM(add<ui::Edit>("ed_FKM")),
      bt_OK(picture_button(*this, "bt_OK", "button_confirm", 60, 262, 100, 34, "确定")),
      bt_Cancel(picture_button(*this, "bt_Cancel", "button_plain", 200, 262, 100, 34, "取消")),
      Image_Close(picture_button(*this, "Image_Close", "button_close", 328, 6, 26, 26)) {
    picture_form_frame(*this, "支付预交金账户充值", 360, 316);
    lb_Hint.auto_size = false;
    lb_Hint.word_wrap = true;
    lb_Hint.width = 312, lb_Hint.height = 44;
    lb_Hint.font = {"", 11, false, ui::colors::blue};
    for (ui::Label* l : {&lb_XM, &lb_KH, &lb_YE, &lb_CZJE, &lb_FKM}) l->font.bold = true;
    lb_YE.font.color = ui::colors::red;
    ed_CZJE.left = 112, ed_CZJE.top = 172, ed_CZJE.width = 200, ed_CZJE.height = 26;
    ed_FKM.left = 112, ed_FKM.top = 210, ed_FKM.width = 200, ed_FKM.height = 26;

    on_show = [this] { FormShow(); };
    ed_CZJE.on_key_press = [this](char& key) { ed_CZJEKeyPress(key); };
    ed_FKM.on_key_press = [this](char& key) { ed_FKMKeyPress(key); };
    bt_OK.on_click = [this] { bt_OKClick(); };
    bt_Cancel.on_click = [this] { set_modal_result(ui::mrCancel); };
    Image_Close.on_click = [this] { set_modal_result(ui::mrCancel); };
}

void TFrm_PAYYJJZHCZ::SetText(std::string_view AText1, std::string_view AText2,
                              std::string_view AText3, std::string_view AText4,
                              std::string_view AText5) {
    std::string shown;
    // Joins the non-empty texts with single spaces. For example ("a", "", "b", "", "") skips the
    // empty ones and gives "a b", with no leading or doubled space.
    for (std::string_view t : {AText1, AText2, AText3, AText4, AText5}) {
        if (t.empty()) continue;
        if (!shown.empty()) shown += " ";
        shown += t;
    }
    lb_Hint.caption = shown;
}

bool TFrm_PAYYJJZHCZ::pay_code_asked() const {
    // Any flag other than "0", the empty string included, asks for a code.
    return TJkxx.Pay_BarCode_Flag != "0";
}

void TFrm_PAYYJJZHCZ::FormShow() {
    lb_XM.caption = "姓名:" + TBrxx.BRXM00;
    lb_KH.caption = "卡号:" + TBrxx.KMH000;
    lb_YE.caption = "账户余额:" + money(TBrxx.ZYE000);
    if (!pay_code_asked()) {
        lb_FKM.visible = false;
        ed_FKM.visible = false;
    }
    // When an amount is proposed and a code is asked, the focus goes to the code edit, ready for
    // the scan. In every other case it goes to the amount.
    if (proposed_ > 0) {
        ed_CZJE.set_text(money(std::fabs(proposed_)));
        if (pay_code_asked()) {
            ed_FKM.set_focus();
            return;
        }
    }
    ed_CZJE.set_focus();
}

void TFrm_PAYYJJZHCZ::ed_CZJEKeyPress(char& key) {
    // Enter is swallowed. If a code is asked and isDevicePay is not "1", Enter moves on to the
    // code. Otherwise it confirms at once, so with isDevicePay "1" and an empty code, confirm
    // shows the empty-code message and moves the focus to the code edit.
    if (key == '\r') {
        key = 0;
        if (pay_code_asked() && TJkxx.isDevicePay != "1") {
            ed_FKM.set_focus();
        } else {
            confirm();
        }
        return;
    }
    ui::filter_amount_key(ed_CZJE, key);
}

void TFrm_PAYYJJZHCZ::ed_FKMKeyPress(char& key) {
    if (key != '\r') return;
    key = 0;
    // Enter on an empty code is ignored without a message, unlike the OK button.
    if (text::Trim(ed_FKM.text()).empty()) return;
    confirm();
}

void TFrm_PAYYJJZHCZ::bt_OKClick() {
    confirm();
}

bool TFrm_PAYYJJZHCZ::confirm() {
    const double amount = amount_of(text::Trim(ed_CZJE.text()));
    // Accepts 0 < amount <= 10000: "10000" passes, while "10000.01" and "0" fail, and text that is
    // not a number reads 0 and fails. Because the test is written negated, it also rejects NaN.
    if (!(amount > 0 && amount <= kMaxAmount)) {
        ui::message_box("充值金额金额错误,请重新输入!", "提示", ui::Icon::error);
        ed_CZJE.set_focus();
        return false;
    }
    const std::string code = text::Trim(ed_FKM.text());
    if (pay_code_asked() && code.empty()) {
        ui::message_box("付款码不能为空,请重新扫码!!", "提示", ui::Icon::error);
        ed_FKM.set_focus();
        return false;
    }
    // Reached only after both checks. When no code is asked, the stored code is the hidden edit's
    // trimmed text.
    TJkxx.FKTM00 = code;
    TJkxx.top_up_amount = amount;
    set_modal_result(ui::mrOk);
    return true;
}

}  // namespace medtide::forms
