// Reading the YH platform's replies as the platform client hands them over:
// the first `length` bytes (GBK) of the reply, a JSON object naming its
// respCode. Free of the database and the client, so that any reply can be
// read on its own.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::yh {

// What the part of the reply that counts says. `read` is false (and both
// texts empty) when that part is not a JSON object naming its code: the
// reply says nothing readable. Texts trimmed.
struct Reply {
    bool read = false;
    std::string respCode, respMsg;
};
Reply read_reply(std::string_view reply, int length);

}  // namespace paxtide::channels::yh
