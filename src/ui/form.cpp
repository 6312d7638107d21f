/*
 * Form is the root container. It owns its timers and a name table that both children and timers
 * register in. ShowModal hands the form to the renderer's modal loop, while show_modeless and
 * close_modeless keep a renderer handle between the two calls. notify_shown lays out the form,
 * runs on_show and adds a transcript entry whose id is kept in transcript_entry_. That entry is
 * later marked closed, and for a modal form given its answer.
 */
#include "ui/form.h"

#include "ui/renderer.h"
#include "ui/transcript.h"

namespace ui {
namespace {

// Memos count too, being edits. Only named edits are recorded; names are unique on the form, so no
// entry overwrites another.
void collect_texts(const Container& c, std::map<std::string, std::string>& out) {
    for (const auto& child : c.children()) {
        if (const auto* edit = dynamic_cast<const Edit*>(child.get())) {
            if (!edit->name().empty()) out[edit->name()] = edit->text();
        } else if (const auto* inner = dynamic_cast<const Container*>(child.get())) {
            collect_texts(*inner, out);
        }
    }
}

}  // namespace

Form::Form(std::string name) : Container(std::move(name)) {}
Form::~Form() {
    // A renderer must not keep showing (and ticking) a form that is gone.
    if (modeless_shown()) {
        try {
            close_modeless();
        } catch (...) {
            // Nothing can be reported from a destructor; the form is gone.
        }
    }
}

ModalResult Form::ShowModal() {
    // Reentry is refused, so a form's own handler cannot nest a second modal loop of it.
    if (in_modal_loop_) throw Error("form " + name() + " is already being shown");
    modal_result_ = mrNone;
    transcript_entry_ = 0;
    in_modal_loop_ = true;
    // The flag is cleared even when run_modal throws (for example LoopStuck), so the form can be
    // shown again.
    struct LeaveLoop {
        Form& form;
        ~LeaveLoop() { form.in_modal_loop_ = false; }
    } leave{*this};
    modal_result_ = renderer().run_modal(*this);
    if (TranscriptEntry* e = transcript().find(transcript_entry_)) {
        e->answer = modal_result_;
        e->closed = true;
    }
    return modal_result_;
}

void Form::show_modeless() {
    if (modeless_shown()) return;
    if (in_modal_loop_) throw Error("form " + name() + " is already being shown modally");
    modal_result_ = mrNone;
    transcript_entry_ = 0;
    Renderer& r = renderer();
    // showing_modeless_ is true only during the renderer's call, which lets notify_shown mark the
    // entry as modeless. The renderer pointer is stored only if that call returns.
    showing_modeless_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{showing_modeless_};
    modeless_handle_ = r.show_modeless(*this);
    modeless_renderer_ = &r;
}

void Form::close_modeless() {
    if (!modeless_shown()) return;
    // Both are copied before modeless_gone clears them.
    Renderer* r = modeless_renderer_;
    const ModelessHandle handle = modeless_handle_;
    modeless_gone();
    r->close_modeless(handle);
}

void Form::modeless_gone() {
    modeless_renderer_ = nullptr;
    modeless_handle_ = 0;
    if (TranscriptEntry* e = transcript().find(transcript_entry_)) e->closed = true;
}

void Form::Close() {
    // Only the result is recorded; ending the loop is left to whatever runs it.
    modal_result_ = mrCancel;
}

Timer& Form::add_timer(std::string name, int interval_ms, bool enabled) {
    auto timer = std::make_unique<Timer>(std::move(name), interval_ms, enabled);
    // Registering first means a duplicate name throws before the timer is stored, and the timer is
    // then destroyed.
    register_name(*timer);
    timers_.push_back(std::move(timer));
    return *timers_.back();
}

Component* Form::lookup(std::string_view name) const {
    const auto it = names_.find(std::string(name));
    return it == names_.end() ? nullptr : it->second;
}

void Form::register_name(Component& c) {
    // Unnamed components skip the table, so decorations may repeat the empty name.
    if (c.name().empty()) return;
    if (!names_.emplace(c.name(), &c).second) {
        throw Error("form " + name() + " already has a component named " + c.name());
    }
}

std::string Form::missing_message(std::string_view name, bool other_kind) const {
    std::string what = "form " + this->name();
    if (!other_kind) return what + " has no component named " + std::string(name);
    // Only controls and timers register, so a component that is not a control is reported as a
    // timer.
    const auto* control = dynamic_cast<const Control*>(lookup(name));
    return what + ": " + std::string(name) + " is a " +
           std::string(control != nullptr ? control->kind() : "timer") +
           ", not the kind of control asked for";
}

void Form::notify_shown() {
    // The second realign picks up sizes or visibility changed by on_show.
    realign();
    if (on_show) on_show();
    realign();
    TranscriptEntry e;
    e.kind = EntryKind::form;
    e.form = name();
    e.caption = caption;
    e.window = parent_window != 0 ? parent_window : owner_window();
    e.modeless = showing_modeless_;
    collect_texts(*this, e.texts);
    transcript_entry_ = transcript().add(std::move(e));
}

bool Form::accept_close() {
    bool can_close = true;
    // A handler vetoes by setting can_close to false. The result then goes back to mrNone, and
    // on_close runs only for a close that is accepted.
    if (on_close_query) on_close_query(can_close);
    if (!can_close) {
        modal_result_ = mrNone;
        return false;
    }
    if (on_close) on_close();
    return true;
}

}  // namespace ui
