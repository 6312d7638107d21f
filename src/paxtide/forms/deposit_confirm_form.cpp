/*
 * Builds the deposit confirmation dialog and keeps its two lists, the confirmed amount and the
 * code field in step with the vendor table. FormShow loads the active vendors and preselects the
 * vendor and detail that serve the asked method. load_pay_ways then fills the detail list for the
 * chosen vendor, and load_detail reads that detail's switch document, method and name.
 * apply_switches decides whether the amount is typed again and whether the code field is shown.
 * FCJBM_Codes and FZFMX_Codes hold the codes behind the list items, index for index. btnOKClick
 * closes with mrOk only when the typed amount matches the original text and any asked-for code is
 * present.
 */
#include "paxtide/forms/deposit_confirm_form.h"

#include <optional>
#include <utility>

#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/hospital/pay_way_switches.h"
#include "paxtide/hospital/payment_vendors.h"
#include "ui/amount_keys.h"
#include "ui/prompts.h"

namespace paxtide::forms {

namespace {

constexpr int kClientWidth = 401;
constexpr int kClientHeight = 259;
constexpr int kFieldLeft = 118;
constexpr int kFieldWidth = 240;
constexpr int kRowHeight = 30;

// Row 0 starts at 14 pixels and each row is 30 lower, so row 5 (the payment code) sits at 14 + 150
// = 164.
int row_top(int row) {
    return 14 + row * kRowHeight;
}

ui::Label& label(ui::Container& parent, std::string name, std::string caption, int row) {
    auto& l = parent.add<ui::Label>(std::move(name));
    l.caption = std::move(caption);
    l.left = 32, l.top = row_top(row) + 4;
    return l;
}

ui::ComboBox& list(ui::Container& parent, std::string name, int row) {
    auto& c = parent.add<ui::ComboBox>(std::move(name));
    c.style = ui::ComboStyle::drop_down_list;
    c.left = kFieldLeft, c.top = row_top(row), c.width = kFieldWidth, c.height = 24;
    return c;
}

ui::Edit& edit(ui::Container& parent, std::string name, int row) {
    auto& e = parent.add<ui::Edit>(std::move(name));
    e.left = kFieldLeft, e.top = row_top(row), e.width = kFieldWidth, e.height = 24;
    return e;
}

ui::Panel& grooved(ui::Form& f) {
    auto& p = f.add<ui::Panel>("pnlMain");
    p.bevel = ui::Bevel::grooved;
    // A width of 401 - 16 = 385 leaves an 8-pixel margin on each side of the client area.
    p.left = 8, p.top = 8, p.width = kClientWidth - 16, p.height = 196;
    return p;
}

ui::Button& button(ui::Form& f, std::string name, std::string caption, int left) {
    auto& b = f.add<ui::Button>(std::move(name));
    b.caption = std::move(caption);
    b.left = left, b.top = 216, b.width = 90, b.height = 32;
    return b;
}

// Returns -1 when the code is absent; callers then keep the selection they already have.
int index_of(const std::vector<std::string>& codes, std::string_view code) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) return static_cast<int>(i);
    }
    return -1;
}

std::string selected(const ui::ComboBox& box, const std::vector<std::string>& codes) {
    const int i = box.item_index();
    // No selection (-1) or an index past the codes yields an empty code, which the loaders treat
    // as nothing chosen.
    return i >= 0 && static_cast<std::size_t>(i) < codes.size() ? codes[i] : std::string();
}

}  // namespace

