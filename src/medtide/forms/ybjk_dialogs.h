// The operator's message dialog of the insurance flows.
#pragma once

#include <string_view>

namespace medtide {

// Shows TfrmYBJKMessage with the caption, the message and the detail text.
// When the host named the form it calls from (MainFormHandle of the request),
// the dialog is created as that form's child so that it stays in front of it.
// Returns 0 once the operator has closed it.
int ShowMsgBox(std::string_view ACaption, std::string_view AErrorMsg, std::string_view ASysMsg);

}  // namespace medtide
