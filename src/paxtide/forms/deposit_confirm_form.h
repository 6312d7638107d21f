// TFrm_ShowJKQR: before a vendor payment the cashier confirms the amount,
// chooses the vendor and the pay-way detail among the active ones of the
// vendor table, and scans the payer's code. Each detail's switches say
// whether an outpatient's amount must be typed a second time and whether a
// code is asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "hisdb.h"
#include "ui/form.h"

namespace paxtide::forms {

class TFrm_ShowJKQR : public ui::Form {
  public:
    explicit TFrm_ShowJKQR(hisdb* database);

    ui::Panel& pnlMain;
    ui::Label& lbZFCJ;
    ui::ComboBox& cbZFCJ;
    ui::Label& lbZFFSMX;
    ui::ComboBox& cbZFFSMX;
    ui::Label& lbZFFSMC;
    ui::Edit& edZFFSMC;
    ui::Label& lbJFJE00;
    ui::Edit& ed_JFJE00;
    ui::Label& lbJFJEQR;
    ui::Edit& ed_JFJEQR;
    ui::Label& lbFKTM00;
    ui::Edit& ed_FKTM00;
    ui::Button& btnOK;
    ui::Button& bt_qx;

    // What the form is shown with: the amount as its text, the side ("0"
    // outpatient) and the payment method the caller asked for, whose vendor
    // and detail are offered first.
    void Init_JKQR(std::string_view AJFJE00, std::string_view AMZZYBZ, double AZFFS00);

    // The choice, once the form closed with OK.
    std::string FZFTXM0;  // the payer's code, trimmed
    double FZFFS00 = 0;   // payment method of the chosen detail
    std::string FZFCJBM;  // vendor code
    std::string FZFMXBH;  // detail code
    std::string FSETXML;  // the detail's switch document
    std::string FMZZYBZ;

    void FormShow();
    void cbZFCJChange();
    void cbZFFSMXChange();
    void ed_JFJEQRKeyPress(char& key);
    void ed_FKTM00KeyPress(char& key);
    void btnOKClick();

  private:
    // Fills the detail list with the active details of the selected vendor.
    void load_pay_ways();
    // Reads the selected detail and applies its switches.
    void load_detail();
    void apply_switches();
    void refuse(std::string_view text, ui::Edit& field);

    db::Query Qry_Temp;
    // The codes behind the two lists, item by item.
    std::vector<std::string> FCJBM_Codes;
    std::vector<std::string> FZFMX_Codes;
};

}  // namespace paxtide::forms
