// A fake of the YL platform's library pay_client.dll: Pay_Trans records the
// request and writes the scripted reply into the caller's 4097-byte area.
#include "fake_script.h"

FAKE_EXPORT int Pay_Trans(const char* request, char* reply) {
    const fake::Reply r = fake::answer("Pay_Trans", request != nullptr ? request : "");
    fake::write_reply(r, reply, 4097);
    return r.result;
}
