// The insurance e-card authorisation's reply: the card holder in its data
// member, an object or a text that holds one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/channels/mobile_insurance/ecard_reply.h"

namespace mobile = paxtide::channels::mobile_insurance;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& reply : {bytes, text::gbk_to_utf8(bytes)}) {
        const mobile::CardHolder h = mobile::read_card_holder(reply);
        if (!h.read) {
            // Nothing of a reply without a holder is taken for one.
            FUZZ_CHECK(h.idType.empty() && h.idNo.empty() && h.userName.empty() &&
                       h.userSex.empty() && h.mobilePhone.empty() && h.birthday.empty() &&
                       h.telephone.empty() && h.address.empty() && h.workUnit.empty() &&
                       h.cardType.empty() && h.cardNo.empty());
        }
    }
    return 0;
}
