// The host's settings files (FZ_PreAmtClient.ini and the like) read the way
// the library reads the reconciliation's LogFlag: any file gives a trimmed
// value, and a file without the key gives the default.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cctype>
#include <fstream>
#include <string>

#include "common/utf8.h"
#include "fuzz_check.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/fuzz_ini_file_" + std::to_string(::getpid()) + ".ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string value = platform::ini_read(path, "SETTING", "LogFlag", "0");
    std::string lower(reinterpret_cast<const char*>(data), size);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    FUZZ_CHECK(text::is_valid_utf8(value));
    // Blanks survive only inside the quotes that enclosed the value (other
    // control characters are the value's own, as for the profile functions).
    const bool blank_end = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                              value.back() == ' ' || value.back() == '\t');
    FUZZ_CHECK(!blank_end || lower.find_first_of("\"'") != std::string::npos);
    if (lower.find("logflag") == std::string::npos) FUZZ_CHECK(value == "0");
    return 0;
}
