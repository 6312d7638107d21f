// The XML answer of the insurers' HTTP services (the VM multi-point and the
// mobile settlement): read once, then asked for elements by name.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "medtide/adapters/xml_service_answer.h"

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(40);
    const std::string reply = in.ConsumeRemainingBytesAsString();
    const medtide::adapters::XmlServiceAnswer answer(reply);
    FUZZ_CHECK(answer.readable() == answer.problem().empty());
    FUZZ_CHECK(answer.element("").empty());
    for (const std::string& wanted : {name, std::string("result"), std::string("qfje00")}) {
        const std::string value = answer.element(wanted);
        if (!answer.readable()) FUZZ_CHECK(value.empty());
        // Trimmed as the store wants it.
        if (!value.empty()) FUZZ_CHECK(!blank(value.front()) && !blank(value.back()));
    }
    return 0;
}
