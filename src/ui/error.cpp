/*
 * Out-of-line constructors and destructors of the port's error classes, each passing its message
 * to std::runtime_error.
 */
#include "ui/error.h"

namespace ui {

Error::Error(const std::string& what) : std::runtime_error(what) {}
Error::~Error() = default;
RefusedAction::RefusedAction(const std::string& what) : Error(what) {}
RefusedAction::~RefusedAction() = default;
LoopStuck::LoopStuck(const std::string& what) : Error(what) {}
LoopStuck::~LoopStuck() = default;

}  // namespace ui
