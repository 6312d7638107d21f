// TFrm_PAYYJJZHCZ: the top-up of the patient's deposit account. The flow
// sets the scene texts and the proposed amount and shows the form; closed
// with OK it leaves the amount in TJkxx.top_up_amount and the scanned pay
// code in TJkxx.FKTM00. Every confirmation (the OK button, Enter in the
// amount when no code is asked, Enter in the pay code) checks the amount.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ui/form.h"

namespace medtide::forms {

class TFrm_PAYYJJZHCZ : public ui::Form {
  public:
    // The largest top-up the desk takes at once.
    static constexpr double kMaxAmount = 10000;

    TFrm_PAYYJJZHCZ();

    ui::Picture& Image_Back;
    ui::Label& lb_Hint;
    ui::Label& lb_XM;
    ui::Label& lb_KH;
    ui::Label& lb_YE;
    ui::Label& lb_CZJE;
    ui::Edit& ed_CZJE;
    ui::Label& lb_FKM;
    ui::Edit& ed_FKM;
    ui::Button& bt_OK;
    ui::Button& bt_Cancel;
    ui::Button& Image_Close;

    void SetText(std::string_view AText1, std::string_view AText2, std::string_view AText3,
                 std::string_view AText4, std::string_view AText5);
    // A proposed amount above 0 is written to the amount edit on show.
    void SetCZJE(double AJe) { proposed_ = AJe; }

  private:
    void FormShow();
    void ed_CZJEKeyPress(char& key);
    void ed_FKMKeyPress(char& key);
    void bt_OKClick();
    bool pay_code_asked() const;
    // The checks of a confirmation; true when the form closed with OK.
    bool confirm();

    double proposed_ = 0;
};

}  // namespace medtide::forms
