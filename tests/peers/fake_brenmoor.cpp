// A fake of the AHUNION bank-terminal library Brenmoor.dll: His_Union_Pay
// records the request and writes the scripted reply into the caller's area.
#include "fake_script.h"

FAKE_EXPORT int His_Union_Pay(const char* request, char* reply, int reply_size) {
    const fake::Reply r = fake::answer("His_Union_Pay", request != nullptr ? request : "");
    fake::write_reply(r, reply, reply_size > 0 ? static_cast<std::size_t>(reply_size) : 0);
    return r.result;
}
