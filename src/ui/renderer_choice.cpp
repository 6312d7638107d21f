/*
 * Decides which renderer serves while none is installed. The environment picks Qt or headless; a
 * Qt choice loads the plug-in with dlopen, first from this library's folder and then from the host
 * folder, and asks its exported entry for a renderer. default_renderer makes the choice once per
 * process, reports a failed load through the message sink, and otherwise uses the unattended
 * renderer.
 */
#include "ui/renderer_choice.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/host_folder.h"
#include "ui/headless_renderer.h"
#include "ui/prompts.h"

namespace ui {
namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    // An empty value counts as unset, so an empty DISPLAY does not select Qt.
    return v != nullptr && *v != '\0';
}

// The folder libpax_ui.so was loaded from: the plug-in is installed beside it.
std::string own_folder() {
    Dl_info info{};
    // Asks the dynamic loader which file holds load_qt_renderer; on failure only the host folder
    // is tried.
    if (::dladdr(reinterpret_cast<void*>(&load_qt_renderer), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

}  // namespace

RendererChoice wanted_renderer() {
    const char* forced = std::getenv("PAXTIDE_UI");
    const std::string_view f = forced != nullptr ? forced : "";
    if (f == "qt") return RendererChoice::qt;
    if (f == "headless") return RendererChoice::headless;
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")
               ? RendererChoice::qt
               : RendererChoice::headless;
}

Renderer* load_qt_renderer(std::string& why) {
    std::vector<std::string> folders{own_folder()};
    try {
        // The library's own folder comes first, so a plug-in beside it wins over one in the host
        // folder.
        folders.push_back(platform::host_folder());
    } catch (...) {
        // No host folder: the library's own folder is the only place.
    }
    why.clear();
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const std::string file = (std::filesystem::path(folder) / kQtPluginFile).string();
        if (!std::filesystem::exists(file)) {
            // Each failed folder appends its reason after "; ", so why lists every attempt.
            why += (why.empty() ? "" : "; ") + file + " not found";
            continue;
        }
        // Never unloaded: the renderer and Qt stay for the life of the process.
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle == nullptr) {
            const char* err = ::dlerror();
            why +=
                (why.empty() ? "" : "; ") + file + ": " + (err != nullptr ? err : "dlopen failed");
            continue;
        }
        auto entry = reinterpret_cast<QtPluginEntry>(::dlsym(handle, kQtPluginEntry));
        Renderer* r = entry != nullptr ? entry() : nullptr;
        if (r != nullptr) return r;
        why += (why.empty() ? "" : "; ") + file + ": no renderer from " + kQtPluginEntry;
    }
    // Why is still empty here only when no folder was known at all.
    if (why.empty()) why = std::string(kQtPluginFile) + " not found";
    return nullptr;
}

Renderer& default_renderer() {
    static std::once_flag once;
    static Renderer* chosen = nullptr;
    // call_once also makes concurrent first callers wait until the choice and its log line are
    // done.
    std::call_once(once, [] {
        if (wanted_renderer() != RendererChoice::qt) return;
        std::string why;
        chosen = load_qt_renderer(why);
        if (chosen == nullptr) {
            report_to_sink("Qt dialogs unavailable, running unattended: " + why);
        }
    });
    return chosen != nullptr ? *chosen : unattended_renderer();
}

}  // namespace ui
