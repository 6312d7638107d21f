// Errors of the user-interface port. They carry the form and control names so
// that a failing scripted test says what went wrong where.
#pragma once

#include <stdexcept>
#include <string>

#include "ui/api.h"

namespace ui {

// Misuse of the form model: an unknown control name, a duplicate name, a
// control of another kind than asked for, focusing a hidden control.
class PAX_UI_API Error : public std::runtime_error {
  public:
    explicit Error(const std::string& what);
    ~Error() override;
};

// An operator action the control cannot take: a click on a disabled or hidden
// button, typing into a read-only edit, the system close of a form whose close
// command is greyed. A real user could not have done it, so a script that
// tries is wrong.
class PAX_UI_API RefusedAction : public Error {
  public:
    explicit RefusedAction(const std::string& what);
    ~RefusedAction() override;
};

// A modal loop on the virtual clock that can never end (no timer running and
// no scripted step left) or that ran past its time limit.
class PAX_UI_API LoopStuck : public Error {
  public:
    explicit LoopStuck(const std::string& what);
    ~LoopStuck() override;
};

}  // namespace ui
