/*
 * Builds the vendor settings window in code: a vendor panel, a panel for the selected vendor's
 * details, and a panel for the selected detail's switches, each with a button row and a grid. A
 * refresh runs top-down: RefreshInfo, ShowFactoryInfo, ShowZFMXInfo, ShowSetInfo, ShowSwitchList.
 * Each step refills its grid and reselects the vendor code in FKeepCJBM00 and the detail code in
 * FKeepZFMXBH. FLoading mutes the grid change handlers during a refill. Every button starts with
 * checkAlterStatus. Database changes go through commit_change and end in RefreshInfo. Switch edits
 * are made in FSetXml under FEditing and saved at once.
 */
#include "paxtide/forms/pay_factory_form.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "common/text_helpers.h"
#include "paxtide/forms/add_set_form.h"
#include "paxtide/forms/config_changes.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/forms/factory_up_form.h"
#include "paxtide/hospital/payment_vendor_file.h"
#include "ui/prompts.h"

namespace paxtide::forms {

namespace {

// Sized to the panels: 8+420+8+416+8 = 860 wide and 8+300+8+236+8 = 560 high.
constexpr int kClientWidth = 860;
constexpr int kClientHeight = 560;
constexpr const char* kXmlFilter = "xml文件(*.xml)|*.xml";

ui::Panel& area(ui::Form& f, std::string name, int left, int top, int width, int height) {
    auto& p = f.add<ui::Panel>(std::move(name));
    p.bevel = ui::Bevel::grooved;
    p.left = left, p.top = top, p.width = width, p.height = height;
    return p;
}

ui::Label& title(ui::Panel& parent, std::string name, std::string caption) {
    auto& l = parent.add<ui::Label>(std::move(name));
    l.caption = std::move(caption);
    l.left = 10, l.top = 8;
    l.font.bold = true;
    return l;
}

ui::Panel& button_row(ui::Panel& parent, std::string name) {
    auto& p = parent.add<ui::Panel>(std::move(name));
    p.bevel = ui::Bevel::none;
    // The row sits below the title, which is at top 8, and leaves an 8-pixel margin on each side;
    // in pnlFactory that makes it 420-16 = 404 wide.
    p.left = 8, p.top = 30, p.width = parent.width - 16, p.height = 34;
    return p;
}

ui::Button& button(ui::Panel& row, std::string name, std::string caption, int index) {
    auto& b = row.add<ui::Button>(std::move(name));
    b.caption = std::move(caption);
    // Buttons are 74 wide with a 6-pixel gap; index 4 starts at 320 and ends at 394, inside the
    // 404-wide vendor row.
    b.left = index * 80, b.top = 2, b.width = 74, b.height = 28;
    return b;
}

ui::Grid& grid(ui::Panel& parent, std::string name, std::vector<ui::GridColumn> columns) {
    auto& g = parent.add<ui::Grid>(std::move(name));
    g.columns = std::move(columns);
    // Starts below the button row (30+34 = 64) and leaves 8 pixels at the bottom; for pnlFactory
    // the height is 300-78 = 222.
    g.left = 8, g.top = 70, g.width = parent.width - 16, g.height = parent.height - 78;
    return g;
}

// Only "1" shows as enabled; any other value, the empty one included, shows as disabled.
std::string flag_text(const std::string& YXBZ00) { return YXBZ00 == "1" ? "启用" : "停用"; }

// The file the operator picks, or nothing when the dialog was cancelled.
std::optional<std::string> pick_file(ui::FileDialogKind kind, std::string title,
                                     std::string file_name = {}) {
    ui::FileDialogRequest request;
    request.kind = kind;
    request.title = std::move(title);
    request.filter = kXmlFilter;
    request.default_ext = ".xml";
    request.file_name = std::move(file_name);
    return ui::file_dialog(request);
}

// Saves an export under a name the operator chooses; tells why when it could
// not be written.
void save_export(std::string title, std::string file_name, const std::string& content,
                 std::string_view what) {
    const std::optional<std::string> path =
        pick_file(ui::FileDialogKind::save, std::move(title), std::move(file_name));
    // A cancelled dialog writes nothing and logs nothing.
    if (!path) return;
    try {
        // write_vendor_config_file throws VendorFileError on failure, so the log line is only
        // written after the file was written.
        write_vendor_config_file(*path, content);
        WriteNonTaxLog("支付厂家设置:" + std::string(what) + "已导出到[" + *path + "]", "");
    } catch (const VendorFileError& e) {
        tell_operator(e.what());
    }
}

}  // namespace

// Each helper adds its control to the parent passed in, so a panel is built before the controls
// inside it.
TfrmPayFactory::TfrmPayFactory(hisdb* database)
    : ui::Form("TfrmPayFactory"),
      pnlFactory(area(*this, "pnlFactory", 8, 8, 420, 300)),
      lbFactory(title(pnlFactory, "lbFactory", "厂家列表")),
      pnlFactoryButtons(button_row(pnlFactory, "pnlFactoryButtons")),
      btnAddFactory(button(pnlFactoryButtons, "btnAddFactory", "增  加", 0)),
      btnStopFactory(button(pnlFactoryButtons, "btnStopFactory", "停  用", 1)),
      btnRefresh(button(pnlFactoryButtons, "btnRefresh", "刷  新", 2)),
      btnOutFactory(button(pnlFactoryButtons, "btnOutFactory", "导  出", 3)),
      btnInFactory(button(pnlFactoryButtons, "btnInFactory", "导 入", 4)),
      grdFactory(grid(pnlFactory, "grdFactory",
                      {{"厂家编码", 100}, {"厂家名称", 180}, {"有效标志", 80}})),
      pnlZFMX(area(*this, "pnlZFMX", 436, 8, 416, 300)),
      lbZFMX(title(pnlZFMX, "lbZFMX", "支付明细")),
      pnlZFMXButtons(button_row(pnlZFMX, "pnlZFMXButtons")),
      btnAddZFMX(button(pnlZFMXButtons, "btnAddZFMX", "增  加", 0)),
      btnStopZFMX(button(pnlZFMXButtons, "btnStopZFMX", "停用", 1)),
      btnOutZFMX(button(pnlZFMXButtons, "btnOutZFMX", "导  出", 2)),
      btnInZFMX(button(pnlZFMXButtons, "btnInZFMX", "导 入", 3)),
      grdZFMX(grid(pnlZFMX, "grdZFMX",
                   {{"支付方式编码", 90}, {"支付明细编码", 90}, {"支付明细名称", 130},
                    {"有效标志", 70}})),
      pnlSet(area(*this, "pnlSet", 8, 316, 844, 236)),
      lbSet(title(pnlSet, "lbSet", "配置信息")),
      pnlSetButtons(button_row(pnlSet, "pnlSetButtons")),
      btnAddSet(button(pnlSetButtons, "btnAddSet", "增  加", 0)),
      btnEditSet(button(pnlSetButtons, "btnEditSet", "修  改", 1)),
      grdSet(grid(pnlSet, "grdSet", {{"节点", 160}, {"名称", 260}, {"值", 360}})),
      Qry_Temp(database) {
    caption = "支付厂家设置";
    width = kClientWidth;
    height = kClientHeight;
    position = ui::Position::screen_center;
    border_style = ui::BorderStyle::single;
    // A single border with no maximise or minimise button keeps the fixed layout intact.
    border_icons = ui::BorderIcons{.system_menu = true, .minimize = false, .maximize = false};

    btnAddFactory.on_click = [this] { btnAddFactoryClick(); };
    btnStopFactory.on_click = [this] { btnStopFactoryClick(); };
    btnRefresh.on_click = [this] { btnRefreshClick(); };
    btnOutFactory.on_click = [this] { btnOutFactoryClick(); };
    btnInFactory.on_click = [this] { btnInFactoryClick(); };
    btnAddZFMX.on_click = [this] { btnAddZFMXClick(); };
    btnStopZFMX.on_click = [this] { btnStopZFMXClick(); };
    btnOutZFMX.on_click = [this] { btnOutZFMXClick(); };
    btnInZFMX.on_click = [this] { btnInZFMXClick(); };
    btnAddSet.on_click = [this] { btnAddSetClick(); };
    btnEditSet.on_click = [this] { btnEditSetClick(); };
    grdFactory.on_change = [this] { grdFactoryChange(); };
    grdZFMX.on_change = [this] { grdZFMXChange(); };
    // Every show reloads from the database, and the first show of this instance starts with no
    // kept selection.
    on_show = [this] { RefreshInfo(); };
}

const VendorSummary* TfrmPayFactory::selected_factory() const {
    // Returns nullptr for -1 or for a row past the copied list, so callers check before using it.
    const int row = grdFactory.row();
    return row >= 0 && static_cast<std::size_t>(row) < FFactories.size()
               ? &FFactories[static_cast<std::size_t>(row)]
               : nullptr;
}

const VendorPayWay* TfrmPayFactory::selected_pay_way() const {
    const int row = grdZFMX.row();
    return row >= 0 && static_cast<std::size_t>(row) < FPayWays.size()
               ? &FPayWays[static_cast<std::size_t>(row)]
               : nullptr;
}

void TfrmPayFactory::ShowFactoryInfo() {
    std::vector<VendorSummary> factories;
    // factories is only assigned inside the step, so when the read does not complete the vendor
    // grid is refilled empty.
    read_step("读取厂家列表", [&] { factories = Get_BM_CJZFMX_Factories(Qry_Temp); });
    // Without FLoading, the set_row calls below would fire grdFactoryChange, which clears
    // FKeepZFMXBH and reloads the details while the grid is half filled.
    FLoading = true;
    // The selection is cleared before the rows are removed, so it never points at a row that no
    // longer exists.
    grdFactory.set_row(-1);
    FFactories = std::move(factories);
    grdFactory.rows.clear();
    // Defaults to the first row, and the kept code wins when it is still there: a kept "A02" at
    // index 2 gives row 2; if it has gone, row 0; with no vendors, -1.
    int keep = FFactories.empty() ? -1 : 0;
    for (std::size_t i = 0; i < FFactories.size(); ++i) {
        const VendorSummary& f = FFactories[i];
        grdFactory.rows.push_back({f.CJBM00, f.CJMC00, flag_text(f.YXBZ00)});
        if (f.CJBM00 == FKeepCJBM00) keep = static_cast<int>(i);
    }
    grdFactory.set_row(keep);
    FLoading = false;
    if (const VendorSummary* f = selected_factory()) {
        // When the kept vendor has gone and row 0 was taken instead, the kept detail code is
        // dropped, so a same-numbered detail of another vendor is not selected.
        if (f->CJBM00 != FKeepCJBM00) FKeepZFMXBH.clear();
        FKeepCJBM00 = f->CJBM00;
    }
    ShowZFMXInfo();
}

void TfrmPayFactory::ShowZFMXInfo() {
    std::vector<VendorPayWay> pay_ways;
    // With no vendor selected, pay_ways stays empty and the detail grid is cleared.
    if (const VendorSummary* f = selected_factory()) {
        const std::string code = f->CJBM00;
        read_step("读取支付明细", [&] { pay_ways = Get_BM_CJZFMX_PayWays(Qry_Temp, code); });
    }
    FLoading = true;
    grdZFMX.set_row(-1);
    FPayWays = std::move(pay_ways);
    grdZFMX.rows.clear();
    int keep = FPayWays.empty() ? -1 : 0;
    for (std::size_t i = 0; i < FPayWays.size(); ++i) {
        const VendorPayWay& p = FPayWays[i];
        grdZFMX.rows.push_back({p.ZFFSBH, p.ZFMXBH, p.ZFMXMC, flag_text(p.YXBZ00)});
        if (p.ZFMXBH == FKeepZFMXBH) keep = static_cast<int>(i);
    }
    grdZFMX.set_row(keep);
    FLoading = false;
    if (const VendorPayWay* p = selected_pay_way()) FKeepZFMXBH = p->ZFMXBH;
    ShowSetInfo();
}

void TfrmPayFactory::ShowSetInfo() {
    const VendorPayWay* p = selected_pay_way();
    // The button names the action for the current flag; with no detail selected it reads 停用.
    btnStopZFMX.caption = p != nullptr && p->YXBZ00 != "1" ? "启用" : "停用";
    // The key combines vendor and detail code, so the same detail code under two vendors counts as
    // a different detail.
    const std::string detail = p != nullptr ? p->CJBM00 + '\n' + p->ZFMXBH : std::string();
    // An unsaved change stays in memory while its detail stays selected.
    if (!(FEditing && detail == FSetXmlDetail)) {
        FEditing = false;
        FSetXmlDetail = detail;
        FSetXmlUnreadable = false;
        std::string why;
        // A failed parse sets FSetXmlUnreadable, which switches_editable then uses to refuse both
        // switch buttons.
        if (p != nullptr && !FSetXml.load(p->SETXML, &why)) {
            FSetXmlUnreadable = true;
            tell_operator("支付明细[" + p->ZFMXBH + "]的配置信息无法解析（" + why +
                          "），不能在此修改！");
        } else if (p == nullptr) {
            FSetXml.load("");
        }
    }
    ShowSwitchList();
}

void TfrmPayFactory::ShowSwitchList() {
    const int keep = grdSet.row();
    grdSet.set_row(-1);
    grdSet.rows.clear();
    for (const PayWaySwitch& s : FSetXml.items()) grdSet.rows.push_back({s.key, s.name, s.value});
    // Keeps the previous switch row, clamped to the new list: row 5 with 3 switches becomes row 2.
    grdSet.set_row(keep >= 0 ? std::min(keep, static_cast<int>(grdSet.rows.size()) - 1) : 0);
}

void TfrmPayFactory::RefreshInfo() {
    // Clearing FEditing first makes ShowSetInfo reload the switches from the database, so an
    // unsaved in-memory change is dropped.
    FEditing = false;
    ShowFactoryInfo();
}

bool TfrmPayFactory::checkAlterStatus() {
    if (!FEditing) return true;
    // Any answer other than Yes keeps the edit, and the caller abandons its action.
    if (ui::ask("配置信息正在编辑，是否退出编辑？", "提示") != ui::mrYes) return false;
    FEditing = false;
    return true;
}

bool TfrmPayFactory::ExistsCJ(std::string_view ACJBM00, std::string_view AZFMXBH) {
    return paxtide::ExistsCJ(Qry_Temp, ACJBM00, AZFMXBH);
}

void TfrmPayFactory::grdFactoryChange() {
    // Ignores selection changes made during a refill.
    if (FLoading) return;
    const VendorSummary* f = selected_factory();
    FKeepCJBM00 = f != nullptr ? f->CJBM00 : std::string();
    // Picking another vendor forgets the kept detail, so its first detail is selected.
    FKeepZFMXBH.clear();
    ShowZFMXInfo();
}

void TfrmPayFactory::grdZFMXChange() {
    if (FLoading) return;
    const VendorPayWay* p = selected_pay_way();
    FKeepZFMXBH = p != nullptr ? p->ZFMXBH : std::string();
    ShowSetInfo();
}

void TfrmPayFactory::btnAddFactoryClick() {
    if (!checkAlterStatus()) return;
    // The dialog works on the same database as this form's query.
    TfrmFactoryUp form(Qry_Temp.database());
    form.Init_FactoryUp(ftAddFactory);
    if (form.ShowModal() == ui::mrOk) {
        // Remembers the code typed into the dialog, so the refresh selects the new vendor; the
        // refresh also runs after a cancel.
        FKeepCJBM00 = text::Trim(form.edCJBM00.text());
        FKeepZFMXBH.clear();
    }
    RefreshInfo();
}

void TfrmPayFactory::btnStopFactoryClick() {
    if (!checkAlterStatus()) return;
    const VendorSummary* f = selected_factory();
    if (f == nullptr) return tell_operator("请先选择厂家！");
    const std::string code = f->CJBM00;
    commit_change(Qry_Temp, "停用厂家[" + code + "]",
                  [&] { Update_BM_CJZFMX_Stop(Qry_Temp, code); });
    RefreshInfo();
}

void TfrmPayFactory::btnRefreshClick() {
    if (!checkAlterStatus()) return;
    RefreshInfo();
}

void TfrmPayFactory::btnOutFactoryClick() {
    if (!checkAlterStatus()) return;
    const VendorSummary* f = selected_factory();
    if (f == nullptr) return tell_operator("请先选择厂家！");
    const VendorSummary vendor = *f;
    std::vector<VendorPayWay> rows;
    // A failed read stops the export, so no vendor file without details is written.
    if (!read_step("读取支付明细", [&] { rows = Get_BM_CJZFMX_PayWays(Qry_Temp, vendor.CJBM00); })) {
        return;
    }
    save_export("导出厂家支付信息", vendor.CJBM00 + ".xml",
                vendor_file_text(vendor.CJBM00, vendor.CJMC00, rows),
                "厂家[" + vendor.CJBM00 + "]");
}

void TfrmPayFactory::btnInFactoryClick() {
    if (!checkAlterStatus()) return;
    const std::optional<std::string> path =
        pick_file(ui::FileDialogKind::open, "导入厂家支付信息");
    if (!path) return;
    VendorFile file;
    try {
        // Reading the file and parsing it both report failures as VendorFileError, which ends the
        // import with the message.
        file = read_vendor_file(read_vendor_config_file(*path));
    } catch (const VendorFileError& e) {
        return tell_operator(e.what());
    }
    bool exists = false;
    if (!read_step("检查厂家编码", [&] { exists = ExistsCJ(file.CJBM00); })) return;
    if (exists) return tell_operator("厂家已存在！");
    // All details or none: a vendor half imported could neither be imported
    // again (it exists) nor be completed by hand.
    const bool imported =
        commit_change(Qry_Temp, "导入厂家[" + file.CJBM00 + "]", [&] {
            for (const VendorPayWay& row : file.pay_ways) Insert_BM_CJZFMX(Qry_Temp, row);
        });
    if (imported) {
        FKeepCJBM00 = file.CJBM00;
        FKeepZFMXBH.clear();
    }
    RefreshInfo();
}

void TfrmPayFactory::btnAddZFMXClick() {
    if (!checkAlterStatus()) return;
    const VendorSummary* f = selected_factory();
    if (f == nullptr) return tell_operator("请先选择厂家！");
    TfrmFactoryUp form(Qry_Temp.database());
    form.Init_FactoryUp(ftAddPayWay, f->CJBM00, f->CJMC00);
    if (form.ShowModal() == ui::mrOk) {
        // The index in cbZFMXBH gives the chosen detail code; at -1 nothing is kept.
        const int chosen = form.cbZFMXBH.item_index();
        if (chosen >= 0) FKeepZFMXBH = form.cbZFMXBH.items[static_cast<std::size_t>(chosen)];
    }
    RefreshInfo();
}

void TfrmPayFactory::btnStopZFMXClick() {
    if (!checkAlterStatus()) return;
    const VendorPayWay* p = selected_pay_way();
    if (p == nullptr) return tell_operator("请先选择支付明细！");
    // The row is copied out of FPayWays before RefreshInfo replaces that list.
    const VendorPayWay row = *p;
    commit_change(Qry_Temp,
                  (row.YXBZ00 == "1" ? "停用" : "启用") + std::string("支付明细[") + row.CJBM00 +
                      "/" + row.ZFMXBH + "]",
                  [&] { Update_BM_CJZFMX_YXBZ00(Qry_Temp, row.CJBM00, row.ZFMXBH); });
    RefreshInfo();
}

void TfrmPayFactory::btnOutZFMXClick() {
    if (!checkAlterStatus()) return;
    const VendorPayWay* p = selected_pay_way();
    if (p == nullptr) return tell_operator("请先选择支付明细！");
    const VendorPayWay row = *p;
    // The file name pairs vendor and detail code, for example vendor A01 and detail 03 give
    // "A01_03.xml".
    save_export("导出支付明细信息", row.CJBM00 + "_" + row.ZFMXBH + ".xml",
                pay_way_file_text(row), "支付明细[" + row.CJBM00 + "/" + row.ZFMXBH + "]");
}

void TfrmPayFactory::btnInZFMXClick() {
    if (!checkAlterStatus()) return;
    const VendorSummary* f = selected_factory();
    if (f == nullptr) return tell_operator("请先选择厂家！");
    const VendorSummary vendor = *f;
    const std::optional<std::string> path =
        pick_file(ui::FileDialogKind::open, "导入支付明细信息");
    if (!path) return;
    VendorPayWay row;
    try {
        row = read_pay_way_file(read_vendor_config_file(*path));
    } catch (const VendorFileError& e) {
        return tell_operator(e.what());
    }
    bool exists = false;
    // The duplicate check uses the selected vendor, not the vendor recorded in the file.
    if (!read_step("检查支付明细", [&] { exists = ExistsCJ(vendor.CJBM00, row.ZFMXBH); })) return;
    if (exists) return tell_operator("支付明细已存在！");
    // The file's vendor fields are overwritten, so the detail is stored under the selected vendor
    // whichever vendor it came from.
    row.CJBM00 = vendor.CJBM00;
    row.CJMC00 = vendor.CJMC00;
    if (commit_change(Qry_Temp, "导入支付明细[" + row.CJBM00 + "/" + row.ZFMXBH + "]",
                      [&] { Insert_BM_CJZFMX(Qry_Temp, row); })) {
        FKeepZFMXBH = row.ZFMXBH;
    }
    RefreshInfo();
}

// Shared gate for adding and editing switches.
bool TfrmPayFactory::switches_editable() {
    if (selected_pay_way() == nullptr) {
        tell_operator("请先选择支付明细！");
        return false;
    }
    if (FSetXmlUnreadable) {
        tell_operator("该支付明细的配置信息无法解析，不能在此修改！");
        return false;
    }
    return true;
}

void TfrmPayFactory::btnAddSetClick() {
    if (!switches_editable()) return;
    TfrmAddSet form;
    if (form.ShowModal() != ui::mrOk) return;
    FSetXml.append({form.edKey.text(), form.edName.text(), form.edValue.text()});
    // FEditing keeps ShowSetInfo from reloading the stored switches over the appended one before
    // it is saved.
    FEditing = true;
    ShowSwitchList();
    // Selects the switch just appended, the last row.
    grdSet.set_row(static_cast<int>(grdSet.rows.size()) - 1);
    // Saves at once; when the commit fails, FEditing stays set and the change stays in memory.
    btnSaveSetClick();
}

void TfrmPayFactory::btnEditSetClick() {
    if (!switches_editable()) return;
    const int row = grdSet.row();
    if (row < 0) return tell_operator("请先选择配置信息！");
    TfrmAddSet form;
    form.edKey.set_text(grdSet.cell(row, 0));
    form.edName.set_text(grdSet.cell(row, 1));
    form.edValue.set_text(grdSet.cell(row, 2));
    if (form.ShowModal() != ui::mrOk) return;
    // Only the value changes: the key and name identify the switch to the
    // payment flows that read it.
    FSetXml.set_value(static_cast<std::size_t>(row), form.edValue.text());
    FEditing = true;
    ShowSwitchList();
    btnSaveSetClick();
}

void TfrmPayFactory::btnSaveSetClick() {
    const VendorPayWay* p = selected_pay_way();
    // Nothing to save without a selected detail or without a pending edit.
    if (p == nullptr || !FEditing) return;
    const VendorPayWay row = *p;
    // Serialised before the commit, so the statement writes exactly the list shown.
    const std::string document = FSetXml.text();
    if (!commit_change(Qry_Temp, "保存支付明细[" + row.CJBM00 + "/" + row.ZFMXBH + "]配置信息",
                       [&] { Update_BM_CJZFMX_SETXML(Qry_Temp, row.CJBM00, row.ZFMXBH, document); })) {
        return;  // still editing: the change stays in memory
    }
    tell_operator("保存成功！");
    // RefreshInfo clears FEditing and reloads SETXML, so the grid then shows what the database
    // holds.
    RefreshInfo();
}

}  // namespace paxtide::forms
