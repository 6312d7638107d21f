// A record of everything shown to the operator: forms (with the texts of
// their edits and memos as they appeared), message boxes, questions and file
// dialogs, each with its answer. Tests read it to assert on what the hospital
// would have seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/api.h"
#include "ui/modal_result.h"
#include "ui/renderer.h"

namespace ui {

enum class EntryKind { form, message, question, file_dialog };

struct TranscriptEntry {
    EntryKind kind = EntryKind::form;
    std::string form;     // the form's name (forms only)
    std::string caption;  // caption, or the file dialog's title
    // Message or question text; for a file dialog the chosen path.
    std::string text;
    // Forms: text of every edit and memo at show time, by control name.
    std::map<std::string, std::string> texts;
    Icon icon = Icon::none;
    Buttons buttons = Buttons::ok;
    // The form's modal result (mrNone while it is open) or the answer;
    // file dialogs: mrOk or mrCancel.
    ModalResult answer = mrNone;
    AnswerSource source = AnswerSource::user;
    std::uintptr_t window = 0;  // the window it was shown over
    // Forms: shown without blocking (Form::show_modeless), and taken down.
    bool modeless = false;
    bool closed = false;
    std::uint64_t id = 0;  // given by Transcript::add, unique in the process
};

// Keeps the most recent entries only (a host may run for weeks unattended):
// past kLimit entries the older half is dropped.
class PAX_UI_API Transcript {
  public:
    static constexpr std::size_t kLimit = 10000;

    // Stores the entry and returns its id.
    std::uint64_t add(TranscriptEntry entry);
    // The entry with that id, or nullptr once it has been dropped or cleared.
    TranscriptEntry* find(std::uint64_t id);
    const std::vector<TranscriptEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    // The entries of one kind, in order.
    std::vector<TranscriptEntry> of_kind(EntryKind kind) const;
    void clear() { entries_.clear(); }

  private:
    std::vector<TranscriptEntry> entries_;
    std::uint64_t next_id_ = 1;
};

// The process's transcript; a test scenario clears it when it starts.
PAX_UI_API Transcript& transcript();

}  // namespace ui
