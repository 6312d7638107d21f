// Where a window of another program (the host's, given by its X11 id) is on
// the screen. Qt knows nothing of a foreign window's geometry, so the X
// server is asked directly.
#pragma once

#include <QRect>
#include <cstdint>
#include <optional>

namespace ui::qt {

// The window's rectangle in root-window coordinates, or nothing when there
// is no X server to ask or no such window.
std::optional<QRect> x11_window_rect(std::uintptr_t window);

}  // namespace ui::qt
