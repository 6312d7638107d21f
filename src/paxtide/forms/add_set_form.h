// TfrmAddSet: the editor of one switch of a pay-way detail: its key (字段),
// display name (名称) and value (值).
#pragma once

#include "ui/form.h"

namespace paxtide::forms {

class TfrmAddSet : public ui::Form {
  public:
    TfrmAddSet();

    ui::Label& lbKey;
    ui::Edit& edKey;
    ui::Label& lbName;
    ui::Edit& edName;
    ui::Label& lbValue;
    ui::Edit& edValue;
    ui::Button& btnOK;
    ui::Button& btnCancel;

    // 1: key and name are shown read only; otherwise all three are editable.
    void set_Mode(int mode);
    int Mode() const { return FMode; }

    void btnOKClick();

  private:
    int FMode = 0;
};

}  // namespace paxtide::forms
