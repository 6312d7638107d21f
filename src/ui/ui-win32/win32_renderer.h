// The native renderer of the Windows build: forms become windows of their
// own (form_window.h), modal over the host's window (PHNDL00); message boxes
// are the system's MessageBox and file dialogs its common dialogs. When no
// window can be made (a service without a desktop) every call runs
// unattended instead and the log is told why.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ui/renderer.h"

namespace ui::win32 {

class FormWindow;

class Win32Renderer final : public Renderer {
  public:
    Win32Renderer();
    ~Win32Renderer() override;

    ModalResult run_modal(Form& form) override;
    MessageReply show_message(const MessageRequest& request) override;
    FileDialogReply show_file_dialog(const FileDialogRequest& request) override;
    ModelessHandle show_modeless(Form& form) override;
    void pump() override;
    void close_modeless(ModelessHandle handle) override;

  private:
    struct Modeless;
    // Drops the windows closed from their own handlers once those returned.
    void drop_deferred();

    std::map<ModelessHandle, std::unique_ptr<Modeless>> modeless_;
    std::vector<std::unique_ptr<FormWindow>> deferred_;
    ModelessHandle last_handle_ = 0;
};

// The process's native renderer.
Win32Renderer& native_renderer();

}  // namespace ui::win32
