// A form with every kind of control, shown by the Qt renderer: the widgets
// show the model, and real clicks and keys reach the model's handlers with
// the results the headless renderer gives for the same script. Also: the
// renderer makes its own QApplication when the host has none, and the
// loader's choice of renderer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest/QTest>
#include <cstdlib>
#include <string>

#include "qt_fixture.h"
#include "ui/form.h"
#include "ui/headless_renderer.h"
#include "ui/renderer_choice.h"
#include "ui/test_scenario.h"

namespace ui::qt::testing {
namespace {

using ::testing::IsEmpty;

// Holds every control kind, plus counters that each handler bumps, so that a whole run reduces to
// the string from state().
class Sample : public Form {
  public:
    // TfrmSample is the name that both when_shown and driver().when match on.
    Sample() : Form("TfrmSample") {
        caption = "样例";
        width = 420;
        height = 300;
        key_preview = true;
        border_style = BorderStyle::dialog;
        position = Position::screen_center;
        // The Qt check expects a top-aligned panel to take the full form width at the top:
        // QRect(0, 0, 420, 40).
        auto& top = add<Panel>("pnl_top");
        top.align = Align::top;
        top.height = 40;
        top.color = colors::teal;
        auto& name = top.add<Label>("lb_name");
        name.caption = "姓名";
        name.left = 8, name.top = 8;
        // The font is set with an empty name, size 14, bold and red; the Qt check reads back point
        // size 14, bold and a red WindowText.
        name.font = {"", 14, true, colors::red};
        ed.left = 8, ed.top = 50, ed.width = 150, ed.height = 22;
        ed.on_change = [this] { ++changes; };
        flag.caption = "打印";
        flag.left = 170, flag.top = 50, flag.width = 80, flag.height = 22;
        combo.items = {"现金", "微信", "支付宝"};
        combo.style = ComboStyle::drop_down_list;
        combo.left = 260, combo.top = 50, combo.width = 120, combo.height = 22;
        combo.on_change = [this] { ++choices; };
        grid.columns = {{"编号", 60}, {"名称", 120}};
        grid.rows = {{"1", "甲"}, {"2", "乙"}, {"3", "丙"}};
        grid.left = 8, grid.top = 80, grid.width = 300, grid.height = 150;
        grid.on_change = [this] { ++moves; };
        ok.caption = "确定";
        ok.modal_result = mrOk;
        ok.default_button = true;
        ok.left = 320, ok.top = 260, ok.width = 80, ok.height = 28;
        // Previewed: '*' never reaches the edit.
        on_key_press = [this](char& k) {
            // Setting k to zero drops the key and counts it. After typing "a*b", stars is 1 and
            // the edit reads "ab" under both renderers.
            if (k == '*') k = 0, ++stars;
        };
        // Closing is refused until allow_close is set, so the first OK click leaves the form open
        // in both runs.
        on_close_query = [this](bool& can_close) { can_close = allow_close; };
        tick_timer.on_timer = [this] {
            // The timer turns itself off on its second tick, so ticks stops at 2. The Qt run waits
            // for exactly that before acting, which keeps the ticks field of state() equal to the
            // headless one.
            if (++ticks == 2) tick_timer.set_enabled(false);
        };
    }

    // Default member initializers run in declaration order after Form is built and before the
    // constructor body, so these references are already valid where the constructor sets them up.
    Edit& ed = add<Edit>("ed_name");
    CheckBox& flag = add<CheckBox>("cb_flag");
    ComboBox& combo = add<ComboBox>("cbb1");
    Grid& grid = add<Grid>("dbg_list");
    Button& ok = add<Button>("bt_ok");
    Timer& tick_timer = add_timer("tm_tick", 30, true);
    int changes = 0, choices = 0, moves = 0, stars = 0, ticks = 0;
    bool allow_close = false;

