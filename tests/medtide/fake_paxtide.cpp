// A stand-in for the payment library's His_Three_PayPublic that answers with
// what it was given, so that a test sees exactly which arguments crossed:
// ReturnDDLSH0 = the key text, ReturnCode = operator name "|" version code,
// ReturnErrMsg = second text "|" operator "|" department "|" the three
// capacities. Result 1 when the window is 7 and the connection is live.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "paxtide.h"

namespace {

void write(PAX_TEXT_OUT out, PAX_CAPACITY capacity, const std::string& gbk) {
    const std::size_t n = std::min<std::size_t>(gbk.size(), capacity > 0 ? capacity : 0);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, gbk.data(), n);
}

std::string counted(PAX_TEXT text) {
    return text == nullptr ? "" : std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

extern "C" PAX_API int32_t PAX_CALL His_Three_PayPublic(
    PAX_HWND HNDL00, PAX_HISDB HISDb, PAX_TEXT PXTDM00, double PCZY000, PAX_TEXT PCZYXM0,
    double pCZYKS0, PAX_CTEXT InParameter, PAX_CTEXT InOther, PAX_TEXT_OUT ReturnDDLSH0,
    PAX_CAPACITY ReturnDDLSH0_capacity, PAX_TEXT_OUT ReturnCode, PAX_CAPACITY ReturnCode_capacity,
    PAX_TEXT_OUT ReturnErrMsg, PAX_CAPACITY ReturnErrMsg_capacity) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "|%g|%g|%d,%d,%d", PCZY000, pCZYKS0,
                  ReturnDDLSH0_capacity, ReturnCode_capacity, ReturnErrMsg_capacity);
    write(ReturnDDLSH0, ReturnDDLSH0_capacity, InParameter);
    write(ReturnCode, ReturnCode_capacity, counted(PCZYXM0) + "|" + counted(PXTDM00));
    write(ReturnErrMsg, ReturnErrMsg_capacity, std::string(InOther) + numbers);
    return HNDL00 == 7 && hisdb_is_valid(HISDb) ? 1 : 2;
}
