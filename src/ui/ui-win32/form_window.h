// One form of the model as a native window: a top-level window with one
// child control per control of the form (static, edit, button, check box,
// combo box, list view), window timers for the form's timers, and the
// user's actions delivered through ui/input.h, so that the form's own logic
// runs exactly as under any other renderer. After every action the window
// is brought in line with the model (texts, states, timers).
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/form.h"

namespace ui::win32 {

class FormWindow {
  public:
    enum class Mode { modal, modeless };

    // Creates the window over `owner` (0: none) and everything in it, lays
    // the form out and runs its OnShow (notify_shown). Throws Error when the
    // window cannot be created (no desktop).
    FormWindow(Form& form, HWND owner, Mode mode);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    // The modal loop: the owner is disabled while it runs; returns the form's
    // result once the form agrees to close. An exception a handler threw is
    // rethrown here, after the window is gone.
    ModalResult run();

    HWND handle() const { return window_; }
    Form& form() const { return form_; }
    // True while one of the form's handlers runs (a handler may close the
    // form it belongs to).
    bool delivering() const { return delivering_ > 0; }

    // The window procedure's share: what the system tells the form window.
    LRESULT on_message(UINT message, WPARAM w, LPARAM l);
    // Keys for a control of this window, before the control sees them; true
    // when the model took the key.
    bool take_key(const MSG& msg);

  private:
    struct Native {
        Control* control = nullptr;
        HWND window = nullptr;
        HFONT font = nullptr;
        // What the window shows now, so that only changes are applied.
        std::string text;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        int index = -2;
        std::vector<std::string> items;
        std::vector<std::vector<std::string>> rows;
    };

    void create_children(Container& container, int x, int y);
    void create_child(Control& control, int x, int y);
    HFONT font_for(const Control& control);
    void sync();
    void sync_native(Native& n);
    void sync_timers();
    Native* native_of(HWND child);
    void on_command(HWND child, int code);
    void on_notify(const NMHDR& header);
    // Runs a delivery from the user: catches what the form throws (a refused
    // action is ignored, anything else ends the loop and is rethrown by run).
    template <class F>
    void deliver(F&& f);

    Form& form_;
    Mode mode_;
    HWND owner_ = nullptr;
    HWND window_ = nullptr;
    std::vector<Native> natives_;
    std::map<UINT_PTR, Timer*> timers_;
    std::map<const Timer*, std::uint64_t> armed_;
    std::vector<HFONT> fonts_;
    std::map<Color, HBRUSH> brushes_;
    std::set<const Timer*> firing_;
    int delivering_ = 0;
    int syncing_ = 0;
    bool done_ = false;
    std::exception_ptr failure_;
};

}  // namespace ui::win32
