// A fake of the YL vendor's mps_client.dll: MPS_Call records the request and
// writes the scripted reply into the caller's 20481-byte area.
#include "fake_insurer_text.h"
#include "fake_script.h"

FAKE_EXPORT int FAKE_CALL MPS_Call(const char* request, char* reply) {
    const fake::Reply r = fake::answer("MPS_Call", fake::text_or_null(request));
    fake::write_reply(r, reply, 20481);
    return r.result;
}
