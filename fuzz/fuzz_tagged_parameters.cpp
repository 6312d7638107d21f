// The caller's element-tagged parameter text of the three-pay entry, and the
// client folder it may name. The input is split into an element name, a
// folder name and the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/tagged_parameters.h"
#include "common/text_helpers.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(24);
    const std::string folder = in.ConsumeRandomLengthString(40);
    const std::string parameters = in.ConsumeRemainingBytesAsString();

    text::TaggedParameters reader(parameters);
    const std::string value = reader.text(name);
    const bool refused = !reader.refused().empty();
    // A refused value reads as empty; a value read is what the plain reader
    // finds, and its raw form held no tag.
    if (refused) {
        FUZZ_CHECK(value.empty());
        FUZZ_CHECK(reader.refused().front() == name);
    } else {
        FUZZ_CHECK(value == text::getElementValueFromXML(parameters, name));
    }
    (void)reader.number(name);
    FUZZ_CHECK(reader.refused().size() == (refused ? 2u : 0u));

    if (text::plain_folder_name(folder)) {
        const std::string plain = text::Trim(folder);
        FUZZ_CHECK(plain.find_first_of("/\\:") == std::string::npos);
        FUZZ_CHECK(plain != "..");
    }
    return 0;
}
