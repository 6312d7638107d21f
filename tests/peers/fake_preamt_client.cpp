// A fake of the regional deposit platform's client FZ_PreAmtClient.dll: the
// entry point PreAmtTrans records each request and answers from the test's
// script into the caller's 16 MiB output area, writing first the statement
// file the test queued (statement_file_script.h). Built twice: as the
// client, and (FAKE_PREAMT_WITHOUT_ENTRY) as a library that lacks the entry.
#include <cstddef>

#include "statement_file_script.h"

#if defined(_WIN32)
#define FAKE_CALL __stdcall
#else
#define FAKE_CALL
#endif

#if !defined(FAKE_PREAMT_WITHOUT_ENTRY)
namespace {
constexpr std::size_t kReplyArea = 16777216;
}  // namespace

FAKE_EXPORT int FAKE_CALL PreAmtTrans(const char* request, char* reply) {
    fake::write_scripted_file("PreAmtTrans");
    const fake::Reply r = fake::answer("PreAmtTrans", request != nullptr ? request : "");
    fake::write_reply(r, reply, kReplyArea);
    return r.result;
}
#endif