    // Everything the actions changed, to compare the renderers.
    std::string state() const {
        // The edit text, checkbox, combo index, grid row, the five counters and the modal result
        // are joined with '|'. Comparing this one string covers every effect of the actions at
        // once.
        return ed.text() + "|" + std::to_string(flag.checked()) + "|" +
               std::to_string(combo.item_index()) + "|" + std::to_string(grid.row()) + "|" +
               std::to_string(changes) + "|" + std::to_string(choices) + "|" +
               std::to_string(moves) + "|" + std::to_string(stars) + "|" + std::to_string(ticks) +
               "|" + std::to_string(modal_result());
    }
};

class QtForm : public QtHost {};

TEST_F(QtForm, WidgetsShowTheModelAndPassActionsToIt) {
    std::string headless;
    {
        // The headless run gets its own scope, so its scenario and form are gone before the Qt
        // form is shown.
        TestScenario s;
        Sample f;
        // The script types "a*b", ticks the checkbox, picks item 0, selects row 1 and clicks OK,
        // which is refused. It then allows closing and presses Enter in the edit.
        s.op()
            .when_shown("TfrmSample")
            .after(100)
            .type("ed_name", "a*b")
            .click("cb_flag")
            .choose("cbb1", 0)
            .select("dbg_list", 1)
            .click("bt_ok")
            .run("allow", [](Form& form) { static_cast<Sample&>(form).allow_close = true; })
            .key("ed_name", '\r');
        // mrOk is expected from the Enter press, matching the modal result of the default button
        // bt_ok.
        EXPECT_EQ(f.ShowModal(), mrOk);
        EXPECT_THAT(s.op().remaining(), IsEmpty());
        headless = f.state();
    }

    Sample f;
    // The driver holds its callback back until the form's timer has ticked twice.
    auto ready = [&f](QWidget&) { return f.ticks == 2; };
    driver().when(
        "TfrmSample", "check and act",
        [&f](QWidget& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8("样例"));
            EXPECT_EQ(d.size(), QSize(420, 300));
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            // A tolerance of 4 pixels in Manhattan length allows for rounding when centring on the
            // screen.
            EXPECT_LE((d.geometry().center() - screen.center()).manhattanLength(), 4);
            auto* top = WidgetDriver::child<QFrame>(d, "pnl_top");
            EXPECT_EQ(top->geometry(), QRect(0, 0, 420, 40));
            // colors::teal is expected to appear as RGB 0x00, 0x80, 0x80.
            EXPECT_EQ(top->palette().color(QPalette::Window), QColor(0x00, 0x80, 0x80));
            auto* name = WidgetDriver::child<QLabel>(d, "lb_name");
            EXPECT_EQ(name->text(), QString::fromUtf8("姓名"));
            EXPECT_EQ(name->font().pointSize(), 14);
            EXPECT_TRUE(name->font().bold());
            EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor(Qt::red));
            auto* table = WidgetDriver::child<QTableWidget>(d, "dbg_list");
            EXPECT_EQ(table->rowCount(), 3);
            EXPECT_EQ(table->item(2, 1)->text(), QString::fromUtf8("丙"));
            auto* combo = WidgetDriver::child<QComboBox>(d, "cbb1");
            EXPECT_EQ(combo->count(), 3);

            auto* ed = WidgetDriver::child<QLineEdit>(d, "ed_name");
            QTest::keyClicks(ed, "a*b");
            EXPECT_EQ(ed->text(), QStringLiteral("ab"));
            QTest::mouseClick(WidgetDriver::child<QCheckBox>(d, "cb_flag"), Qt::LeftButton);
            // Down on the closed drop-down list is expected to select the first item, matching the
            // headless choose of index 0.
            QTest::keyClick(combo, Qt::Key_Down);
            EXPECT_EQ(f.combo.text(), "现金");
            // Clicks the centre of row 1's first cell, matching the headless select of row 1.
            const QRect row = table->visualItemRect(table->item(1, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
            // OnCloseQuery refuses: the dialog stays.
            QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "bt_ok"), Qt::LeftButton);
            // Gives any close started by the click time to be processed before the visibility
            // check.
            QTest::qWait(50);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(f.modal_result(), mrNone);
            f.allow_close = true;
            // Mirrors the last headless step: Enter in the edit once closing is allowed.
            QTest::keyClick(ed, Qt::Key_Return);
        },
        ready);
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_THAT(driver().remaining(), IsEmpty());
    EXPECT_EQ(f.state(), headless);
}

