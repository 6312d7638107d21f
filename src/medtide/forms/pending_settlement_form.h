// TFrmYBJK_SHOWJSXX: the prescriptions of the patient (TJkxx.BRID00) waiting
// for a multi-site settlement. On show it counts and sums the patient's waiting
// rows and lists them; the confirm picture leaves the count and the sum in
// RNewYB for the settlement flow and closes with OK, the close picture
// cancels.
#pragma once

#include <string>
#include <string_view>

#include "hisdb.h"
#include "ui/form.h"

namespace medtide::forms {

class TFrmYBJK_SHOWJSXX : public ui::Form {
  public:
    explicit TFrmYBJK_SHOWJSXX(hisdb* db);

    ui::Picture& Image_Back;
    ui::Label& lb_XM;
    ui::Label& lb_GHKS;
    ui::Label& lb_KDYS;
    ui::Label& lb_CZY;
    ui::Label& lb_KH;
    ui::Label& lb_CFS;
    ui::Label& lb_HJJE;
    ui::Label& lb_JSLX;
    ui::Grid& DBGrid1;
    ui::Button& Image_OK;
    ui::Button& Image_Close;

    // The authentication kind of the settlement, in red.
    void SetCardType(std::string_view ACardType);

    // What the form counted on show.
    double count() const { return count_; }
    double amount() const { return amount_; }

  private:
    void FormShow();
    void Image_OKClick();

    hisdb* db_;
    double count_ = 0;
    double amount_ = 0;
};

}  // namespace medtide::forms
