// The pipe-separated reply of the AHLEAN vendor library:
// "#*|status|message|...|*#". Pure text work, so that any reply the library
// writes can be read without a database or the library itself.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::ahlean {

// Field k of a pipe reply: field 0 is the frame "#*", field 1 the status,
// field 2 the message; a field the reply does not have is empty.
std::string field(std::string_view reply, int k);

struct Reply {
    std::string status;   // field 1 trimmed; "0001" when the reply has none
    std::string message;  // field 2 trimmed
};
// The status and message of a reply that is not blank.
Reply read_reply(std::string_view reply);

}  // namespace paxtide::channels::ahlean
