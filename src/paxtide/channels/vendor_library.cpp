/*
 * Loads a vendor library and resolves one entry point. Any failure returns nullptr with the case's
 * text in why, writes a log line and, when asked, shows a message box.
 */
#include "paxtide/channels/vendor_library.h"

#include <filesystem>
#include <system_error>

#include "paxtide/context/exchange_log.h"
#include "paxtide/forms/host_thread.h"

namespace paxtide::channels {

std::unique_ptr<platform::Library> load_vendor_library(const std::string& path, const char* entry,
                                                       const VendorLibraryTexts& texts,
                                                       void*& symbol, std::string& why) {
    symbol = nullptr;
    std::string loader;
    std::unique_ptr<platform::Library> library;
    std::error_code ignored;
    // The file's existence is checked first so a missing file is told apart from one the loader
    // refuses.
    if (!std::filesystem::is_regular_file(path, ignored)) {
        why = texts.missing;
    } else if (library = platform::Library::load(path, loader); library == nullptr) {
        why = texts.unloadable;
    } else if (symbol = library->symbol(entry); symbol == nullptr) {
        // A library without the entry is of no use, so it is unloaded at once and the loader text
        // is built to name the symbol.
        library.reset();
        why = texts.no_entry;
        loader = path + ": undefined symbol: " + entry;
    } else {
        why.clear();
        return library;
    }
    // For example, why "X" with loader text "Y" logs "X (Y)". A missing file has no loader text,
    // so it logs "X" alone.
    log_line(why + (loader.empty() ? "" : " (" + loader + ")"));
    if (texts.tell_operator) host_message_box(why);
    return nullptr;
}

}  // namespace paxtide::channels
