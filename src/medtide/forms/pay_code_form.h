// TFrmYBJK_SHOWPAY: the pay-code entry of an insurance payment. The flow sets
// the scene texts, the amount and the pay scene, shows the form modally and
// reads the scanned code from TJkxx.FKTM00 when it closes with OK. With the
// pay-code flag "0" (TJkxx.Pay_BarCode_Flag) no code is asked, and on a
// device (face payment) the operator confirms with Enter.
#pragma once

#include <string>
#include <string_view>

#include "ui/form.h"

namespace medtide::forms {

class TFrmYBJK_SHOWPAY : public ui::Form {
  public:
    TFrmYBJK_SHOWPAY();

    ui::Picture& Image_Back;
    ui::Label& lb_JE;
    ui::Label& lb_Scene;
    ui::Label& lb_FKM;
    ui::Edit& ed_FKM;
    ui::Button& Image_Close;

    // The scene texts, shown under the amount.
    void SetText(std::string_view AText1, std::string_view AText2, std::string_view AText3);
    // Appends the amount and "元" to "支付金额:".
    void SetJE(std::string_view AJe);
    // Keeps the pay scene and reads its pay-device switches.
    void SetPayScene(std::string_view AScene);
    const std::string& pay_scene() const { return pay_scene_; }

  private:
    void FormShow();
    void FormKeyPress(char& key);
    void ed_FKMKeyPress(char& key);
    bool pay_code_asked() const;
    void hide_pay_code();

    std::string pay_scene_;
};

}  // namespace medtide::forms
