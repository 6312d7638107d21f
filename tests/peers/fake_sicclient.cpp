// A fake of the YH vendor's SicClient.dll. Each entry point records its
// arguments (one per line) and answers from the test's script:
//   sic_SetServerAddr / sic_SetServerAddrPre: reply "warning|error" into the
//     two 2049-byte areas, result the status;
//   ykt_readcard_dev_info: reply into the 20481-byte area, result the status;
//   sicTrans: reply into the 20481-byte area; its status text is "0000" for
//     result 0, the result's digits otherwise, and lives in the library.
#include <string>

#include "fake_insurer_text.h"
#include "fake_script.h"

namespace {

constexpr std::size_t kReplyArea = 20481;
constexpr std::size_t kServerTextArea = 2049;

char status_text[32];

int server_address(const char* entry, const char* address, const char* port, char* warning,
                   char* error) {
    const fake::Reply r =
        fake::answer(entry, fake::text_or_null(address) + "\n" + fake::text_or_null(port));
    const auto texts = fake::fields(r.text);
    fake::write_field(warning, kServerTextArea, fake::field(texts, 0));
    fake::write_field(error, kServerTextArea, fake::field(texts, 1));
    return r.result;
}

}  // namespace

FAKE_EXPORT int FAKE_CALL sic_SetServerAddr(const char* address, const char* port, char* warning,
                                            char* error) {
    return server_address("sic_SetServerAddr", address, port, warning, error);
}

FAKE_EXPORT int FAKE_CALL sic_SetServerAddrPre(const char* address, const char* port, char* warning,
                                               char* error) {
    return server_address("sic_SetServerAddrPre", address, port, warning, error);
}

FAKE_EXPORT int FAKE_CALL ykt_readcard_dev_info(const char* parameters, char* reply) {
    const fake::Reply r = fake::answer("ykt_readcard_dev_info", fake::text_or_null(parameters));
    fake::write_reply(r, reply, kReplyArea);
    return r.result;
}

FAKE_EXPORT const char* FAKE_CALL sicTrans(const char* request, char* reply) {
    const fake::Reply r = fake::answer("sicTrans", fake::text_or_null(request));
    fake::write_reply(r, reply, kReplyArea);
    std::snprintf(status_text, sizeof status_text, r.result == 0 ? "0000" : "%d", r.result);
    return status_text;
}
