// A form: a tree of named controls plus timers, shown modally by whichever
// renderer the process uses. A dialog of the libraries derives from Form,
// builds its controls in its constructor and keeps its logic in its own
// methods; renderers only display it and deliver the user's actions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/api.h"
#include "ui/control.h"
#include "ui/error.h"
#include "ui/modal_result.h"
#include "ui/renderer.h"

namespace ui {

enum class Position { designed, screen_center, owner_center, main_form_center };
enum class BorderStyle { none, single, sizeable, dialog };

struct BorderIcons {
    bool system_menu = true;  // the close box
    bool minimize = true;
    bool maximize = true;
};

// The form's width and height (inherited from Control) are its client area.
class PAX_UI_API Form : public Container {
  public:
    explicit Form(std::string name);
    ~Form() override;
    std::string_view kind() const override { return "form"; }

    Position position = Position::designed;
    BorderStyle border_style = BorderStyle::sizeable;
    BorderIcons border_icons;
    // False greys the close command of the window menu: the title bar cannot
    // close the form.
    bool close_command_enabled = true;
    // The form's key handlers see every key before the focused control.
    bool key_preview = false;
    bool stay_on_top = false;
    // Non-zero: the form is created as a child of this window instead of the
    // host window given to set_owner_window.
    std::uintptr_t parent_window = 0;
    // The result an unattended run closes the form with when nothing else
    // can close it.
    ModalResult default_result = mrCancel;

    std::function<void()> on_show;
    std::function<void()> on_close;
    std::function<void(bool& can_close)> on_close_query;

    // Shows the form and returns once it has closed. The loop ends when the
    // modal result becomes non-zero and on_close_query agrees.
    ModalResult ShowModal();
    // Ends the modal loop with mrCancel.
    void Close();
    ModalResult modal_result() const { return modal_result_; }
    void set_modal_result(ModalResult r) { modal_result_ = r; }
    bool in_modal_loop() const { return in_modal_loop_; }

    // Shows the form without blocking, through the renderer in use, and
    // returns once it is on the screen; it stays up until close_modeless or
    // the form's destruction, ticking whenever ui::pump() or a modal loop
    // runs. Showing it again while it is up does nothing.
    void show_modeless();
    // Takes it down through the renderer that showed it.
    void close_modeless();
    bool modeless_shown() const { return modeless_renderer_ != nullptr; }

    Timer& add_timer(std::string name, int interval_ms, bool enabled);
    const std::vector<std::unique_ptr<Timer>>& timers() const { return timers_; }

    // The component of that name and kind; Error when there is none.
    template <class T>
    T& find(std::string_view name) const {
        if (T* found = try_find<T>(name)) return *found;
        throw Error(missing_message(name, lookup(name) != nullptr));
    }
    template <class T>
    T* try_find(std::string_view name) const {
        return dynamic_cast<T*>(lookup(name));
    }
    Component* lookup(std::string_view name) const;

    Control* active_control() const { return active_control_; }

    // For renderers. notify_shown runs when the form appears: layout, OnShow,
    // and the transcript entry with the texts as shown. accept_close runs when
    // the modal result has become non-zero: OnCloseQuery may refuse (the
    // result goes back to mrNone and false is returned), otherwise OnClose.
    void notify_shown();
    bool accept_close();
    // For a renderer that takes a modeless form down on its own (it is
    // going away): the form is no longer shown.
    void modeless_gone();

  private:
    friend class Container;
    friend class Control;
    void register_name(Component& c);
    std::string missing_message(std::string_view name, bool other_kind) const;

    ModalResult modal_result_ = mrNone;
    bool in_modal_loop_ = false;
    Control* active_control_ = nullptr;
    std::uint64_t transcript_entry_ = 0;
    // Set while show_modeless asks the renderer, so that the transcript
    // entry notify_shown makes says how the form was shown.
    bool showing_modeless_ = false;
    Renderer* modeless_renderer_ = nullptr;
    ModelessHandle modeless_handle_ = 0;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::unordered_map<std::string, Component*> names_;
};

}  // namespace ui
