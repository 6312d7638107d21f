/*
 * Builds the dialog that adds either a new vendor or a new pay-way detail for an existing vendor
 * to the vendor table. Init_FactoryUp sets the mode, code and name before the form is shown.
 * FormShow enables the vendor fields only when a vendor is being added, and loads the active
 * pay-way catalogue into three lists that share indices; only the name list is picked by hand. A
 * save goes through saveFactory (new vendor: code checks) into savePayWay, which checks for a
 * duplicate detail, builds the switch document from the six check boxes and inserts the row as one
 * committed change. The form closes with mrOk only when that insert has committed.
 */
#include "paxtide/forms/factory_up_form.h"

#include <string>
#include <utility>

#include "common/text_helpers.h"
#include "paxtide/forms/config_changes.h"
#include "paxtide/hospital/pay_way_switches.h"

namespace paxtide::forms {

namespace {

constexpr int kClientWidth = 580;
constexpr int kClientHeight = 380;
constexpr int kFieldWidth = 156;

ui::Label& label(ui::Container& parent, std::string name, std::string caption, int left,
                 int top) {
    auto& l = parent.add<ui::Label>(std::move(name));
    l.caption = std::move(caption);
    l.left = left, l.top = top + 4;
    return l;
}

ui::Edit& edit(ui::Container& parent, std::string name, int left, int top) {
    auto& e = parent.add<ui::Edit>(std::move(name));
    e.left = left, e.top = top, e.width = kFieldWidth, e.height = 24;
    return e;
}

ui::ComboBox& list(ui::Container& parent, std::string name, int left, int top) {
    auto& c = parent.add<ui::ComboBox>(std::move(name));
    c.style = ui::ComboStyle::drop_down_list;
    c.left = left, c.top = top, c.width = kFieldWidth, c.height = 24;
    return c;
}

ui::CheckBox& box(ui::Container& parent, std::string name, std::string caption, int left,
                  int top) {
    auto& b = parent.add<ui::CheckBox>(std::move(name));
    b.caption = std::move(caption);
    b.left = left, b.top = top, b.width = 140, b.height = 22;
    return b;
}

// Each group panel gets an unnamed bold title at its top left, and its check boxes sit 38 pixels
// below the panel's top.
ui::Panel& group(ui::Form& f, std::string name, std::string title, int top) {
    auto& p = f.add<ui::Panel>(std::move(name));
    p.bevel = ui::Bevel::grooved;
    p.left = 20, p.top = top, p.width = 540, p.height = 76;
    auto& l = p.add<ui::Label>("");
    l.caption = std::move(title);
    l.left = 12, l.top = 8;
    l.font.bold = true;
    return p;
}

ui::Button& button(ui::Form& f, std::string name, std::string caption, int left) {
    auto& b = f.add<ui::Button>(std::move(name));
    b.caption = std::move(caption);
    // Buttons at top 326 with height 32 end at 358, inside the form's 380-pixel height.
    b.left = left, b.top = 326, b.width = 90, b.height = 32;
    return b;
}

}  // namespace

TfrmFactoryUp::TfrmFactoryUp(hisdb* database)
    : ui::Form("TfrmFactoryUp"),
      lbCJBM00(label(*this, "lbCJBM00", "厂家编码", 20, 24)),
      edCJBM00(edit(*this, "edCJBM00", 128, 24)),
      lbCJMC00(label(*this, "lbCJMC00", "厂家名称", 300, 24)),
      edCJMC00(edit(*this, "edCJMC00", 396, 24)),
      lbZFMXMC(label(*this, "lbZFMXMC", "支付明细名称", 20, 64)),
      cbZFMXMC(list(*this, "cbZFMXMC", 128, 64)),
      lbZFMXBH(label(*this, "lbZFMXBH", "支付明细编码", 300, 64)),
      cbZFMXBH(list(*this, "cbZFMXBH", 396, 64)),
      lbZFFSBH(label(*this, "lbZFFSBH", "支付方式编码", 20, 104)),
      cbZFFSBH(list(*this, "cbZFFSBH", 128, 104)),
      chkYXBZ00(box(*this, "chkYXBZ00", "有效标志", 396, 106)),
      gbMZ(group(*this, "gbMZ", "门诊设置", 146)),
      chkMZYLTK(box(gbMZ, "chkMZYLTK", "原路退启用", 24, 38)),
      chkMZQRJE(box(gbMZ, "chkMZQRJE", "二次输入金额", 200, 38)),
      chkMZTMSR(box(gbMZ, "chkMZTMSR", "输入条形码", 376, 38)),
      gbZY(group(*this, "gbZY", "住院设置", 232)),
      chkZYYLTK(box(gbZY, "chkZYYLTK", "原路退启用", 24, 38)),
      chkZYQRJE(box(gbZY, "chkZYQRJE", "二次输入金额", 200, 38)),
      chkZYTMSR(box(gbZY, "chkZYTMSR", "输入条形码", 376, 38)),
      btnSave(button(*this, "btnSave", "保存", 360)),
      btnCancel(button(*this, "btnCancel", "取消", 466)),
      Qry_Temp(database) {
    caption = "厂家增加";
    width = kClientWidth;
    height = kClientHeight;
    position = ui::Position::screen_center;
    border_style = ui::BorderStyle::single;
    border_icons = ui::BorderIcons{.system_menu = true, .minimize = false, .maximize = false};

    // The codes follow the chosen name; nobody picks them on their own.
    cbZFMXBH.enabled = false;
    cbZFFSBH.enabled = false;
    // New entries start out active.
    chkYXBZ00.set_checked(true);
    btnCancel.cancel_button = true;
    // Save carries no modal result; only a successful btnSaveClick closes the form with OK.
    btnCancel.modal_result = ui::mrCancel;

    on_show = [this] { FormShow(); };
    cbZFMXMC.on_change = [this] { cbZFMXMCChange(); };
    btnSave.on_click = [this] { btnSaveClick(); };
}

void TfrmFactoryUp::Init_FactoryUp(TFADDType AADDType, std::string_view ACJBM00,
                                   std::string_view ACJMC00) {
    FADDType = AADDType;
    edCJBM00.set_text(ACJBM00);
    edCJMC00.set_text(ACJMC00);
}

void TfrmFactoryUp::Init_ZFMX() {
    // Cleared before the read, so a failed read leaves an empty catalogue and empty lists rather
    // than stale entries.
    FCatalogue.clear();
    read_step("读取支付明细目录", [this] { FCatalogue = Get_BM_ZFFSMX_Active(Qry_Temp); });
    cbZFMXMC.items.clear();
    cbZFMXBH.items.clear();
    cbZFFSBH.items.clear();
    for (const PayWayCatalogueEntry& e : FCatalogue) {
        cbZFMXMC.items.push_back(e.ZFMXMC);
        cbZFMXBH.items.push_back(e.ZFMXBH);
        cbZFFSBH.items.push_back(e.ZFFSBH);
    }
    // Nothing is selected at first, so savePayWay refuses until a name is chosen.
    cbZFMXMC.set_item_index(-1);
    cbZFMXBH.set_item_index(-1);
    cbZFFSBH.set_item_index(-1);
}

void TfrmFactoryUp::FormShow() {
    const bool new_vendor = FADDType == ftAddFactory;
    // For a detail on an existing vendor, the code and name come from Init_FactoryUp and cannot be
    // changed.
    edCJBM00.enabled = new_vendor;
    edCJMC00.enabled = new_vendor;
    Init_ZFMX();
    if (new_vendor) {
        edCJBM00.set_focus();
    } else {
        cbZFMXMC.set_focus();
    }
}

void TfrmFactoryUp::cbZFMXMCChange() {
    // The three lists share their indices with FCatalogue, so the same index picks the matching
    // detail code and method code; -1 clears all three.
    cbZFMXBH.set_item_index(cbZFMXMC.item_index());
    cbZFFSBH.set_item_index(cbZFMXMC.item_index());
}

void TfrmFactoryUp::btnSaveClick() {
    // A refused or failed save has already told the operator, and the form stays open.
    const bool saved = FADDType == ftAddFactory ? saveFactory() : savePayWay();
    if (saved) set_modal_result(ui::mrOk);
}

bool TfrmFactoryUp::saveFactory() {
    const std::string code = text::Trim(edCJBM00.text());
    // A vendor without a code could never be selected, stopped or exported
    // again on the hospital's databases, where an empty text is no value.
    if (code.empty()) {
        tell_operator("请输入厂家编码！");
        edCJBM00.set_focus();
        return false;
    }
    bool exists = false;
    // A failed read counts as a refusal; read_step has already shown and logged the database
    // error.
    if (!read_step("检查厂家编码", [&] { exists = ExistsCJ(Qry_Temp, code); })) return false;
    if (exists) {
        tell_operator("厂家编码已存在！");
        edCJBM00.set_focus();
        return false;
    }
    // A new vendor is stored as its first detail row, so the same detail checks and insert apply
    // to it.
    return savePayWay();
}

bool TfrmFactoryUp::savePayWay() {
    const int chosen = cbZFMXMC.item_index();
    // -1 when no name is chosen; the upper bound guards against a list longer than the catalogue.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= FCatalogue.size()) {
        tell_operator("请选择支付明细！");
        return false;
    }
    const PayWayCatalogueEntry& entry = FCatalogue[static_cast<std::size_t>(chosen)];
    VendorPayWay row;
    // Trimmed here as well, because a detail for an existing vendor comes straight here without
    // passing through saveFactory.
    row.CJBM00 = text::Trim(edCJBM00.text());
    row.CJMC00 = text::Trim(edCJMC00.text());
    bool exists = false;
    // A duplicate is the same vendor code together with the same detail code.
    if (!read_step("检查支付明细", [&] { exists = ExistsCJ(Qry_Temp, row.CJBM00, entry.ZFMXBH); })) {
        return false;
    }
    if (exists) {
        tell_operator("支付明细已存在！");
        return false;
    }
    // The six check boxes map one to one onto the switches; the deposit confirmation form later
    // reads MZQRJE and MZTMSR from this document.
    row.SETXML = default_switches({.MZYLTK = chkMZYLTK.checked(),
                                   .MZQRJE = chkMZQRJE.checked(),
                                   .MZTMSR = chkMZTMSR.checked(),
                                   .ZYYLTK = chkZYYLTK.checked(),
                                   .ZYQRJE = chkZYQRJE.checked(),
                                   .ZYTMSR = chkZYTMSR.checked()})
                     .text();
    row.ZFFSBH = entry.ZFFSBH;
    row.ZFMXBH = entry.ZFMXBH;
    row.ZFMXMC = entry.ZFMXMC;
    // The active flag is stored as the text "1" or "0".
    row.YXBZ00 = chkYXBZ00.checked() ? "1" : "0";
    // Commits at once. A db::Error rolls the insert back and returns false, so the form stays
    // open.
    return commit_change(Qry_Temp, "增加厂家[" + row.CJBM00 + "]支付明细[" + row.ZFMXBH + "]",
                         [&] { Insert_BM_CJZFMX(Qry_Temp, row); });
}

}  // namespace paxtide::forms
