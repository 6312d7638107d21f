// TfrmPayFactory (支付厂家设置): the hospital's payment vendors, the pay-way
// details each serves and the switches of a detail; adding, stopping and
// re-activating them, editing switches, and carrying a vendor or a detail to
// another database as an XML file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "hisdb.h"
#include "paxtide/hospital/pay_way_switches.h"
#include "paxtide/hospital/payment_vendors.h"
#include "ui/form.h"

namespace paxtide::forms {

class TfrmPayFactory : public ui::Form {
  public:
    explicit TfrmPayFactory(hisdb* database);

    // 厂家列表
    ui::Panel& pnlFactory;
    ui::Label& lbFactory;
    ui::Panel& pnlFactoryButtons;
    ui::Button& btnAddFactory;
    ui::Button& btnStopFactory;
    ui::Button& btnRefresh;
    ui::Button& btnOutFactory;
    ui::Button& btnInFactory;
    ui::Grid& grdFactory;
    // 支付明细
    ui::Panel& pnlZFMX;
    ui::Label& lbZFMX;
    ui::Panel& pnlZFMXButtons;
    ui::Button& btnAddZFMX;
    ui::Button& btnStopZFMX;
    ui::Button& btnOutZFMX;
    ui::Button& btnInZFMX;
    ui::Grid& grdZFMX;
    // 配置信息
    ui::Panel& pnlSet;
    ui::Label& lbSet;
    ui::Panel& pnlSetButtons;
    ui::Button& btnAddSet;
    ui::Button& btnEditSet;
    ui::Grid& grdSet;

    // The vendor list, keeping the selected vendor when it is still there.
    void ShowFactoryInfo();
    // The details of the selected vendor, keeping the selected detail.
    void ShowZFMXInfo();
    // The switches of the selected detail.
    void ShowSetInfo();
    // Everything reloaded, the editing flag cleared.
    void RefreshInfo();
    // While a switch change is unsaved: asks whether to leave it; false when
    // the operator stays.
    bool checkAlterStatus();
    bool ExistsCJ(std::string_view ACJBM00, std::string_view AZFMXBH = {});

    void btnAddFactoryClick();
    void btnStopFactoryClick();
    void btnRefreshClick();
    void btnOutFactoryClick();
    void btnInFactoryClick();
    void btnAddZFMXClick();
    void btnStopZFMXClick();
    void btnOutZFMXClick();
    void btnInZFMXClick();
    void btnAddSetClick();
    void btnEditSetClick();
    // "保  存": the switch document of the selected detail, when edited.
    void btnSaveSetClick();

    // The selected vendor and detail; nullptr when there is none.
    const VendorSummary* selected_factory() const;
    const VendorPayWay* selected_pay_way() const;

    // The switch document of the selected detail, and whether it holds a
    // change not saved yet.
    PayWaySwitches FSetXml;
    bool FEditing = false;

  private:
    void grdFactoryChange();
    void grdZFMXChange();
    // The switch list from the document in memory.
    void ShowSwitchList();
    // A detail is selected and its switch document can be edited; tells the
    // operator otherwise.
    bool switches_editable();

    db::Query Qry_Temp;
    std::vector<VendorSummary> FFactories;
    std::vector<VendorPayWay> FPayWays;
    // The stored switch document of the selected detail is not one: shown
    // empty and not edited, so that saving cannot overwrite what is there.
    bool FSetXmlUnreadable = false;
    // Which detail the document in memory belongs to (vendor and detail code).
    std::string FSetXmlDetail;
    // Set while the grids are refilled: their selection moves are not the
    // operator's.
    bool FLoading = false;
    // The vendor and detail to select again after a reload.
    std::string FKeepCJBM00;
    std::string FKeepZFMXBH;
};

}  // namespace paxtide::forms
