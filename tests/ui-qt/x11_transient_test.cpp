// The Qt renderer on a real X server (Xvfb): a host's plain X11 window is
// handed over as the owner window, and the dialogs shown for the host, modal
// or not, must carry WM_TRANSIENT_FOR naming it and sit over it; with no
// owner they sit in the middle of the screen. Checked from outside Qt, on
// the test's own Xlib connection, the way a window manager sees it.
//
// The first test leaves the QApplication to the renderer (made per call),
// the second runs one of its own, as a Qt host does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/form.h"
#include "ui/prompts.h"
#include "ui/renderer.h"
#include "ui/transcript.h"
#include "ui/ui-qt/qt_renderer.h"

// Last: Xlib's macros (Bool, Status, None ...) break the C++ headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

// Qt's X11 platform whatever the environment says, before any Qt object.
const bool xcb_platform = [] {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}();

struct Seen {
    ::Window transient_for = 0;  // 0: no hint
    int x = 0, y = 0, width = 0, height = 0;
    int centre_x() const { return x + width / 2; }
    int centre_y() const { return y + height / 2; }
};

class X11Host : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(xcb_platform);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "no X display: this test runs under xvfb-run";
        const int screen = DefaultScreen(display_);
        // Away from the middle of the screen, so that "over the host" and
        // "centred on the screen" are told apart.
        host_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 100, 80, 600, 400, 0,
                                    BlackPixel(display_, screen), WhitePixel(display_, screen));
        XStoreName(display_, host_, "his host");
        XMapWindow(display_, host_);
        XSync(display_, False);
        previous_ = ui::set_renderer(pax_ui_qt_renderer());
        ui::transcript().clear();
    }
    void TearDown() override {
        ui::set_owner_window(0);
        ui::set_renderer(previous_);
        if (display_ != nullptr) {
            XDestroyWindow(display_, host_);
            XCloseDisplay(display_);
        }
    }

    // The dialog of that form as the X server has it, once it is mapped.
    std::optional<Seen> look(const char* form) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String(form) || !w->isVisible()) continue;
            const auto id = static_cast<::Window>(w->winId());
            XSync(display_, False);
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, id, &a) == 0 || a.map_state != IsViewable) {
                return std::nullopt;
            }
            Seen seen;
            seen.width = a.width;
            seen.height = a.height;
            ::Window child = 0;
            XTranslateCoordinates(display_, id, DefaultRootWindow(display_), 0, 0, &seen.x, &seen.y,
                                  &child);
            ::Window parent = 0;
            if (XGetTransientForHint(display_, id, &parent) != 0) seen.transient_for = parent;
            return seen;
        }
        return std::nullopt;
    }

    // A small form like the libraries' notices.
    static void build(ui::Form& form) {
        form.caption = "等待";
        form.width = 300;
        form.height = 120;
        auto& label = form.add<ui::Label>("Label1");
        label.caption = "正在与支付平台交换数据";
        label.left = 24, label.top = 16;
    }

    // Shown modally; looked at from one of its own timers, then closed.
    std::optional<Seen> show_modal() {
        ui::Form form("TProbeModal");
        build(form);
        std::optional<Seen> seen;
        int looks = 0;
        ui::Timer& t = form.add_timer("Look", 100, true);
        t.on_timer = [&] {
            seen = look("TProbeModal");
            if (seen || ++looks > 50) form.set_modal_result(ui::mrOk);
        };
        form.ShowModal();
        return seen;
    }

    // Shown without blocking; looked at while the caller pumps, then closed.
    std::optional<Seen> show_modeless() {
        ui::Form form("TProbeModeless");
        build(form);
        form.show_modeless();
        std::optional<Seen> seen;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!seen && std::chrono::steady_clock::now() < give_up) {
            ui::pump();
            seen = look("TProbeModeless");
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        form.close_modeless();
        return seen;
    }

    Display* display_ = nullptr;
    ::Window host_ = 0;
    ui::Renderer* previous_ = nullptr;
};

TEST_F(X11Host, DialogsAreTransientChildrenOfTheHostWindowOrCentredWithoutOne) {
    struct Case {
        const char* what;
        bool modal;
        bool owner;
    };
    const std::vector<Case> cases{
        {"modal form over the host", true, true},
        {"modal form, no host window", true, false},
        {"modeless notice over the host", false, true},
        {"modeless notice, no host window", false, false},
    };
    const int screen_x = DisplayWidth(display_, DefaultScreen(display_)) / 2;
    const int screen_y = DisplayHeight(display_, DefaultScreen(display_)) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::set_owner_window(c.owner ? host_ : 0);
        const std::optional<Seen> seen = c.modal ? show_modal() : show_modeless();
        ASSERT_TRUE(seen) << "the dialog never appeared on the X server";
        EXPECT_EQ(std::make_pair(seen->width, seen->height), std::make_pair(300, 120));
        if (c.owner) {
            EXPECT_EQ(seen->transient_for, host_);
            EXPECT_NEAR(seen->centre_x(), 100 + 600 / 2, 2);
            EXPECT_NEAR(seen->centre_y(), 80 + 400 / 2, 2);
        } else {
            EXPECT_NE(seen->transient_for, host_);
            EXPECT_NEAR(seen->centre_x(), screen_x, 2);
            EXPECT_NEAR(seen->centre_y(), screen_y, 2);
        }
    }
    // Every dialog was the renderer's own, shown through the form model.
    EXPECT_EQ(ui::transcript().of_kind(ui::EntryKind::form).size(), cases.size());
}

// A host running Qt itself: the renderer uses the host's application, and a
// message box is placed like a form.
TEST_F(X11Host, MessageBoxesAreTransientChildrenOfTheHostWindowToo) {
    static int argc = 1;
    static char name[] = "x11_host";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ui::set_owner_window(host_);
    std::optional<Seen> seen;
    QTimer poll;
    int looks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || box->objectName() != QLatin1String("message")) return;
        seen = look("message");
        if (seen || ++looks > 100) box->close();
    });
    poll.start(50);
    EXPECT_EQ(ui::message_box("打印完成", "提示", ui::Icon::information), ui::mrOk);
    ASSERT_TRUE(seen) << "the message box never appeared on the X server";
    EXPECT_EQ(seen->transient_for, host_);
    EXPECT_NEAR(seen->centre_x(), 100 + 600 / 2, 2);
    EXPECT_NEAR(seen->centre_y(), 80 + 400 / 2, 2);
}

}  // namespace
