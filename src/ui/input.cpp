/*
 * Turns an operator's actions into the calls a real user's input would make. Each public function
 * first checks that a user could reach the control, then runs the control's handlers in the hosts'
 * order. key() is the core: it focuses the target and maps the character to a virtual key. It then
 * runs on_key_down (the form's first when previewing), lets Enter and Esc press dialog buttons,
 * runs on_key_press, and finally edits an Edit at its caret. type() sends ASCII through key() and
 * inserts longer UTF-8 sequences directly. Refusals throw RefusedAction with a message naming the
 * control and its form.
 */
#include "ui/input.h"

#include <string>

#include "ui/error.h"

namespace ui::input {
namespace {

std::string where(const Control& c) {
    const Form* f = c.form();
    // The control's kind and name, plus " on " and the form's name when it sits on a form.
    return std::string(c.kind()) + " " + c.name() + (f != nullptr ? " on " + f->name() : "");
}

void require_usable(const Control& c, std::string_view action) {
    // Checked in order; the first failing check gives the message, so a control off any form is
    // never reported as hidden.
    if (c.form() == nullptr)
        throw RefusedAction(std::string(action) + " " + where(c) + " refused: it is not on a form");
    if (!c.shown())
        throw RefusedAction(std::string(action) + " " + where(c) + " refused: it is not visible");
    if (!c.usable())
        throw RefusedAction(std::string(action) + " " + where(c) + " refused: it is disabled");
}

Button* find_button(const Container& c, bool Button::*which) {
    // Depth-first in child order: the first usable button carrying the flag wins, including one
    // inside an earlier nested container.
    for (const auto& child : c.children()) {
        if (auto* b = dynamic_cast<Button*>(child.get());
            b != nullptr && b->*which && b->usable()) {
            return b;
        }
        if (const auto* inner = dynamic_cast<const Container*>(child.get())) {
            if (Button* b = find_button(*inner, which)) return b;
        }
    }
    return nullptr;
}

// The focused control after a real user would have put the focus there.
Control* focus_target(Form& form, Control* target) {
    // The form's active control may itself be null; the control's handlers and editing are then
    // skipped.
    if (target == nullptr) return form.active_control();
    require_usable(*target, "key on");
    target->set_focus();
    return target;
}

void insert_at_caret(Edit& edit, std::string_view s) {
    std::string text = edit.text();
    // A caret past the end is clamped: text "ab" with sel_start 5 inserts at 2.
    const std::size_t at = std::min(edit.sel_start, text.size());
    text.insert(at, s);
    edit.set_text(text);
    edit.sel_start = at + s.size();
}

void backspace(Edit& edit) {
    std::string text = edit.text();
    std::size_t at = std::min(edit.sel_start, text.size());
    // Nothing before the caret, so nothing is erased.
    if (at == 0) return;
    std::size_t from = at - 1;
    // Step back over UTF-8 continuation bytes to remove a whole character.
    while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
    text.erase(from, at - from);
    edit.set_text(text);
    edit.sel_start = from;
}

void default_editing(Control* target, char ch) {
    auto* edit = dynamic_cast<Edit*>(target);
    // Memo derives from Edit here, so memos are edited too; read-only edits ignore keys silently.
    if (edit == nullptr || edit->read_only) return;
    auto* memo = dynamic_cast<Memo*>(edit);
    if (ch == '\b') {
        backspace(*edit);
    } else if (ch == '\r') {
        if (memo != nullptr && memo->want_returns) insert_at_caret(*edit, "\r\n");
    } else if (static_cast<unsigned char>(ch) >= 32 && ch != 127) {
        insert_at_caret(*edit, std::string_view(&ch, 1));
    }
}

// Enter and Esc as the dialog keys of the form; true when a button took it.
bool dialog_key(Form& form, Control* target, int vk) {
    if (vk == '\r') {
        if (auto* b = dynamic_cast<Button*>(target)) {
            b->click();
            return true;
        }
        // Enter in a memo that wants returns is left to editing, which inserts a line break.
        if (auto* memo = dynamic_cast<Memo*>(target); memo != nullptr && memo->want_returns) {
            return false;
        }
        if (Button* b = find_button(form, &Button::default_button)) {
            b->click();
            return true;
        }
    } else if (vk == 27) {
        if (Button* b = find_button(form, &Button::cancel_button)) {
            b->click();
            return true;
        }
    }
    return false;
}

// on_key_down of the form (previewing) then of the control; the key as left
// by the handlers.
int run_key_down(Form& form, Control* target, int vk) {
    // A form handler that sets the key to 0 keeps it from the control. The returned code, possibly
    // changed, is what key() uses for the dialog keys.
    if (form.key_preview && form.on_key_down) form.on_key_down(vk);
    if (vk != 0 && target != nullptr && target->on_key_down) target->on_key_down(vk);
    return vk;
}

}  // namespace

void click(Control& control) {
    require_usable(control, "click on");
    if (auto* button = dynamic_cast<Button*>(&control)) {
        button->click();
    } else if (auto* box = dynamic_cast<CheckBox*>(&control)) {
        // A check box toggles through set_checked; on_click is not called directly here.
        box->set_checked(!box->checked());
    } else if (control.on_click) {
        control.on_click();
    }
}

void type(Edit& edit, std::string_view text) {
    require_usable(edit, "typing into");
    if (edit.read_only)
        throw RefusedAction("typing into " + where(edit) + " refused: it is read-only");
    Form& form = *edit.form();
    edit.set_focus();
    // Typing always appends, whatever the caret was before.
    edit.sel_start = edit.text().size();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            // The edit is passed as target each time, so a handler that moves the focus cannot
            // redirect the rest of the text.
            key(form, &edit, text[i]);
            ++i;
            continue;
        }
        // Lead byte 0xF0 or above takes 4 bytes, 0xE0 or above 3, any other non-ASCII byte 2. A
        // sequence cut off by the end of the text is inserted as it stands.
        std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        n = std::min(n, text.size() - i);
        // Inserted without key handlers, since these characters come through an input method.
        insert_at_caret(edit, text.substr(i, n));
        i += n;
    }
}

