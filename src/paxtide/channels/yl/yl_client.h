// The YL platform's vendor library pay_client.dll (in the host program's
// folder), loaded for one call and released after it.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels {

// The library's entry: a zero-terminated GBK request and an output area of
// kYlReplyArea bytes that receives the zero-terminated GBK reply.
inline constexpr std::size_t kYlReplyArea = 4097;
using PayTransEntry = int (*)(const char* request, char* reply);

// Sends AInReq, returns the library's result (-9999 when it could not be
// called) with the reply in AOutReq. DllReCode is "-9999" and DllErrMsg says
// why when the library is missing, cannot be loaded, has no entry Pay_Trans
// or failed inside. `called` (when given) says whether the request was
// handed to the library at all: after that the platform may have received
// it, whatever came back.
int Exe_YL_pay_client_Dll(std::string_view AInReq, std::string& AOutReq, std::string& DllReCode,
                          std::string& DllErrMsg, bool* called = nullptr);

}  // namespace paxtide::channels