TFrm_ShowJKQR::TFrm_ShowJKQR(hisdb* database)
    : ui::Form("TFrm_ShowJKQR"),
      pnlMain(grooved(*this)),
      lbZFCJ(label(pnlMain, "lbZFCJ", "支付厂家", 0)),
      cbZFCJ(list(pnlMain, "cbZFCJ", 0)),
      lbZFFSMX(label(pnlMain, "lbZFFSMX", "支付明细", 1)),
      cbZFFSMX(list(pnlMain, "cbZFFSMX", 1)),
      lbZFFSMC(label(pnlMain, "lbZFFSMC", "支付方式", 2)),
      edZFFSMC(edit(pnlMain, "edZFFSMC", 2)),
      lbJFJE00(label(pnlMain, "lbJFJE00", "交款金额", 3)),
      ed_JFJE00(edit(pnlMain, "ed_JFJE00", 3)),
      lbJFJEQR(label(pnlMain, "lbJFJEQR", "确认金额", 4)),
      ed_JFJEQR(edit(pnlMain, "ed_JFJEQR", 4)),
      lbFKTM00(label(pnlMain, "lbFKTM00", "支付条码", 5)),
      ed_FKTM00(edit(pnlMain, "ed_FKTM00", 5)),
      btnOK(button(*this, "btnOK", "交钱", 96)),
      bt_qx(button(*this, "bt_qx", "取消", 216)),
      Qry_Temp(database) {
    caption = "预交金确认";
    width = kClientWidth;
    height = kClientHeight;
    position = ui::Position::main_form_center;
    border_style = ui::BorderStyle::none;
    // 15 pixels on the hosts' 96-dpi screens.
    font.name = "宋体";
    font.size = 11;

    edZFFSMC.read_only = true;
    ed_JFJE00.read_only = true;
    ed_JFJEQR.font.color = ui::colors::green;
    lbJFJEQR.font.color = ui::colors::green;
    ed_FKTM00.font.color = ui::colors::red;
    lbFKTM00.font.color = ui::colors::red;
    btnOK.default_button = true;
    bt_qx.cancel_button = true;
    // Only Cancel carries a modal result; OK closes through btnOKClick once its checks pass.
    bt_qx.modal_result = ui::mrCancel;

    on_show = [this] { FormShow(); };
    cbZFCJ.on_change = [this] { cbZFCJChange(); };
    cbZFFSMX.on_change = [this] { cbZFFSMXChange(); };
    ed_JFJEQR.on_key_press = [this](char& key) { ed_JFJEQRKeyPress(key); };
    ed_FKTM00.on_key_press = [this](char& key) { ed_FKTM00KeyPress(key); };
    btnOK.on_click = [this] { btnOKClick(); };
}

void TFrm_ShowJKQR::Init_JKQR(std::string_view AJFJE00, std::string_view AMZZYBZ,
                              double AZFFS00) {
    ed_JFJE00.set_text(AJFJE00);
    FMZZYBZ = std::string(AMZZYBZ);
    FZFFS00 = AZFFS00;
}

void TFrm_ShowJKQR::FormShow() {
    const double asked = FZFFS00;
    cbZFCJ.items.clear();
    FCJBM_Codes.clear();
    for (const VendorSummary& v : Get_BM_CJZFMX_ActiveFactories(Qry_Temp)) {
        cbZFCJ.items.push_back(v.CJMC00);
        FCJBM_Codes.push_back(v.CJBM00);
    }
    // With no active vendors the index is -1, and the detail list below stays empty as well.
    cbZFCJ.set_item_index(FCJBM_Codes.empty() ? -1 : 0);

    // The vendor and detail that serve the asked method come first; both are
    // taken from the same row, so the detail is always in the vendor's list.
    const std::optional<VendorPayWay> serving = Get_BM_CJZFMX_OfPayWay(Qry_Temp, asked);
    if (serving) {
        const int vendor = index_of(FCJBM_Codes, serving->CJBM00);
        // A serving vendor that is not among the active ones leaves the first vendor selected.
        if (vendor >= 0) cbZFCJ.set_item_index(vendor);
    }
    // The detail list must be filled for the vendor just chosen before the serving detail can be
    // looked up in it.
    load_pay_ways();
    if (serving) {
        const int detail = index_of(FZFMX_Codes, serving->ZFMXBH);
        // When the serving detail is not listed, the first detail stays selected.
        if (detail >= 0) cbZFFSMX.set_item_index(detail);
    }
    load_detail();
}

void TFrm_ShowJKQR::cbZFCJChange() {
    load_pay_ways();
    load_detail();
}

void TFrm_ShowJKQR::cbZFFSMXChange() {
    load_detail();
}

void TFrm_ShowJKQR::load_pay_ways() {
    // Recomputed here so that load_detail reads details of the vendor now selected.
    FZFCJBM = selected(cbZFCJ, FCJBM_Codes);
    cbZFFSMX.items.clear();
    FZFMX_Codes.clear();
    if (!FZFCJBM.empty()) {
        for (const VendorPayWay& w : Get_BM_CJZFMX_ActivePayWays(Qry_Temp, FZFCJBM)) {
            cbZFFSMX.items.push_back(w.ZFMXMC);
            FZFMX_Codes.push_back(w.ZFMXBH);
        }
    }
    // The first detail is preselected; -1 when the vendor has no active detail.
    cbZFFSMX.set_item_index(FZFMX_Codes.empty() ? -1 : 0);
}

