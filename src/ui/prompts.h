// Plain message boxes, yes/no questions and file dialogs. They go through the
// renderer like forms do, and every one is written to the transcript.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/api.h"
#include "ui/modal_result.h"
#include "ui/renderer.h"

namespace ui {

// Shows a message and returns the button pressed. The default answer is the
// first button. An empty caption shows the host application's title.
PAX_UI_API ModalResult message_box(std::string_view text, std::string_view caption = {},
                                   Icon icon = Icon::none, Buttons buttons = Buttons::ok);

// Asks a question; default_answer is the button that has the focus, and the
// answer an unattended run takes.
PAX_UI_API ModalResult ask(std::string_view text, std::string_view caption,
                           Buttons buttons = Buttons::yes_no, ModalResult default_answer = mrNo,
                           Icon icon = Icon::question);

// An open or save dialog; the chosen path, or nothing when cancelled.
PAX_UI_API std::optional<std::string> file_dialog(const FileDialogRequest& request);

// Where a renderer that answers by itself (headless) reports what it did:
// one line per message box, question, file dialog or form it closed on its
// own. Nothing is reported while no sink is set.
using MessageSink = std::function<void(const std::string& line)>;
// Returns the sink it replaces, so that a nested call (one library calling the
// other) can put it back.
PAX_UI_API MessageSink set_message_sink(MessageSink sink);
PAX_UI_API void report_to_sink(const std::string& line);

}  // namespace ui
