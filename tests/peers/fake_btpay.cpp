// A fake of the BTPAY automation object "BytePlugin.QcScreenv1" as its Linux
// plug-in: DoAction records the action and the request (one line each) and
// answers the scripted reply; a negative scripted result answers null (the
// action failed).
#include <string>

#include "fake_script.h"

FAKE_EXPORT const char* DoAction(const char* action, const char* request) {
    static std::string reply;
    const fake::Reply r = fake::answer("DoAction", std::string(action != nullptr ? action : "") +
                                                       "\n" + (request != nullptr ? request : ""));
    if (r.result < 0) return nullptr;
    reply = r.text;
    return reply.c_str();
}
