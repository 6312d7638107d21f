// A test's stand-in for the person at the screen. The script says, per form
// name, what to do once that form is shown (or so many milliseconds after,
// on the virtual clock), and how to answer message boxes, questions and file
// dialogs in the order they come. Steps act through ui::input, so they run
// the handlers a real click or key would, and a step a user could not take
// (a click on a disabled button) fails the test.
//
//   ScriptedOperator op;
//   op.when_shown("TFrmPayWaiting").after(5000).click("Bt_QXZF");
//   op.answer(mrYes, "取消等待");
//
// Whatever the script did not use, or found out of place, stays listed in
// remaining() and problems().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/api.h"
#include "ui/form.h"
#include "ui/modal_result.h"
#include "ui/renderer.h"

namespace ui {

class PAX_UI_API ScriptedOperator {
  public:
    // The steps for one showing of a form. Steps run in the order written;
    // each runs at the time set by the latest after()/at() before it (at show
    // time when there is none).
    class PAX_UI_API Scene {
      public:
        explicit Scene(std::string form_name);

        // Following steps run `ms` after the form was shown.
        Scene& after(std::int64_t ms);
        // Following steps run at virtual time `ms` (or at once if it is past).
        Scene& at(std::int64_t ms);

        Scene& click(std::string control);
        Scene& type(std::string edit, std::string text);
        // A character key (Enter is '\r', Esc is 27) on a control, or on the
        // focused control when `control` is empty.
        Scene& key(std::string control, char ch);
        Scene& key_down(std::string control, int key);
        Scene& tick(std::string check_box);
        Scene& choose(std::string combo_box, int index);
        Scene& choose(std::string combo_box, std::string item);
        Scene& select(std::string grid, int row);
        // The title bar's close box.
        Scene& close();
        // Anything else, e.g. a check of what the form shows at that moment.
        Scene& run(std::string description, std::function<void(Form&)> action);

        const std::string& form_name() const { return form_name_; }

      private:
        friend class ScriptedOperator;
        struct Step {
            bool absolute = false;
            std::int64_t time = 0;
            std::string description;
            std::function<void(Form&)> action;
        };
        Scene& add(std::string description, std::function<void(Form&)> action);

        std::string form_name_;
        bool absolute_ = false;
        std::int64_t time_ = 0;
        std::vector<Step> steps_;
        std::size_t next_ = 0;
        Form* form_ = nullptr;  // while bound to a showing
        std::int64_t shown_at_ = 0;
        bool used_ = false;  // bound once; later showings take the next scene
    };

    ScriptedOperator();
    ~ScriptedOperator();
    ScriptedOperator(const ScriptedOperator&) = delete;
    ScriptedOperator& operator=(const ScriptedOperator&) = delete;

    // A new scene for the next showing of the form named so; scenes for the
    // same form are used in the order they were written.
    Scene& when_shown(std::string form_name);

    // The next message box or question gets this answer. With expect_text
    // set, a message whose text does not contain it is out of place: it is
    // noted in problems(), takes its default answer, and the scripted answer
    // waits for the next one.
    ScriptedOperator& answer(ModalResult answer, std::string expect_text = {});
    // answer(mrOk, ...) for a plain message box.
    ScriptedOperator& acknowledge(std::string expect_text = {});
    // The next file dialog chooses this path, or is cancelled.
    ScriptedOperator& choose_file(std::string path);
    ScriptedOperator& cancel_file_dialog();

    // Steps, answers and file choices not used, one description each.
    std::vector<std::string> remaining() const;
    // Refused actions, out-of-place messages, stuck loops.
    const std::vector<std::string>& problems() const { return problems_; }
    void note_problem(std::string problem);

    // For the headless renderer.
    void form_shown(Form& form, std::int64_t now);
    void form_closed(Form& form);
    // When the next step for this form is due, if there is one.
    std::optional<std::int64_t> next_due(const Form& form) const;
    // Runs the next step for this form. A refused action is noted and thrown.
    void run_next(Form& form);
    // The scripted answer for a message, or nothing (take the default).
    std::optional<ModalResult> answer_for(const MessageRequest& request);
    // The scripted file choice, or nothing (cancel).
    std::optional<FileDialogReply> file_for(const FileDialogRequest& request);

  private:
    Scene* scene_of(const Form& form) const;

    struct Answer {
        ModalResult answer;
        std::string expect_text;
    };
    std::deque<Scene> scenes_;
    std::deque<Answer> answers_;
    std::deque<std::optional<std::string>> files_;
    std::vector<std::string> problems_;
};

}  // namespace ui
