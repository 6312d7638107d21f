/*
 * Records a test's script and plays it back for the headless renderer. The Scene builders turn
 * each action into a Step that holds its timing and a description. form_shown binds the first
 * unused scene of the form's name to that showing; next_due and run_next then let the renderer run
 * its steps one at a time on the virtual clock, and form_closed unbinds the scene. Message boxes
 * and file dialogs consume queued answers in order, and whatever is left unused or refused ends up
 * in remaining() and problems().
 */
#include "ui/scripted_operator.h"

#include <algorithm>

#include "ui/error.h"
#include "ui/input.h"

namespace ui {
namespace {

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

ScriptedOperator::Scene::Scene(std::string form_name) : form_name_(std::move(form_name)) {}

// Sets the timing only for steps added later; steps already added keep theirs.
ScriptedOperator::Scene& ScriptedOperator::Scene::after(std::int64_t ms) {
    absolute_ = false;
    time_ = ms;
    return *this;
}

ScriptedOperator::Scene& ScriptedOperator::Scene::at(std::int64_t ms) {
    absolute_ = true;
    time_ = ms;
    return *this;
}

ScriptedOperator::Scene& ScriptedOperator::Scene::add(std::string description,
                                                      std::function<void(Form&)> action) {
    // The description is fixed when the step is added: for example, after(5000).click("OK") gives
    // "after 5000 ms: click OK".
    const std::string when = (absolute_ ? "at " : "after ") + std::to_string(time_) + " ms: ";
    steps_.push_back(Step{absolute_, time_, when + description, std::move(action)});
    return *this;
}

ScriptedOperator::Scene& ScriptedOperator::Scene::click(std::string control) {
    // The control is looked up by name when the step runs, not when the script is written.
    return add("click " + control, [control](Form& f) { input::click(f.find<Control>(control)); });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::type(std::string edit, std::string text) {
    return add("type " + quoted(text) + " into " + edit,
               [edit, text](Form& f) { input::type(f.find<Edit>(edit), text); });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::key(std::string control, char ch) {
    // The character is described by its unsigned code, so Enter reads as key 13.
    return add("key " + std::to_string(static_cast<unsigned char>(ch)) + " on " +
                   (control.empty() ? std::string("the focused control") : control),
               [control, ch](Form& f) {
                   input::key(f, control.empty() ? nullptr : &f.find<Control>(control), ch);
               });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::key_down(std::string control, int key) {
    return add("key down " + std::to_string(key) + " on " +
                   (control.empty() ? std::string("the focused control") : control),
               [control, key](Form& f) {
                   input::key_down(f, control.empty() ? nullptr : &f.find<Control>(control), key);
               });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::tick(std::string check_box) {
    return add("tick " + check_box,
               [check_box](Form& f) { input::tick(f.find<CheckBox>(check_box)); });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::choose(std::string combo_box, int index) {
    return add("choose item " + std::to_string(index) + " in " + combo_box,
               [combo_box, index](Form& f) { input::choose(f.find<ComboBox>(combo_box), index); });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::choose(std::string combo_box, std::string item) {
    return add("choose " + quoted(item) + " in " + combo_box, [combo_box, item](Form& f) {
        input::choose(f.find<ComboBox>(combo_box), std::string_view(item));
    });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::select(std::string grid, int row) {
    return add("select row " + std::to_string(row) + " in " + grid,
               [grid, row](Form& f) { input::select(f.find<Grid>(grid), row); });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::close() {
    return add("close the form", [](Form& f) { input::system_close(f); });
}

ScriptedOperator::Scene& ScriptedOperator::Scene::run(std::string description,
                                                      std::function<void(Form&)> action) {
    return add(std::move(description), std::move(action));
}

ScriptedOperator::ScriptedOperator() = default;
ScriptedOperator::~ScriptedOperator() = default;

ScriptedOperator::Scene& ScriptedOperator::when_shown(std::string form_name) {
    // A deque keeps the references returned by earlier when_shown calls valid as more scenes are
    // added.
    return scenes_.emplace_back(std::move(form_name));
}

ScriptedOperator& ScriptedOperator::answer(ModalResult answer, std::string expect_text) {
    answers_.push_back(Answer{answer, std::move(expect_text)});
    return *this;
}

ScriptedOperator& ScriptedOperator::acknowledge(std::string expect_text) {
    return answer(mrOk, std::move(expect_text));
}

ScriptedOperator& ScriptedOperator::choose_file(std::string path) {
    files_.emplace_back(std::move(path));
    return *this;
}

ScriptedOperator& ScriptedOperator::cancel_file_dialog() {
    files_.emplace_back(std::nullopt);
    return *this;
}

std::vector<std::string> ScriptedOperator::remaining() const {
    std::vector<std::string> out;
    for (const Scene& s : scenes_) {
        // A scene still bound means its form is open; one used but unbound had its form closed
        // before its steps ran out.
        const char* why = s.form_ != nullptr ? " (form still open)"
                          : s.used_          ? " (form closed first)"
                                             : " (form never shown)";
        // Only the steps from next_ onward are left: with three steps and next_ at 1, two lines
        // are listed.
        for (std::size_t i = s.next_; i < s.steps_.size(); ++i) {
            out.push_back(s.form_name_ + ": " + s.steps_[i].description + why);
        }
    }
    for (const Answer& a : answers_) {
        out.push_back("answer " + std::string(to_string(a.answer)) +
                      (a.expect_text.empty() ? "" : " to " + quoted(a.expect_text)));
    }
    for (const auto& f : files_) {
        out.push_back(f ? "choose file " + quoted(*f) : std::string("cancel a file dialog"));
    }
    return out;
}

void ScriptedOperator::note_problem(std::string problem) {
    problems_.push_back(std::move(problem));
}

ScriptedOperator::Scene* ScriptedOperator::scene_of(const Form& form) const {
    for (const Scene& s : scenes_) {
        if (s.form_ == &form) return const_cast<Scene*>(&s);
    }
    return nullptr;
}

void ScriptedOperator::form_shown(Form& form, std::int64_t now) {
    for (Scene& s : scenes_) {
        // Takes the first unused scene in written order, so two scenes for one form name serve its
        // first and second showings; a form with no free scene gets no steps.
        if (!s.used_ && s.form_name_ == form.name()) {
            s.used_ = true;
            s.form_ = &form;
            s.shown_at_ = now;
            return;
        }
    }
}

void ScriptedOperator::form_closed(Form& form) {
    // The scene stays used, so a later showing of the same form takes the next scene.
    if (Scene* s = scene_of(form)) s->form_ = nullptr;
}

std::optional<std::int64_t> ScriptedOperator::next_due(const Form& form) const {
    const Scene* s = scene_of(form);
    if (s == nullptr || s->next_ >= s->steps_.size()) return std::nullopt;
    const Scene::Step& step = s->steps_[s->next_];
    // Relative times count from the showing: a form shown at 1200 with after(5000) gives 6200. An
    // at() time already past is returned as it is.
    return step.absolute ? step.time : s->shown_at_ + step.time;
}

void ScriptedOperator::run_next(Form& form) {
    Scene* s = scene_of(form);
    if (s == nullptr || s->next_ >= s->steps_.size()) return;
    // next_ advances before the action runs, so a throwing step is neither retried nor listed in
    // remaining().
    const Scene::Step& step = s->steps_[s->next_++];
    try {
        step.action(form);
    } catch (const Error& e) {
        note_problem(form.name() + ": " + step.description + ": " + e.what());
        // Rethrown after noting, so the test fails and problems() keeps the step's context.
        throw;
    }
}

std::optional<ModalResult> ScriptedOperator::answer_for(const MessageRequest& request) {
    if (answers_.empty()) return std::nullopt;
    const Answer next = answers_.front();
    const std::string what = (request.question ? "question " : "message box ") +
                             quoted(request.caption) + " " + quoted(request.text);
    // An empty expect_text matches any text; a mismatch leaves the answer queued for the next
    // message.
    if (!next.expect_text.empty() && request.text.find(next.expect_text) == std::string::npos) {
        note_problem("unexpected " + what + " while the script expected one containing " +
                     quoted(next.expect_text));
        return std::nullopt;
    }
    // Popped before the button check, so an answer the buttons lack is consumed and the message
    // takes its default.
    answers_.pop_front();
    const auto offered = offered_answers(request.buttons);
    if (std::find(offered.begin(), offered.end(), next.answer) == offered.end()) {
        note_problem("the script answered " + std::string(to_string(next.answer)) + " to " + what +
                     ", which has no such button");
        return std::nullopt;
    }
    return next.answer;
}

std::optional<FileDialogReply> ScriptedOperator::file_for(const FileDialogRequest&) {
    if (files_.empty()) return std::nullopt;
    // A queued nullopt becomes a reply with no path, a cancel credited to the script; an empty
    // queue returns nothing instead.
    FileDialogReply reply{files_.front(), AnswerSource::script};
    files_.pop_front();
    return reply;
}

}  // namespace ui
