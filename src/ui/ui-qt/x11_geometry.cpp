#include "ui/ui-qt/x11_geometry.h"

#ifdef PAX_UI_QT_XLIB
#include <X11/Xlib.h>
#endif

namespace ui::qt {

#ifdef PAX_UI_QT_XLIB
namespace {

// An id the host got wrong must not end the process the way Xlib's default
// error handler would.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

std::optional<QRect> x11_window_rect(std::uintptr_t window) {
    if (window == 0) return std::nullopt;
    // A connection of our own for the one question: Qt's is not ours to use.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    const auto previous = XSetErrorHandler(ignore_error);
    std::optional<QRect> rect;
    XWindowAttributes a{};
    const auto id = static_cast<::Window>(window);
    if (XGetWindowAttributes(display, id, &a) != 0) {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        if (XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child) !=
            0) {
            rect = QRect(x, y, a.width, a.height);
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return rect;
}

#else

std::optional<QRect> x11_window_rect(std::uintptr_t) {
    return std::nullopt;
}

#endif

}  // namespace ui::qt
