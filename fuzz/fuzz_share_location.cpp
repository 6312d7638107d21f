// Folder settings of Login.ini as the file exchange reads them (a share
// location or a local folder), the libsmbclient addresses made from them,
// and the file names a share lists.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/share_location.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(32);
    const std::string text = in.ConsumeRemainingBytesAsString();

    const auto listed = platform::listed_file_name(name);
    if (listed) {
        FUZZ_CHECK(*listed == name && name != "." && name != "..");
        FUZZ_CHECK(name.find_first_of("/\\") == std::string::npos);
    }

    const auto location = platform::parse_share_location(text);
    if (!location) return 0;
    FUZZ_CHECK(platform::is_share_location(text));
    FUZZ_CHECK(!location->server.empty());
    FUZZ_CHECK(location->server.find_first_of("@:;/\\?#%") == std::string::npos);
    // The address carries no login, options or fragment, whatever the names.
    const std::string url = platform::smb_url(*location, listed ? *listed : "");
    FUZZ_CHECK(url.rfind("smb://" + location->server, 0) == 0);
    FUZZ_CHECK(url.find_first_of("?#@ ") == std::string::npos);
    // What people are shown reads back as the same place.
    const auto again = platform::parse_share_location(platform::share_display(*location));
    FUZZ_CHECK(again && again->server == location->server && again->port == location->port &&
               again->share == location->share && again->folder == location->folder);
    return 0;
}
