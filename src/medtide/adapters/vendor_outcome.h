// What an insurer adapter hands back to the settlement flow besides its truth
// value: the reply (the detail the flow shows), the text of a failure that
// did not come from the insurer, and the insurer's return code and message,
// at most 255 bytes each. The flow passes the context's MsgStr, ErrStr,
// ReCode and ERRMSG.
#pragma once

#include <string>

#include "common/bounded_text.h"

namespace medtide::adapters {

struct VendorOutcome {
    std::string& MsgStr;
    std::string& ErrStr;
    text::Counted& ReCode;
    text::Counted& ERRMSG;

    void clear() {
        MsgStr.clear();
        ErrStr.clear();
        ReCode.clear();
        ERRMSG.clear();
    }
    // A failure of ours (a library missing, the operator cancelling, the
    // hospital's records): the code and the text, also as the error text.
    bool fail(std::string_view code, std::string_view message, std::string_view detail = {}) {
        ReCode = code;
        ERRMSG = message;
        ErrStr = std::string(message);
        if (!detail.empty()) MsgStr = std::string(detail);
        return false;
    }
};

}  // namespace medtide::adapters
