// The loading rule every insurer and companion library follows: the file is
// looked for in the host program's folder (or a sub-folder of it), loaded for
// one call and unloaded right after it, also when the call raises. Each
// adapter decides what a missing file or a failed load means for its caller;
// this only finds, loads and binds.
//
// Texts cross to the libraries as zero-terminated GBK; what comes back is read
// from output areas this library owns, or copied out of the library's own
// memory before the library is released.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/library.h"

namespace medtide::adapters {

// The folder a library is looked for in: the host folder, or its sub-folder
// sub_folder (trimmed; either separator, with or without separators around
// it) when that is not empty. Ends with '/'.
std::string library_folder(std::string_view sub_folder = {});

// One library loaded for one call. The file name is the platform's file for
// the library's Windows name (SicClient.dll is libSicClient.so on Linux); the
// messages name that file, the one really looked for.
class VendorLibrary {
  public:
    enum class State { loaded, missing, not_loadable };

    VendorLibrary(std::string_view windows_name, const std::string& folder);

    State state() const { return state_; }
    bool loaded() const { return state_ == State::loaded; }
    // The file looked for, without and with its folder.
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    // Why the loader refused the file (for the log).
    const std::string& why() const { return why_; }

    // The entry point, or nullptr when the library does not export it.
    template <class Fn>
    Fn find(const char* name) const {
        return library_ ? reinterpret_cast<Fn>(library_->symbol(name)) : nullptr;
    }
    // The entry point; a library without it raises std::runtime_error with
    // the text the system gives for a missing entry point.
    template <class Fn>
    Fn bind(const char* name) const {
        Fn fn = find<Fn>(name);
        if (fn == nullptr) throw_missing_entry(name);
        return fn;
    }

    // Unloads now (the destructor does it otherwise).
    void release() { library_.reset(); }

  private:
    [[noreturn]] void throw_missing_entry(const char* name) const;

    State state_ = State::missing;
    std::string file_;
    std::string path_;
    std::string why_;
    std::unique_ptr<platform::Library> library_;
};

// Where a call says why the library did not load.
using LoadLog = std::function<void(std::string_view line)>;

// The texts of a call that does not reach its library, each followed by the
// file looked for; `failed` also by "中" + the entry point + "方法异常".
struct CallTexts {
    std::string_view not_found;
    std::string_view not_loadable;
    std::string_view failed;
};

// One call into a library under the loading rule: `call` gets the bound
// entry point, and the library is released as soon as it returns (texts the
// library hands back through its own pointers are copied inside `call`). A
// missing file, one that does not load (the loader's reason goes to `log`)
// and an exception inside the call give false with their text in `message`;
// a library without the entry point raises.
template <class Fn, class Call>
bool call_entry(std::string_view windows_name, const std::string& folder, const char* entry,
                const CallTexts& texts, const LoadLog& log, std::string& message, Call&& call) {
    VendorLibrary library(windows_name, folder);
    if (library.state() == VendorLibrary::State::missing) {
        message = std::string(texts.not_found) + library.file();
        return false;
    }
    if (!library.loaded()) {
        if (log) log(library.why());
        message = std::string(texts.not_loadable) + library.file();
        return false;
    }
    const Fn fn = library.bind<Fn>(entry);
    try {
        call(fn);
    } catch (...) {
        message = std::string(texts.failed) + library.file() + "中" + entry + "方法异常";
        return false;
    }
    return true;
}

// The card libraries' texts for a file that is missing ("未找到" + file +
// "请拷贝该文件到应用程序目录下！") or does not load ("不能加载" + file +
// "，请拷贝该文件到应用程序目录下！"); "" for a loaded library.
std::string card_library_refusal(const VendorLibrary& library);

// The rule of the companion libraries, the payment library among them: a
// missing file is shown to the operator in a message box ("未找到" + file +
// "请拷贝该文件到应用程序目录下！") and gives false, so that the caller answers its
// neutral result; a file that does not load raises std::runtime_error ("不能加载"
// + file + "请拷贝该文件到应用程序目录下！"). True when the library is loaded.
bool companion_loaded(const VendorLibrary& library);

// The text the system gives for an entry point a library does not export.
std::string missing_entry_text(std::string_view entry, std::string_view path);

}  // namespace medtide::adapters