void TFrm_ShowJKQR::load_detail() {
    FSETXML.clear();
    // Cleared first, so a detail that is missing or fails to load leaves FZFFS00 at 0 and an empty
    // switch document.
    FZFFS00 = 0;
    edZFFSMC.set_text("");
    // Without a detail nothing of an earlier one may be paid with.
    FZFMXBH = selected(cbZFFSMX, FZFMX_Codes);
    if (!FZFMXBH.empty()) {
        // An empty result keeps the cleared values, so the switches below are applied to an empty
        // document.
        if (const auto detail = Get_BM_CJZFMX_Detail(Qry_Temp, FZFCJBM, FZFMXBH)) {
            FSETXML = detail->SETXML;
            FZFFS00 = detail->ZFFSBH;
            edZFFSMC.set_text(detail->ZFFSMC);
        }
    }
    apply_switches();
    // Focus goes to the first field still to fill: the code if shown, otherwise the amount if it
    // is editable. With neither, focus stays where it was.
    if (ed_FKTM00.visible) {
        ed_FKTM00.set_focus();
    } else if (!ed_JFJEQR.read_only) {
        ed_JFJEQR.set_focus();
    }
}

void TFrm_ShowJKQR::apply_switches() {
    // An inpatient's deposit always asks for both.
    std::optional<std::string> typed_twice, code_asked;
    if (FMZZYBZ == "0") {
        PayWaySwitches switches;
        std::string why;
        // A document that fails to load leaves both switches unset, and why may carry the reason
        // for the log line.
        if (switches.load(FSETXML, &why)) {
            typed_twice = switches.value("MZQRJE");
            code_asked = switches.value("MZTMSR");
        }
        // A document without a switch is a configuration error; that part
        // takes the stricter way (amount typed again, code asked for) and
        // the day log names the detail to mend.
        if (!typed_twice || !code_asked) {
            WriteNonTaxLog("支付厂家[" + FZFCJBM + "]支付明细[" + FZFMXBH +
                               "]的设置缺少开关MZQRJE或MZTMSR" + (why.empty() ? "" : ":" + why),
                           "");
        }
    }
    // Unset: the amount stays editable and keeps what was typed. A value that trims to "0" copies
    // the original amount and locks it, e.g. " 0 " copies "120.00". Any other value clears the
    // field for retyping.
    if (!typed_twice) {
        ed_JFJEQR.read_only = false;
    } else if (text::Trim(*typed_twice) == "0") {
        ed_JFJEQR.set_text(ed_JFJE00.text());
        ed_JFJEQR.read_only = true;
    } else {
        ed_JFJEQR.set_text("");
        ed_JFJEQR.read_only = false;
    }
    // The code field is hidden only when the switch is present and trims to "0".
    const bool code_shown = !code_asked || text::Trim(*code_asked) != "0";
    ed_FKTM00.visible = code_shown;
    lbFKTM00.visible = code_shown;
}

void TFrm_ShowJKQR::ed_JFJEQRKeyPress(char& key) {
    if (key == '\r') {
        // Zeroing the key swallows Enter, and focus moves to OK instead.
        key = 0;
        if (btnOK.usable()) btnOK.set_focus();
        return;
    }
    // Any other key goes to the shared amount filter together with the edit, which receives key by
    // reference.
    ui::filter_amount_key(ed_JFJEQR, key);
}

void TFrm_ShowJKQR::ed_FKTM00KeyPress(char& key) {
    if (key != '\r') return;
    key = 0;
    if (btnOK.usable()) btnOK.set_focus();
}

void TFrm_ShowJKQR::refuse(std::string_view text, ui::Edit& field) {
    ui::message_box(text, "提示", ui::Icon::information);
    // Focus is moved only when the field can take it, for example not while it is hidden.
    if (field.usable()) field.set_focus();
}

void TFrm_ShowJKQR::btnOKClick() {
    const std::string confirmed = text::Trim(ed_JFJEQR.text());
    // refuse returns void, so return refuse(...) ends the click with the form still open.
    if (confirmed.empty()) return refuse("请输入确认金额!", ed_JFJEQR);
    // Character for character: "12.50" for 12.5 is a different amount typed.
    if (confirmed != ed_JFJE00.text()) return refuse("确认金额和原金额不一致!", ed_JFJEQR);
    const std::string code = text::Trim(ed_FKTM00.text());
    if (ed_FKTM00.visible && code.empty()) {
        return refuse("付款条码不能为空,请重新输入!", ed_FKTM00);
    }
    // A code typed for another detail before it was hidden is not this one's.
    FZFTXM0 = ed_FKTM00.visible ? code : std::string();
    // Reached only after every check above has passed.
    set_modal_result(ui::mrOk);
}

}  // namespace paxtide::forms
