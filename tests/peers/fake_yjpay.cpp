// A fake of the YJPAY vendor library YjPayClient.dll: yjPay records each
// request and answers from the test's script with a zero-terminated text the
// library owns until its next call.
#include <string>

#include "fake_script.h"

FAKE_EXPORT const char* yjPay(const char* request) {
    static std::string reply;
    reply = fake::answer("yjPay", request != nullptr ? request : "").text;
    return reply.c_str();
}
