// TFrm_DDJS_BuyCard: the desk registration of an insured patient the
// hospital does not know yet. The order setter fills the edits from the
// values the insurer returned for the order; "确定" registers the patient
// with the procedure SP_SST_MZ_DAXXDJ_YKT and closes with OK when it
// succeeded. A refusal or a database error is shown and keeps the form open.
#pragma once

#include <string>
#include <string_view>

#include "hisdb.h"
#include "ui/form.h"

namespace medtide::forms {

// "1" for "男", "2" for "女", empty for anything else: an unknown sex is
// never registered as female.
std::string registration_sex(std::string_view shown);

// Full years from a birth date ("yyyy-mm-dd" or "yyyymmdd") to the clock's
// today; empty for a date that cannot be read or lies ahead.
std::string age_in_years(std::string_view birth_date);

class TFrm_DDJS_BuyCard : public ui::Form {
  public:
    explicit TFrm_DDJS_BuyCard(hisdb* db);

    ui::Edit& ed_XMING0;
    ui::Edit& ed_XBIE00;
    ui::Edit& ed_CSRQ00;
    ui::Edit& ed_BRNL00;
    ui::Edit& ed_SFZHAO;
    ui::Edit& ed_CARDNO;
    ui::Edit& ed_ID0000;
    ui::Edit& ed_FZXMC0;
    ui::Edit& ed_DWMC00;
    ui::Edit& ed_GZZTMC;
    ui::Edit& ed_GRZHYE;
    ui::Edit& ed_SFJZFP;
    ui::Edit& ed_LXDH00;
    ui::Edit& ed_ADDRESS;
    ui::Button& bt_OK;
    ui::Button& bt_Cancel;

    // Reads the order's outpatient items into the edits.
    void SetDDLSH0(std::string_view ADDLSH0);
    // The sub-centre code the caller registers under ("DD|" is put before it).
    void SetFZXBH0(std::string_view AFZXBH0) { fzxbh0_ = std::string(AFZXBH0); }
    // What the procedure returned on success.
    const std::string& registered() const { return registered_; }

  private:
    void bt_OKClick();
    void refuse(const std::string& reason);

    hisdb* db_;
    std::string fzxbh0_;
    std::string registered_;
};

}  // namespace medtide::forms
