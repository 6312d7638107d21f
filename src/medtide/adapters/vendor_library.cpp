/*
 * Finds and loads vendor libraries and turns a load's outcome into the texts each adapter family
 * uses. library_folder resolves the folder. The VendorLibrary constructor only records whether the
 * file is missing, does not load or is loaded; it never raises for either failure. Callers must
 * therefore check state() before they bind an entry point.
 */
#include "medtide/adapters/vendor_library.h"

#include <stdexcept>

#include "common/text_helpers.h"
#include "platform/file_system.h"
#include "platform/host_folder.h"
#include "ui/prompts.h"

namespace medtide::adapters {

std::string library_folder(std::string_view sub_folder) {
    std::string sub = text::Trim(sub_folder);
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    while (!sub.empty() && separator(sub.front())) sub.erase(0, 1);
    while (!sub.empty() && separator(sub.back())) sub.pop_back();
    // A name made only of blanks or separators ends up empty and falls back to the host folder.
    if (sub.empty()) return platform::host_folder();
    return platform::host_path(sub) + "/";
}

// path_ is built from file_, which works only because file_ is declared before path_ in the class.
VendorLibrary::VendorLibrary(std::string_view windows_name, const std::string& folder)
    : file_(platform::library_file_name(windows_name)), path_(folder + file_) {
    // Through the platform port: on Windows a UTF-8 path needs the wide API.
    if (!platform::is_regular_file(path_)) {
        state_ = State::missing;
        return;
    }
    // When the load fails, why_ holds the loader's reason and library_ stays empty.
    library_ = platform::Library::load(path_, why_);
    state_ = library_ ? State::loaded : State::not_loadable;
}

void VendorLibrary::throw_missing_entry(const char* name) const {
    throw std::runtime_error(missing_entry_text(name, path_));
}

std::string card_library_refusal(const VendorLibrary& library) {
    switch (library.state()) {
        case VendorLibrary::State::missing:
            return "未找到" + library.file() + "请拷贝该文件到应用程序目录下！";
        case VendorLibrary::State::not_loadable:
            return "不能加载" + library.file() + "，请拷贝该文件到应用程序目录下！";
        case VendorLibrary::State::loaded:
            break;
    }
    // A loaded library has nothing to refuse, so the text is "".
    return {};
}

bool companion_loaded(const VendorLibrary& library) {
    // This differs from the missing case: a file that is present but does not load is not shown to
    // the operator; it raises.
    if (library.state() == VendorLibrary::State::missing) {
        ui::message_box("未找到" + library.file() + "请拷贝该文件到应用程序目录下！");
        return false;
    }
    if (!library.loaded()) {
        throw std::runtime_error("不能加载" + library.file() + "请拷贝该文件到应用程序目录下！");
    }
    return true;
}

std::string missing_entry_text(std::string_view entry, std::string_view path) {
    return "找不到指定的程序。(" + std::string(entry) + ", " + std::string(path) + ")";
}

}  // namespace medtide::adapters
