// A fake of the hospital platform's client library: the entry point payTrans
// records each request and answers from the test's script, writing the reply
// into the caller's 20481-byte output area. Built twice: as the client, and
// (FAKE_PAYCLIENT_WITHOUT_ENTRY) as a library that lacks the entry point.
#include <cstddef>

#include "fake_script.h"

#if defined(_WIN32)
#define FAKE_CALL __stdcall
#else
#define FAKE_CALL
#endif

#if !defined(FAKE_PAYCLIENT_WITHOUT_ENTRY)
namespace {
// The size of the output area every caller of payTrans provides.
constexpr std::size_t kReplyArea = 20481;
}  // namespace

FAKE_EXPORT int FAKE_CALL payTrans(const char* request, char* reply) {
    const fake::Reply r = fake::answer("payTrans", request != nullptr ? request : "");
    fake::write_reply(r, reply, kReplyArea);
    return r.result;
}
#endif
