/*
 * Runs forms without a display on a LoopClock. run_modal pushes the form onto open_ and loops: it
 * picks the earliest of the armed timers of all ticking forms and the operator's next step,
 * advances the clock to it, runs it, and stops once the modal result is accepted or nothing can
 * close the form. Per-timer state lives in slots_, keyed by the Timer's address: sync_timers arms
 * slots from each timer's enabled flag, interval and arming count, fire moves them along their
 * beat, and forget drops them when a form leaves. pump and wait deliver the modeless forms' due
 * work, and message and file dialogs answer at once.
 */
#include "ui/headless_renderer.h"

#include <algorithm>
#include <string>

#include "ui/error.h"
#include "ui/prompts.h"

namespace ui {
namespace {

// One hour of virtual time, 3,600,000 ms, as the per-form limit.
constexpr std::int64_t kVirtualLimitMs = 60 * 60 * 1000;

std::string answer_note(AnswerSource source) {
    return source == AnswerSource::script ? "scripted" : "default answer";
}

}  // namespace

HeadlessRenderer::HeadlessRenderer(LoopClock& clock, ScriptedOperator* op)
    : clock_(clock), op_(op) {
    // A real clock starts with no limit; set_time_limit can still give it one.
    if (clock.is_virtual()) limit_ = kVirtualLimitMs;
}

HeadlessRenderer::~HeadlessRenderer() {
    // Forms still shown would otherwise come back to a renderer that is gone.
    for (auto& [handle, form] : modeless_) form->modeless_gone();
}

ModalResult HeadlessRenderer::run_modal(Form& form) {
    // open_ is a stack. A nested run_modal pushes above this form and its Leave pops it first, so
    // pop_back here always removes this form.
    open_.push_back(&form);
    // Whatever way the loop ends (also by an exception from a handler), the
    // form's timers and scene are released and it leaves the stack.
    struct Leave {
        HeadlessRenderer& r;
        Form& f;
        ~Leave() {
            r.forget(f);
            r.open_.pop_back();
        }
    } leave{*this, form};

    form.notify_shown();
    const std::int64_t shown_at = clock_.now_ms();
    if (op_ != nullptr) op_->form_shown(form, shown_at);

    for (;;) {
        // Checked before any waiting, so a result set during on_show ends the loop at once. A
        // refused close puts the result back to mrNone and the loop goes on.
        if (form.modal_result() != mrNone && form.accept_close()) return form.modal_result();

        sync_timers();
        std::int64_t timer_due = 0;
        Timer* timer = next_timer(ticking_forms(), timer_due);
        std::int64_t modal_due = 0;
        // Only the timers of the modal stack count here, so a modeless form's timer cannot keep a
        // modal form waiting forever.
        const bool modal_timer = next_timer(open_, modal_due) != nullptr;
        const std::optional<std::int64_t> step_due =
            op_ != nullptr ? op_->next_due(form) : std::nullopt;
        if (!modal_timer && !step_due) {
            const std::string why = "no timer is running and no scripted step is left";
            // stuck never returns, so close_unattended is reached only on the real clock.
            if (clock_.is_virtual()) stuck(form, why);
            close_unattended(form, why);
            return form.modal_result();
        }
        // A step due at the same moment as a timer runs after it, because the comparison is
        // strict.
        const bool step_first = step_due && (timer == nullptr || *step_due < timer_due);
        const std::int64_t due = step_first ? *step_due : timer_due;
        // Measured from when the form was shown. With the one-hour limit, shown at 1000 and next
        // due at 3,601,500, the gap of 3,600,500 ms is over the limit: the clock goes to 3,601,000
        // and the form gives up.
        if (limit_ && due - shown_at > *limit_) {
            clock_.wait_until(shown_at + *limit_);
            const std::string why = "it is still open after " + std::to_string(*limit_) + " ms";
            if (clock_.is_virtual()) stuck(form, why);
            close_unattended(form, why);
            return form.modal_result();
        }
        clock_.wait_until(due);
        if (step_first) {
            op_->run_next(form);
        } else {
            fire(*timer);
        }
        // Any handler may have changed controls, so every ticking form is laid out again after
        // each step.
        for (Form* f : ticking_forms()) f->realign();
    }
}

std::vector<Form*> HeadlessRenderer::ticking_forms() const {
    std::vector<Form*> forms = modeless_forms();
    // Modeless forms first, then the modal stack bottom to top. With strict comparisons in
    // next_timer, ties go to the lowest form.
    forms.insert(forms.end(), open_.begin(), open_.end());
    return forms;
}

std::vector<Form*> HeadlessRenderer::modeless_forms() const {
    std::vector<Form*> forms;
    for (const auto& [handle, form] : modeless_) forms.push_back(form);
    return forms;
}

void HeadlessRenderer::forget(Form& form) {
    // Dropping the slots makes the timers arm afresh if the form is shown again.
    for (const auto& t : form.timers()) slots_.erase(t.get());
    if (op_ != nullptr) op_->form_closed(form);
}

ModelessHandle HeadlessRenderer::show_modeless(Form& form) {
    const ModelessHandle handle = ++last_handle_;
    // Registered before notify_shown so the form already counts as shown while its on_show runs.
    // If that throws, the entry and its slots are removed before the exception goes on.
    modeless_.emplace_back(handle, &form);
    try {
        form.notify_shown();
    } catch (...) {
        close_modeless(handle);
        throw;
    }
    // Its timers count from now, as a window's do from when it is shown.
    sync_timers();
    if (op_ != nullptr) op_->form_shown(form, clock_.now_ms());
    return handle;
}

void HeadlessRenderer::wait(std::int64_t ms) {
    // Notices tick on the way, each at its own time.
    const std::int64_t until = clock_.now_ms() + ms;
    for (;;) {
        pump();
        const std::int64_t now = clock_.now_ms();
        if (now >= until) return;
        // The clock moves at most 100 ms between pumps. wait(250) from 0 pumps at 0, 100, 200 and
        // 250, and a timer due at 150 is delivered at 200.
        clock_.wait_until(std::min(until, now + 100));
    }
}

void HeadlessRenderer::pump() {
    // What is due now is delivered once; a timer that falls due again while
    // this runs waits for the next pump, as window messages wait for the
    // next look at the queue.
    std::vector<const Timer*> fired;
    for (;;) {
        sync_timers();
        const std::int64_t now = clock_.now_ms();
        Form* step_form = nullptr;
        for (const auto& [handle, form] : modeless_) {
            const auto due = op_ != nullptr ? op_->next_due(*form) : std::nullopt;
            // Only the first modeless form with a due step is taken; its step runs only when no
            // timer is due.
            if (due && *due <= now) {
                step_form = form;
                break;
            }
        }
        std::vector<Form*> forms = modeless_forms();
        Timer* timer = nullptr;
        std::int64_t due = 0;
        for (Form* f : forms) {
            for (const auto& t : f->timers()) {
                const TimerSlot& s = slots_[t.get()];
                if (!s.armed || s.running || s.due > now) continue;
                if (std::find(fired.begin(), fired.end(), t.get()) != fired.end()) continue;
                // The earliest due timer of a modeless form is taken first, whatever the step's
                // time. Modal forms' timers are left to their run_modal loop.
                if (timer == nullptr || s.due < due) timer = t.get(), due = s.due;
            }
        }
        if (timer != nullptr) {
            fired.push_back(timer);
            fire(*timer);
        } else if (step_form != nullptr) {
            op_->run_next(*step_form);
        } else {
            break;
        }
        for (Form* f : modeless_forms()) f->realign();
    }
}

void HeadlessRenderer::close_modeless(ModelessHandle handle) {
    const auto it = std::find_if(modeless_.begin(), modeless_.end(),
                                 [handle](const auto& m) { return m.first == handle; });
    if (it == modeless_.end()) return;
    Form& form = *it->second;
    modeless_.erase(it);
    forget(form);
}

void HeadlessRenderer::sync_timers() {
    const std::int64_t now = clock_.now_ms();
    for (Form* f : ticking_forms()) {
        for (const auto& t : f->timers()) {
            TimerSlot& s = slots_[t.get()];
            // Switching a timer off, or giving it an interval of zero or less, disarms it without
            // touching its due time.
            if (!t->enabled() || t->interval() <= 0) {
                s.armed = false;
            } else if (!s.armed || s.arming != t->arming()) {
                s.armed = true;
                s.arming = t->arming();
                // Armed counting from now: interval 500 armed at 1200 gives due and boundary 1700.
                // A timer already armed with the same arming count keeps its beat.
                s.due = s.boundary = now + t->interval();
            }
        }
    }
}

Timer* HeadlessRenderer::next_timer(const std::vector<Form*>& forms, std::int64_t& due) {
    Timer* best = nullptr;
    for (Form* f : forms) {
        for (const auto& t : f->timers()) {
            const TimerSlot& s = slots_[t.get()];
            // A running timer is one whose handler is still on the stack, for instance one that
            // opened a nested modal form, so it cannot fire inside itself.
            if (!s.armed || s.running) continue;
            if (best == nullptr || s.due < due) {
                best = t.get();
                due = s.due;
            }
        }
    }
    return best;
}

void HeadlessRenderer::fire(Timer& timer) {
    // Copied before the handler runs, because the handler may re-arm the slot or erase it by
    // closing its form.
    const TimerSlot before = slots_[&timer];
    const std::int64_t fired_at = clock_.now_ms();
    slots_[&timer].running = true;
    struct Done {
        HeadlessRenderer& r;
        Timer& t;
        ~Done() {
            // Looked up again because the slot may be gone. The guard clears the flag even when
            // the handler throws.
            if (auto it = r.slots_.find(&t); it != r.slots_.end()) it->second.running = false;
        }
    } done{*this, timer};
    if (timer.on_timer) timer.on_timer();

    const auto it = slots_.find(&timer);
    // The form was closed and forgotten inside the handler, so there is nothing to reschedule.
    if (it == slots_.end()) return;
    TimerSlot& s = it->second;
    // A handler that switched the timer off (and on) has restarted it; the
    // next sync arms it afresh.
    if (!s.armed || s.arming != timer.arming() || timer.interval() <= 0) return;
    const std::int64_t period = timer.interval();
    const std::int64_t done_at = clock_.now_ms();
    // This tick used up every boundary up to when it was delivered.
    const std::int64_t next =
        before.boundary + period * ((fired_at - before.boundary) / period + 1);
    if (next > done_at) {
        s.due = s.boundary = next;
    } else {
        // Boundaries passed while the handler ran: one tick right away.
        s.due = done_at;
        // Handler ended at 2300 with next 2000: it fires again at 2300, and the boundary stays at
        // 2000 + 500 × 0 = 2000, so the following tick is at 2500.
        s.boundary = next + period * ((done_at - next) / period);
    }
}

void HeadlessRenderer::close_unattended(Form& form, const std::string& why) {
    report_to_sink("form " + form.name() + " [" + form.caption + "] closed unattended with " +
                   std::string(to_string(form.default_result)) + ": " + why);
    form.set_modal_result(form.default_result);
    // Nobody is there to change the form's mind, so a refusing close query
    // cannot keep it open.
    if (!form.accept_close()) form.set_modal_result(form.default_result);
}

void HeadlessRenderer::stuck(Form& form, const std::string& why) {
    const std::string message =
        "form " + form.name() + " [" + form.caption + "] cannot be closed: " + why;
    // The operator hears of the problem before the LoopStuck exception leaves the loop.
    if (op_ != nullptr) op_->note_problem(message);
    throw LoopStuck(message);
}

MessageReply HeadlessRenderer::show_message(const MessageRequest& request) {
    // Without an operator, or when it has no answer, the request's default answer is used and the
    // sink says so.
    MessageReply reply{request.default_answer, AnswerSource::default_answer};
    if (op_ != nullptr) {
        if (const auto answer = op_->answer_for(request)) reply = {*answer, AnswerSource::script};
    }
    report_to_sink(std::string(request.question ? "question" : "message box") + " [" +
                   request.caption + "] " + request.text + " -> " +
                   std::string(to_string(reply.answer)) + " (" + answer_note(reply.source) + ")");
    return reply;
}

FileDialogReply HeadlessRenderer::show_file_dialog(const FileDialogRequest& request) {
    FileDialogReply reply{std::nullopt, AnswerSource::default_answer};
    if (op_ != nullptr) {
        // A scripted reply replaces the whole reply, its source included; an empty path is
        // reported as cancelled.
        if (auto scripted = op_->file_for(request)) reply = std::move(*scripted);
    }
    report_to_sink("file dialog [" + request.title + "] -> " +
                   (reply.path ? *reply.path : std::string("cancelled")) + " (" +
                   answer_note(reply.source) + ")");
    return reply;
}

HeadlessRenderer& unattended_renderer() {
    // Function-local statics: the clock and renderer are built on the first call and shared from
    // then on.
    static RealTimeClock clock;
    static HeadlessRenderer renderer(clock);
    return renderer;
}

}  // namespace ui
