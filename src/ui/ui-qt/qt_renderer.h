// The Qt renderer: the plug-in's one export returns it. Forms become modal
// QDialogs (form_dialog.h), message boxes QMessageBoxes and file dialogs
// QFileDialogs, each modal over the host's window when it gave one.
//
// A form shown without blocking becomes a QDialog shown with show(); it
// paints before show_modeless returns and then lives on whatever processes
// the GUI thread's events: pump(), a modal dialog, or the host's own loop.
// Without a usable display every call runs unattended instead.
#pragma once

#include <map>
#include <memory>

#include "ui/renderer.h"

namespace ui::qt {

class QtRenderer final : public Renderer {
  public:
    QtRenderer();
    ~QtRenderer() override;

    ModalResult run_modal(Form& form) override;
    MessageReply show_message(const MessageRequest& request) override;
    FileDialogReply show_file_dialog(const FileDialogRequest& request) override;
    ModelessHandle show_modeless(Form& form) override;
    void pump() override;
    void close_modeless(ModelessHandle handle) override;

  private:
    struct Modeless;
    std::map<ModelessHandle, std::unique_ptr<Modeless>> modeless_;
    ModelessHandle last_handle_ = 0;
};

}  // namespace ui::qt

// The plug-in's entry point (ui::kQtPluginEntry): the process's Qt renderer.
extern "C" __attribute__((visibility("default"))) ui::Renderer* pax_ui_qt_renderer();
