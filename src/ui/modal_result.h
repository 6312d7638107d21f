// The result of a modal form and the answer of a message box share one set of
// values, numbered as the hosts number them (OK is 1, Cancel is 2), because
// callers compare and pass them on as integers.
#pragma once

#include <string_view>

#include "ui/api.h"

namespace ui {

enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
};

// "OK", "Cancel", "Yes" ... for logs and test messages.
PAX_UI_API std::string_view to_string(ModalResult r);

}  // namespace ui
