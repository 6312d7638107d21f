/*
 * Builds message and question requests and passes them, and file dialog requests, to the current
 * renderer, recording every outcome in the transcript before returning it. A process-wide message
 * sink, guarded by a mutex, receives the lines that self-answering renderers report.
 */
#include "ui/prompts.h"

#include <algorithm>
#include <mutex>

#include "platform/host_folder.h"
#include "ui/transcript.h"

namespace ui {
namespace {

std::mutex sink_mutex;
// A function-local static is built on first use, whatever the order of static initialisation.
MessageSink& sink() {
    static MessageSink instance;
    return instance;
}

ModalResult show(MessageRequest request) {
    // As the hosts' own message boxes do, an untitled box carries the
    // application's title.
    if (request.caption.empty()) request.caption = platform::host_title();
    // Read at show time, so an owner window the host sets later still applies.
    request.window = owner_window();
    const MessageReply reply = renderer().show_message(request);
    TranscriptEntry e;
    e.kind = request.question ? EntryKind::question : EntryKind::message;
    e.caption = request.caption;
    e.text = request.text;
    e.icon = request.icon;
    e.buttons = request.buttons;
    e.answer = reply.answer;
    e.source = reply.source;
    e.window = request.window;
    transcript().add(std::move(e));
    return reply.answer;
}

}  // namespace

ModalResult message_box(std::string_view text, std::string_view caption, Icon icon,
                        Buttons buttons) {
    MessageRequest request;
    request.text = std::string(text);
    request.caption = std::string(caption);
    request.icon = icon;
    request.buttons = buttons;
    // offered_answers never returns an empty list, so front() is valid; for ok_cancel the default
    // is mrOk.
    request.default_answer = offered_answers(buttons).front();
    return show(std::move(request));
}

ModalResult ask(std::string_view text, std::string_view caption, Buttons buttons,
                ModalResult default_answer, Icon icon) {
    MessageRequest request;
    request.question = true;
    request.text = std::string(text);
    request.caption = std::string(caption);
    request.icon = icon;
    request.buttons = buttons;
    // A default the buttons do not offer could never be clicked; the first
    // button is what the box would focus then.
    const auto offered = offered_answers(buttons);
    // For example, yes_no with default mrCancel: Cancel is not offered, so the default becomes
    // mrYes.
    request.default_answer =
        std::find(offered.begin(), offered.end(), default_answer) != offered.end()
            ? default_answer
            : offered.front();
    return show(std::move(request));
}

std::optional<std::string> file_dialog(const FileDialogRequest& request) {
    const FileDialogReply reply = renderer().show_file_dialog(request);
    TranscriptEntry e;
    e.kind = EntryKind::file_dialog;
    e.caption = request.title;
    e.text = reply.path.value_or("");
    // A cancelled dialog is logged with empty text and mrCancel.
    e.answer = reply.path ? mrOk : mrCancel;
    e.source = reply.source;
    e.window = owner_window();
    transcript().add(std::move(e));
    return reply.path;
}

MessageSink set_message_sink(MessageSink s) {
    std::lock_guard lock(sink_mutex);
    std::swap(sink(), s);
    return s;
}

void report_to_sink(const std::string& line) {
    MessageSink s;
    {
        std::lock_guard lock(sink_mutex);
        // Copying under the lock and calling outside it lets the sink itself call set_message_sink
        // without deadlock.
        s = sink();
    }
    if (s) s(line);
}

}  // namespace ui
