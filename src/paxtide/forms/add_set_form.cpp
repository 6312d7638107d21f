/*
 * Builds the fixed-size dialog in which one switch's key, name and value are typed, and checks the
 * key when OK is pressed. The constructor lays out three label and edit rows and two buttons
 * through the local helpers, then wires OK's click and the show handler. set_Mode decides which
 * fields are editable and where focus lands when the form appears. OK closes the form with mrOk
 * unless btnOKClick resets the modal result after a key that is not a valid switch name.
 */
#include "paxtide/forms/add_set_form.h"

#include <string>

#include "paxtide/hospital/pay_way_switches.h"
#include "ui/prompts.h"

namespace paxtide::forms {

namespace {

constexpr int kClientWidth = 320;
constexpr int kClientHeight = 170;

ui::Label& label(ui::Form& f, std::string name, std::string caption, int top) {
    auto& l = f.add<ui::Label>(std::move(name));
    l.caption = std::move(caption);
    // Each label sits 4 pixels lower than the edit of its row, which starts at the same top value.
    l.left = 24, l.top = top + 4;
    return l;
}

ui::Edit& edit(ui::Form& f, std::string name, int top) {
    auto& e = f.add<ui::Edit>(std::move(name));
    e.left = 72, e.top = top, e.width = 220, e.height = 24;
    return e;
}

ui::Button& button(ui::Form& f, std::string name, std::string caption, int left) {
    auto& b = f.add<ui::Button>(std::move(name));
    b.caption = std::move(caption);
    b.left = left, b.top = 124, b.width = 80, b.height = 28;
    return b;
}

}  // namespace

TfrmAddSet::TfrmAddSet()
    : ui::Form("TfrmAddSet"),
      lbKey(label(*this, "lbKey", "字段", 16)),
      edKey(edit(*this, "edKey", 16)),
      lbName(label(*this, "lbName", "名称", 50)),
      edName(edit(*this, "edName", 50)),
      lbValue(label(*this, "lbValue", "值", 84)),
      edValue(edit(*this, "edValue", 84)),
      btnOK(button(*this, "btnOK", "确定", 72)),
      btnCancel(button(*this, "btnCancel", "取消", 180)) {
    caption = "配置";
    width = kClientWidth;
    height = kClientHeight;
    position = ui::Position::screen_center;
    border_style = ui::BorderStyle::dialog;
    border_icons = ui::BorderIcons{.system_menu = true, .minimize = false, .maximize = false};
    // Nothing but the buttons closes it with an answer.
    default_result = ui::mrCancel;

    btnOK.default_button = true;
    btnOK.modal_result = ui::mrOk;
    btnCancel.cancel_button = true;
    btnCancel.modal_result = ui::mrCancel;
    btnOK.on_click = [this] { btnOKClick(); };
    on_show = [this] {
        // In mode 1 the key and name are read only, so focus goes straight to the value.
        if (FMode == 1) {
            edValue.set_focus();
        } else {
            edKey.set_focus();
        }
    };
}

void TfrmAddSet::set_Mode(int mode) {
    FMode = mode;
    edKey.read_only = mode == 1;
    edName.read_only = mode == 1;
}

void TfrmAddSet::btnOKClick() {
    // In mode 1 the key cannot have been edited, so it is not checked again.
    if (FMode == 1) return;
    // The key becomes an element of the stored document: a key that cannot
    // name one would leave a document nobody can read back.
    const std::string& key = edKey.text();
    if (!is_switch_key(key)) {
        // Setting mrNone keeps the form open, so the operator can correct the key instead of
        // leaving with it.
        set_modal_result(ui::mrNone);
        ui::message_box("字段[" + key +
                            "]不能作为配置节点名：应以字母或下划线开头，由字母、数字、下划线、"
                            "连字符或点组成！",
                        "提示", ui::Icon::warning);
        edKey.set_focus();
    }
}

}  // namespace paxtide::forms