// A hint that the form's own timer restyles once it is up, then closes the
// form once the widget has been looked at: a refresh passes over what has not
// changed, never over what has.
class Restyled : public Form {
  public:
    Restyled() : Form("TfrmRestyled") {
        width = 300, height = 120;
        hint.caption = "请病人扫码付款";
        hint.auto_size = false;
        hint.left = 8, hint.top = 8, hint.width = 200, hint.height = 40;
        // The timer goes through three phases. The first tick restyles the hint, later ticks do
        // nothing until the driver sets looked, and the tick after that closes with mrOk.
        timer.on_timer = [this] {
            if (looked) {
                set_modal_result(mrOk);
            } else if (!restyled) {
                hint.alignment = TextAlign::center;
                hint.word_wrap = true;
                hint.font = {"", 12, true, colors::red};
                restyled = true;
            }
        };
    }
    Label& hint = add<Label>("lb_hint");
    Timer& timer = add_timer("tm_restyle", 20, true);
    bool restyled = false, looked = false;
};

TEST_F(QtForm, ChangesMadeWhileShownReachTheWidgets) {
    Restyled f;
    // The predicate holds the check back until a tick has changed the label model, so the widget
    // is read only after a refresh made while the form is shown.
    driver().when(
        "TfrmRestyled", "look at the restyled hint",
        [&f](QWidget& d) {
            auto* hint = WidgetDriver::child<QLabel>(d, "lb_hint");
            EXPECT_EQ(hint->alignment(), Qt::AlignCenter);
            EXPECT_TRUE(hint->wordWrap());
            EXPECT_EQ(hint->font().pointSize(), 12);
            EXPECT_TRUE(hint->font().bold());
            EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(Qt::red));
            f.looked = true;
        },
        [&f](QWidget&) { return f.restyled; });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

// A form that closes itself on its timer, shown without a QApplication.
class SelfClosing : public Form {
  public:
    SelfClosing() : Form("TfrmSelfClosing") {
        width = 200, height = 100;
        // Closes with mrOk on its first tick, so ShowModal returns without any driver.
        timer.on_timer = [this] { set_modal_result(mrOk); };
    }
    Timer& timer = add_timer("tm_close", 20, true);
};

// Without QtHost there is no host application. Two rounds show that the application the renderer
// makes is gone after each call and can be made again.
TEST(QtNoHostApplication, ACallMakesItsOwnApplicationAndTearsItDown) {
    Renderer* previous = set_renderer(pax_ui_qt_renderer());
    for (int i = 0; i < 2; ++i) {
        SelfClosing f;
        EXPECT_EQ(f.ShowModal(), mrOk);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
    set_renderer(previous);
}

TEST(RendererChoice, DisplayOrSettingChoosesAndThePluginLoads) {
    struct Case {
        const char* forced;
        const char* display;
        RendererChoice want;
    };
    // Saved because the fixture header sets the platform to offscreen at start-up; the cases run
    // with it unset.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string saved_platform = platform != nullptr ? platform : "";
    unsetenv("QT_QPA_PLATFORM");
    // With WAYLAND_DISPLAY unset, only DISPLAY can signal a display.
    unsetenv("WAYLAND_DISPLAY");
    // The cases cover these choices: nothing set gives headless; a DISPLAY gives qt; PAXTIDE_UI
    // "headless" overrides a DISPLAY; "qt" forces qt without one; an unknown value falls back to
    // headless.
    for (const Case& c :
         {Case{nullptr, nullptr, RendererChoice::headless}, Case{nullptr, ":0", RendererChoice::qt},
          Case{"headless", ":0", RendererChoice::headless}, Case{"qt", nullptr, RendererChoice::qt},
          Case{"other", nullptr, RendererChoice::headless}}) {
        c.forced ? setenv("PAXTIDE_UI", c.forced, 1) : unsetenv("PAXTIDE_UI");
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        EXPECT_EQ(wanted_renderer(), c.want)
            << (c.forced ? c.forced : "-") << " " << (c.display ? c.display : "-");
    }
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", saved_platform.c_str(), 1);
    // With DISPLAY and PAXTIDE_UI both unset, the restored platform setting alone is expected to
    // choose qt.
    EXPECT_EQ(wanted_renderer(), RendererChoice::qt);

    // Beside libpax_ui.so, as installed.
    std::string why;
    // On failure, why carries the loader's reason into the failure message. On success, the loaded
    // renderer must be the same object the test links against.
    EXPECT_EQ(load_qt_renderer(why), pax_ui_qt_renderer()) << why;
    setenv("PAXTIDE_UI", "qt", 1);
    EXPECT_EQ(&default_renderer(), pax_ui_qt_renderer());
    EXPECT_EQ(&renderer(), pax_ui_qt_renderer());
    unsetenv("PAXTIDE_UI");
}

}  // namespace
}  // namespace ui::qt::testing
