// The renderer shows forms, message boxes and file dialogs. One renderer
// serves the whole process: the built-in headless one (unattended, real
// time) unless another is installed, which is how a test installs its
// scripted one and how the Qt plug-in takes over when a display is present
// (its start-up calls set_renderer with its own renderer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/api.h"
#include "ui/modal_result.h"

namespace ui {

class Form;

enum class Icon { none, information, warning, error, question };
enum class Buttons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel, abort_retry_ignore };

// The answers a button set offers, in the order the buttons appear.
PAX_UI_API std::vector<ModalResult> offered_answers(Buttons b);

// Who gave an answer: a person at a real display, a test script, or nobody
// (the default answer was taken).
enum class AnswerSource { user, script, default_answer };

struct MessageRequest {
    bool question = false;  // asked with ui::ask rather than ui::message_box
    std::string text;
    std::string caption;
    Icon icon = Icon::none;
    Buttons buttons = Buttons::ok;
    ModalResult default_answer = mrOk;
    std::uintptr_t window = 0;  // the window it is shown over
};

struct MessageReply {
    ModalResult answer = mrNone;
    AnswerSource source = AnswerSource::user;
};

enum class FileDialogKind { open, save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::open;
    std::string title;
    std::string filter;  // "xml文件(*.xml)|*.xml": description|pattern pairs
    std::string default_ext;
    std::string file_name;
    std::string initial_dir;
};

struct FileDialogReply {
    std::optional<std::string> path;  // empty: cancelled
    AnswerSource source = AnswerSource::user;
};

// A form shown without blocking, as the renderer that showed it knows it;
// 0 is no form.
using ModelessHandle = std::uint64_t;

class PAX_UI_API Renderer {
  public:
    virtual ~Renderer();

    // Shows the form modally. Contract: call form.notify_shown() once when the
    // form appears; deliver user input through ui/input.h; whenever
    // form.modal_result() is non-zero call form.accept_close() and return the
    // modal result once it agrees.
    virtual ModalResult run_modal(Form& form) = 0;
    virtual MessageReply show_message(const MessageRequest& request) = 0;
    virtual FileDialogReply show_file_dialog(const FileDialogRequest& request) = 0;

    // Shows the form without blocking and returns at once, the form on the
    // screen (painted) and form.notify_shown() called. The form stays up,
    // its timers running whenever pump() or a modal loop processes events,
    // until close_modeless; the caller keeps the form alive until then.
    virtual ModelessHandle show_modeless(Form& form) = 0;
    // Processes what is pending (timers due, input, repaints) and returns;
    // a caller busy on the GUI thread calls it to keep its notices alive.
    virtual void pump() = 0;
    // Takes the form down; an unknown or already closed handle is ignored.
    virtual void close_modeless(ModelessHandle handle) = 0;
    // Lets `ms` milliseconds pass on the renderer's time, keeping notices
    // alive; a renderer on a virtual clock passes them at once.
    virtual void wait(std::int64_t ms);
};

// The renderer in use.
PAX_UI_API Renderer& renderer();
// Installs a renderer (the caller keeps it alive while installed); nullptr
// goes back to the built-in unattended one. Returns the one installed before
// (nullptr for the built-in one), so a scope can put it back.
PAX_UI_API Renderer* set_renderer(Renderer* r);

// renderer().pump(): lets the forms shown without blocking repaint and tick.
PAX_UI_API void pump();
// renderer().wait(ms): a pause the cashier sees as such (a terminal settling
// after sign-in), on the renderer's time.
PAX_UI_API void wait_ms(std::int64_t ms);

// The host's main window (an X11 window id on Linux, an HWND on Windows),
// over which renderers place their dialogs. 0 when the host gave none.
PAX_UI_API void set_owner_window(std::uintptr_t window);
PAX_UI_API std::uintptr_t owner_window();

}  // namespace ui
