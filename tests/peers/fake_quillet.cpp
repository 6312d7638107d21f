// A fake of the AHLEAN vendor library Quillet.dll: His_Lean_Pay records the
// initialisation path and the request (one line each) and writes the
// scripted reply into the caller's area.
#include <string>

#include "fake_script.h"

FAKE_EXPORT int His_Lean_Pay(const char* init_path, const char* request, char* reply,
                             int reply_size) {
    const fake::Reply r =
        fake::answer("His_Lean_Pay", std::string(init_path != nullptr ? init_path : "") + "\n" +
                                         (request != nullptr ? request : ""));
    fake::write_reply(r, reply, reply_size > 0 ? static_cast<std::size_t>(reply_size) : 0);
    return r.result;
}
