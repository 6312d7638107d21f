// Which renderer shows the forms while no other is installed: the Qt plug-in
// when the process can show windows and the plug-in loads, the unattended
// headless renderer otherwise. The choice is made once, on first use.
//
// PAXTIDE_UI=qt or PAXTIDE_UI=headless forces either; anything else (or
// unset) chooses by the display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM
// set). A plug-in that is missing or fails to load never fails a payment:
// the headless renderer is used and one line says why.
#pragma once

#include <string>

#include "ui/api.h"
#include "ui/renderer.h"

namespace ui {

// The plug-in's file, looked for next to libpax_ui.so and then in the host
// program folder, and the C function it exports: it returns the plug-in's
// renderer, which lives as long as the process.
inline constexpr char kQtPluginFile[] = "libpax_ui_qt.so";
inline constexpr char kQtPluginEntry[] = "pax_ui_qt_renderer";
using QtPluginEntry = Renderer* (*)();

// win32: the native renderer of the Windows build (ui-win32/), chosen there
// unless PAXTIDE_UI=headless.
enum class RendererChoice { headless, qt, win32 };

// What the environment asks for, without loading anything.
PAX_UI_API RendererChoice wanted_renderer();

// Loads the plug-in and returns its renderer, or nullptr with the reason in
// `why`.
PAX_UI_API Renderer* load_qt_renderer(std::string& why);

// The renderer used while none is installed (chosen on the first call).
// Libraries and hosts may call it early so that the choice (and its log line)
// happens at a time of their choosing.
PAX_UI_API Renderer& default_renderer();

}  // namespace ui
