// A fake of the 健康通 platform's client MstClient.dll. mst_SetServerAddr
// records "address|port" and answers the scripted result.
// mst_downloadbilldata records its five inputs joined by '|' and fills its
// five output buffers from the scripted reply: the total, the file name, the
// statement lines, the warning and the error, separated by '\x1e' (the
// directive "!fill" as the lines fills their whole buffer without a zero).
// It writes first the statement file the test queued. Built twice: as the
// client, and (FAKE_MST_WITHOUT_ADDRESS) without mst_SetServerAddr.
#include <cstddef>
#include <string>

#include "statement_file_script.h"

#if defined(_WIN32)
#define FAKE_CALL __stdcall
#else
#define FAKE_CALL
#endif

namespace {

constexpr std::size_t kAreas[] = {32, 256, 4194304, 1024, 1024};

std::string text(const char* s) {
    return s != nullptr ? s : "";
}

}  // namespace

#if !defined(FAKE_MST_WITHOUT_ADDRESS)
FAKE_EXPORT int FAKE_CALL mst_SetServerAddr(const char* address, int port) {
    return fake::answer("mst_SetServerAddr", text(address) + "|" + std::to_string(port)).result;
}
#endif

FAKE_EXPORT int FAKE_CALL mst_downloadbilldata(const char* deptId, const char* deptKey,
                                               const char* termId, const char* billType,
                                               const char* billDate, char* total, char* fileName,
                                               char* content, char* warning, char* error) {
    fake::write_scripted_file("mst_downloadbilldata");
    const fake::Reply r = fake::answer("mst_downloadbilldata",
                                       text(deptId) + "|" + text(deptKey) + "|" + text(termId) +
                                           "|" + text(billType) + "|" + text(billDate));
    char* areas[] = {total, fileName, content, warning, error};
    std::string rest = r.text;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t end = rest.find('\x1e');
        fake::write_reply({rest.substr(0, end), 0}, areas[i], kAreas[i]);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    return r.result;
}
