// The renderer without a display. Its modal loop runs the form's timers and
// the scripted operator's steps on a LoopClock until the form closes.
//
// Timers behave like window timers: each fires `interval` after it was
// armed and then every interval on that beat; the periods that pass while
// the loop is busy (a handler advanced the clock) give one tick, delivered
// as soon as the loop is free, and the beat goes on; switching a timer off and on again
// restarts its countdown; while a nested modal form is up, the timers of the
// forms below it keep firing, but a timer never fires again from inside its
// own handler. Timers due at the same moment fire in the order of the forms
// (bottom first) and of their creation; a scripted step due at the same
// moment runs after them.
//
// When nothing can close the form any more (no timer running, no scripted
// step left) or the loop passes its time limit: on a virtual clock the loop
// throws LoopStuck, since waiting would hang the test; on the real clock the
// form is closed with its default_result and the sink is told.
//
// Message boxes, questions and file dialogs take no time: the operator's
// answer when it has one, else the default answer (file dialogs: cancel).
//
// Forms shown without blocking appear in the transcript at once and their
// timers tick on the same beat: in pump(), which delivers what is due by the
// clock's present time and waits for nothing, and in any modal loop, where
// they sit beneath the modal forms. Only the modal forms' own timers and
// steps count as something that can close a modal form.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ui/api.h"
#include "ui/form.h"
#include "ui/loop_clock.h"
#include "ui/renderer.h"
#include "ui/scripted_operator.h"

namespace ui {

class PAX_UI_API HeadlessRenderer final : public Renderer {
  public:
    // Virtual clocks get a limit of one hour of virtual time per form; the
    // real clock none.
    explicit HeadlessRenderer(LoopClock& clock, ScriptedOperator* op = nullptr);
    ~HeadlessRenderer() override;

    ModalResult run_modal(Form& form) override;
    MessageReply show_message(const MessageRequest& request) override;
    FileDialogReply show_file_dialog(const FileDialogRequest& request) override;
    ModelessHandle show_modeless(Form& form) override;
    void pump() override;
    void wait(std::int64_t ms) override;
    void close_modeless(ModelessHandle handle) override;

    // The longest a form may stay open, in loop-clock milliseconds, or none.
    void set_time_limit(std::optional<std::int64_t> ms) { limit_ = ms; }
    LoopClock& clock() const { return clock_; }
    ScriptedOperator* scripted_operator() const { return op_; }
    // The forms being shown, the front one last.
    const std::vector<Form*>& open_forms() const { return open_; }
    // The forms shown without blocking, in the order they were shown.
    std::vector<Form*> modeless_forms() const;

  private:
    struct TimerSlot {
        std::uint64_t arming = 0;
        bool armed = false;
        bool running = false;
        std::int64_t due = 0;       // when it fires next
        std::int64_t boundary = 0;  // the period boundary that firing belongs to
    };
    // The forms whose timers tick: the modeless ones beneath the modal stack.
    std::vector<Form*> ticking_forms() const;
    void sync_timers();
    Timer* next_timer(const std::vector<Form*>& forms, std::int64_t& due);
    void forget(Form& form);
    void fire(Timer& timer);
    void close_unattended(Form& form, const std::string& why);
    [[noreturn]] void stuck(Form& form, const std::string& why);

    LoopClock& clock_;
    ScriptedOperator* op_;
    std::optional<std::int64_t> limit_;
    std::vector<Form*> open_;
    std::vector<std::pair<ModelessHandle, Form*>> modeless_;
    ModelessHandle last_handle_ = 0;
    std::map<const Timer*, TimerSlot> slots_;
};

// The renderer used while no other is installed: real time, no operator.
PAX_UI_API HeadlessRenderer& unattended_renderer();

}  // namespace ui
