// The vendor libraries the channels call, found beside the host program. A
// missing file, a file the loader refuses and a missing entry point each
// end the vendor step the same way: the operator is told (unless the caller
// reports it itself), the day log keeps the loader's own words, and the
// reason goes back to the caller for the message output. None of them
// escapes as an error: a refund's hold must still be released, the step
// still recorded.
#pragma once

#include <memory>
#include <string>

#include "platform/library.h"

namespace paxtide::channels {

struct VendorLibraryTexts {
    std::string missing;     // the file is not there
    std::string unloadable;  // the loader refuses it
    std::string no_entry;    // the entry point is missing
    bool tell_operator = true;
};

// Loads `path` and finds `entry`: the library, with the entry's address in
// `symbol`; or nullptr with `why` set to the text of the case.
std::unique_ptr<platform::Library> load_vendor_library(const std::string& path, const char* entry,
                                                       const VendorLibraryTexts& texts,
                                                       void*& symbol, std::string& why);

}  // namespace paxtide::channels
