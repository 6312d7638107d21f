/*
 * Collects the pay code of an insurance payment through the shared TJkxx record. SetText and SetJE
 * fill the labels, and SetPayScene decides whether the code edit, the face-pay prompt or neither
 * is shown; the key handlers then close the form. Enter in the edit stores the trimmed code in
 * TJkxx.FKTM00 and closes with OK. OK without the edit leaves FKTM00 untouched, and Esc or the
 * close picture cancels.
 */
#include "medtide/forms/pay_code_form.h"

#include "common/text_helpers.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/pay_device.h"
#include "medtide/forms/picture_controls.h"

namespace medtide::forms {
namespace {

constexpr std::string_view kAmount = "支付金额:";
constexpr std::string_view kPayCode = "付款码:";
constexpr std::string_view kFacePay = "刷脸支付请按[回车(Enter)]键确认支付!";

}  // namespace

TFrmYBJK_SHOWPAY::TFrmYBJK_SHOWPAY()
    : ui::Form("TFrmYBJK_SHOWPAY"),
      Image_Back(background_picture(*this, "Image_Back", "pay_background")),
      lb_JE(placed_label(*this, "lb_JE", 24, 40, std::string(kAmount))),
      lb_Scene(placed_label(*this, "lb_Scene", 24, 84, "")),
      lb_FKM(placed_label(*this, "lb_FKM", 24, 160, std::string(kPayCode))),
      ed_FKM(add<ui::Edit>("ed_FKM")),
      Image_Close(picture_button(*this, "Image_Close", "button_close", 267, 6, 26, 26)) {
    picture_form_frame(*this, "支付接口", 299, 247);
    // key_preview lets FormKeyPress see Esc and Enter whichever control has the focus.
    key_preview = true;
    lb_JE.font = {"", 16, true, ui::colors::red};
    lb_Scene.auto_size = false;
    lb_Scene.word_wrap = true;
    lb_Scene.width = 251, lb_Scene.height = 66;
    lb_Scene.font = {"", 11, false, ui::colors::blue};
    lb_FKM.auto_size = false;
    lb_FKM.word_wrap = true;
    lb_FKM.width = 251, lb_FKM.height = 36;
    lb_FKM.font.bold = true;
    ed_FKM.left = 24, ed_FKM.top = 198, ed_FKM.width = 251, ed_FKM.height = 26;

    on_show = [this] { FormShow(); };
    on_key_press = [this](char& key) { FormKeyPress(key); };
    ed_FKM.on_key_press = [this](char& key) { ed_FKMKeyPress(key); };
    Image_Close.on_click = [this] { set_modal_result(ui::mrCancel); };
}

void TFrmYBJK_SHOWPAY::SetText(std::string_view AText1, std::string_view AText2,
                               std::string_view AText3) {
    std::string shown;
    // Empty texts are skipped and the rest are joined by newlines, so ("a", "", "c") shows "a\nc".
    for (std::string_view t : {AText1, AText2, AText3}) {
        if (t.empty()) continue;
        if (!shown.empty()) shown += "\n";
        shown += t;
    }
    lb_Scene.caption = shown;
}

void TFrmYBJK_SHOWPAY::SetJE(std::string_view AJe) {
    lb_JE.caption = std::string(kAmount) + std::string(AJe) + "元";
}

bool TFrmYBJK_SHOWPAY::pay_code_asked() const {
    // Any flag value other than "0" asks for a code.
    return TJkxx.Pay_BarCode_Flag != "0";
}

void TFrmYBJK_SHOWPAY::hide_pay_code() {
    lb_FKM.visible = false;
    ed_FKM.visible = false;
}

void TFrmYBJK_SHOWPAY::SetPayScene(std::string_view AScene) {
    pay_scene_ = std::string(AScene);
    // pay_code_asked and isDevicePay are read only after read_pay_device has run for this scene.
    read_pay_device(AScene);
    if (!pay_code_asked()) {
        hide_pay_code();
    } else if (TJkxx.isDevicePay != "1") {
        // Any isDevicePay other than "1" shows the code edit; "1" shows the face-pay prompt with
        // the edit hidden, so Enter reaches FormKeyPress instead.
        lb_FKM.caption = std::string(kPayCode);
        lb_FKM.visible = true;
        ed_FKM.visible = true;
    } else {
        lb_FKM.caption = std::string(kFacePay);
        lb_FKM.visible = true;
        ed_FKM.visible = false;
    }
}

void TFrmYBJK_SHOWPAY::FormShow() {
    // The flag is checked again on show, so the edit also hides when SetPayScene was never called.
    if (!pay_code_asked()) hide_pay_code();
    if (ed_FKM.visible) ed_FKM.set_focus();
}

void TFrmYBJK_SHOWPAY::FormKeyPress(char& key) {
    // Esc (27) cancels; Enter closes with OK only while the edit is hidden, so with the edit
    // visible it is left to ed_FKMKeyPress.
    if (key == 27) {
        key = 0;
        set_modal_result(ui::mrCancel);
    } else if (key == '\r' && !ed_FKM.visible) {
        // Nothing to scan: Enter confirms and the pay code stays as it was.
        key = 0;
        set_modal_result(ui::mrOk);
    }
}

void TFrmYBJK_SHOWPAY::ed_FKMKeyPress(char& key) {
    if (key != '\r') return;
    key = 0;
    // An empty scan still closes with OK and stores an empty code.
    TJkxx.FKTM00 = text::Trim(ed_FKM.text());
    set_modal_result(ui::mrOk);
}

}  // namespace medtide::forms
