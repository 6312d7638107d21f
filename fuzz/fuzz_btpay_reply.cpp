// The BTPAY vendor object's "<xml>" reply: the result code and message of a
// payment or a refund, and the element a returned field row names.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/channels/btpay/btpay_reply.h"
#include "paxtide/channels/whole_number.h"

namespace btpay = paxtide::channels::btpay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool refund = in.ConsumeBool();
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    // The object answers zero-terminated GBK.
    const std::string reply = text::gbk_to_utf8(bytes.c_str());

    const btpay::Reply r = btpay::read_reply(reply, refund);
    FUZZ_CHECK(r.code == btpay::reply_element(reply, btpay::tags(refund).code));
    FUZZ_CHECK(r.status == paxtide::channels::int_or(r.code, 0));
    if (r.code.empty()) FUZZ_CHECK(r.status == 0);
    (void)btpay::reply_element(reply, name);
    (void)btpay::reply_element(reply, btpay::tags(refund).trade_no);
    return 0;
}
