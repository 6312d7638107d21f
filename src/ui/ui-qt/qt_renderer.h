// The Qt renderer: the plug-in's one export returns it. Forms become modal
// QDialogs (form_dialog.h), message boxes QMessageBoxes and file dialogs
// QFileDialogs, each modal over the host's window when it gave one.
#pragma once

#include "ui/renderer.h"

namespace ui::qt {

class QtRenderer final : public Renderer {
  public:
    ModalResult run_modal(Form& form) override;
    MessageReply show_message(const MessageRequest& request) override;
    FileDialogReply show_file_dialog(const FileDialogRequest& request) override;
};

}  // namespace ui::qt

// The plug-in's entry point (ui::kQtPluginEntry): the process's Qt renderer.
extern "C" __attribute__((visibility("default"))) ui::Renderer* pax_ui_qt_renderer();
