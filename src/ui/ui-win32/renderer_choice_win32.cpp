// The renderer choice of the Windows build: the native renderer, unless
// PAXTIDE_UI=headless asks for the unattended one. There is no Qt plug-in
// on Windows.
#include <cstdlib>
#include <string_view>

#include "ui/headless_renderer.h"
#include "ui/renderer_choice.h"
#include "ui/ui-win32/win32_renderer.h"

namespace ui {

RendererChoice wanted_renderer() {
    const char* forced = std::getenv("PAXTIDE_UI");
    return forced != nullptr && std::string_view(forced) == "headless" ? RendererChoice::headless
                                                                        : RendererChoice::win32;
}

Renderer* load_qt_renderer(std::string& why) {
    why = "the Qt dialogs are not part of the Windows build";
    return nullptr;
}

Renderer& default_renderer() {
    if (wanted_renderer() == RendererChoice::win32) return win32::native_renderer();
    return unattended_renderer();
}

}  // namespace ui