int virtual_key(char ch) {
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return ch;
    switch (ch) {
        case '\b':
        case '\t':
        case '\r':
        case 27:
        case ' ':
            return ch;
        case ',':
            return 188;
        case '-':
            return 189;
        case '.':
            return 190;
        default:
            return 0;
    }
}

void key(Form& form, Control* target, char ch) {
    target = focus_target(form, target);
    // Characters without a virtual key skip on_key_down and the dialog keys and go straight to
    // on_key_press.
    if (const int vk = virtual_key(ch); vk != 0) {
        const int left = run_key_down(form, target, vk);
        if (left == 0) return;
        if (dialog_key(form, target, left)) return;
    }
    if (form.key_preview && form.on_key_press) form.on_key_press(ch);
    // on_key_press may change or clear the character; editing uses whatever it leaves.
    if (ch == 0) return;
    if (target != nullptr && target->on_key_press) target->on_key_press(ch);
    if (ch == 0) return;
    default_editing(target, ch);
}

void key_down(Form& form, Control* target, int key) {
    target = focus_target(form, target);
    // The key as left by the handlers is dropped: no dialog keys and no editing follow.
    run_key_down(form, target, key);
}

void tick(CheckBox& box) {
    require_usable(box, "ticking");
    box.set_checked(!box.checked());
}

void choose(ComboBox& box, int index) {
    require_usable(box, "choosing in");
    if (index < 0 || static_cast<std::size_t>(index) >= box.items.size()) {
        throw RefusedAction("choosing in " + where(box) + " refused: it has no item " +
                            std::to_string(index));
    }
    // on_click and on_change fire even when the chosen index is already the current one.
    box.set_item_index(index);
    if (box.on_click) box.on_click();
    if (box.on_change) box.on_change();
}

void choose(ComboBox& box, std::string_view item) {
    for (std::size_t i = 0; i < box.items.size(); ++i) {
        if (box.items[i] == item) return choose(box, static_cast<int>(i));
    }
    // Usability is checked before the missing item is reported, so a disabled box says so first.
    require_usable(box, "choosing in");
    throw RefusedAction("choosing in " + where(box) + " refused: it has no item \"" +
                        std::string(item) + "\"");
}

void select(Grid& grid, int row) {
    require_usable(grid, "selecting in");
    if (row < 0 || static_cast<std::size_t>(row) >= grid.rows.size()) {
        throw RefusedAction("selecting in " + where(grid) + " refused: it has no row " +
                            std::to_string(row));
    }
    grid.set_row(row);
    // on_click fires even when the row does not move.
    if (grid.on_click) grid.on_click();
}

void system_close(Form& form) {
    if (form.border_style == BorderStyle::none || !form.border_icons.system_menu) {
        throw RefusedAction("closing form " + form.name() + " refused: it has no close box");
    }
    if (!form.close_command_enabled) {
        throw RefusedAction("closing form " + form.name() +
                            " refused: its close command is greyed");
    }
    // Close ends the modal loop with mrCancel, subject to on_close_query.
    form.Close();
}

}  // namespace ui::input
