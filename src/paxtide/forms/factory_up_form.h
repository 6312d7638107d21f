// TfrmFactoryUp: adds a payment vendor with its first pay-way detail, or a
// further detail to a vendor, chosen from the hospital's detail catalogue,
// with the six switches a new detail starts with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "hisdb.h"
#include "paxtide/hospital/payment_vendors.h"
#include "ui/form.h"

namespace paxtide::forms {

enum TFADDType { ftAddFactory, ftAddPayWay };

class TfrmFactoryUp : public ui::Form {
  public:
    explicit TfrmFactoryUp(hisdb* database);

    ui::Label& lbCJBM00;
    ui::Edit& edCJBM00;
    ui::Label& lbCJMC00;
    ui::Edit& edCJMC00;
    ui::Label& lbZFMXMC;
    ui::ComboBox& cbZFMXMC;
    ui::Label& lbZFMXBH;
    ui::ComboBox& cbZFMXBH;
    ui::Label& lbZFFSBH;
    ui::ComboBox& cbZFFSBH;
    ui::CheckBox& chkYXBZ00;
    ui::Panel& gbMZ;
    ui::CheckBox& chkMZYLTK;
    ui::CheckBox& chkMZQRJE;
    ui::CheckBox& chkMZTMSR;
    ui::Panel& gbZY;
    ui::CheckBox& chkZYYLTK;
    ui::CheckBox& chkZYQRJE;
    ui::CheckBox& chkZYTMSR;
    ui::Button& btnSave;
    ui::Button& btnCancel;

    // The mode and, for a further detail, the vendor it belongs to.
    void Init_FactoryUp(TFADDType AADDType, std::string_view ACJBM00 = {},
                        std::string_view ACJMC00 = {});
    // Fills the three pay-way lists from the catalogue, in step.
    void Init_ZFMX();
    // The checks of a new vendor, then savePayWay. False when refused.
    bool saveFactory();
    // Inserts the chosen detail with its switches and commits. False when
    // refused or when the database failed.
    bool savePayWay();

    TFADDType FADDType = ftAddFactory;

    void FormShow();
    void cbZFMXMCChange();
    void btnSaveClick();

  private:
    db::Query Qry_Temp;
    // The catalogue behind the three lists, position by position.
    std::vector<PayWayCatalogueEntry> FCatalogue;
};

}  // namespace paxtide::forms
