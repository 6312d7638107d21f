/*
 * Names each modal result for logs and test messages; a value outside the enumerators, such as an
 * integer from a host, falls through to "?".
 */
#include "ui/modal_result.h"

namespace ui {

std::string_view to_string(ModalResult r) {
    switch (r) {
        case mrNone:
            return "None";
        case mrOk:
            return "OK";
        case mrCancel:
            return "Cancel";
        case mrAbort:
            return "Abort";
        case mrRetry:
            return "Retry";
        case mrIgnore:
            return "Ignore";
        case mrYes:
            return "Yes";
        case mrNo:
            return "No";
        case mrClose:
            return "Close";
    }
    return "?";
}

}  // namespace ui
