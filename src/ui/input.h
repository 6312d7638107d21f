// What an operator's action does to a form: the same handlers, in the same
// order, as the hosts' own controls run them. Renderers deliver real input
// through these functions and the scripted operator delivers its steps
// through them, so a test exercises the path a user takes.
//
// An action on a control the user could not reach (hidden, disabled, or on
// a hidden or disabled panel) is refused with RefusedAction.
#pragma once

#include <string_view>

#include "ui/api.h"
#include "ui/control.h"
#include "ui/form.h"

namespace ui::input {

// A button press (modal result, then on_click), a check box toggle, or
// on_click of any other control.
PAX_UI_API void click(Control& control);

// Focuses the edit, puts the caret at the end and types the text: each ASCII
// character goes through key() (so key handlers can filter it); other
// characters (typed through an input method) are inserted as they are.
// Refused on a read-only edit.
PAX_UI_API void type(Edit& edit, std::string_view text);

// A character key on the target control (which gets the focus), or on the
// focused control when target is nullptr. Order: on_key_down (the form's
// first when it previews keys); Enter and Esc as dialog keys (Enter presses
// a focused button, or the form's default button unless the target is a memo
// that wants returns; Esc presses the cancel button), which swallows the key;
// on_key_press (the form's first when it previews keys); finally the
// control's own editing (insert, backspace, line break). A handler that
// clears the key stops what follows it.
PAX_UI_API void key(Form& form, Control* target, char ch);

// A key without a character (arrows, F-keys): on_key_down only, the form's
// first when it previews keys.
PAX_UI_API void key_down(Form& form, Control* target, int key);

// The virtual-key code of a character key: letters upper-cased, digits,
// Backspace, Tab, Enter, Esc and blank as they are, ',' '-' '.' as the
// punctuation keys; 0 for other characters (they produce no on_key_down).
PAX_UI_API int virtual_key(char ch);

PAX_UI_API void tick(CheckBox& box);
// Choosing fires on_click then on_change. Refused for an item not in the list.
PAX_UI_API void choose(ComboBox& box, int index);
PAX_UI_API void choose(ComboBox& box, std::string_view item);
// Selecting a row fires on_change (when it moves) then on_click.
PAX_UI_API void select(Grid& grid, int row);

// The close box of the title bar. Refused when the form has no close box or
// its close command is greyed.
PAX_UI_API void system_close(Form& form);

}  // namespace ui::input
