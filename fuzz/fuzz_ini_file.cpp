// An INI file the host keeps beside its program (Login.ini,
// FZ_PreAmtClient.ini): any bytes, looked up under any section and key, as
// the profile functions would.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(16);
    const std::string key = in.ConsumeRandomLengthString(16);
    const std::string contents = in.ConsumeRemainingBytesAsString();

    const std::optional<std::string> value = platform::ini_value(contents, section, key);
    if (value) {
        // One line's value, with the characters hidden from the parser put
        // back.
        FUZZ_CHECK(value->find('\n') == std::string::npos);
        FUZZ_CHECK(value->find('\x01') == std::string::npos);
        FUZZ_CHECK(value->find('\x02') == std::string::npos);
    }
    // The lookup ignores the letter case of section and key.
    std::string upper_section = section, upper_key = key;
    for (std::string* s : {&upper_section, &upper_key}) {
        for (char& c : *s) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    FUZZ_CHECK(platform::ini_value(contents, upper_section, upper_key) == value);
    return 0;
}
