// Forms shown without blocking through the Qt renderer: a real, non-modal
// dialog that is painted before the caller goes on, ticks whenever events
// are processed (ui::pump or a modal dialog), and is deleted on close; the
// QApplication made for it outlives every call made while it is up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>
#include <chrono>
#include <memory>
#include <thread>

#include "paxtide/forms/plain_waiting_form.h"
#include "qt_fixture.h"
#include "ui/prompts.h"

namespace ui::qt::testing {
namespace {

using paxtide::forms::TFrm_ShowWaiting;
using ::testing::IsEmpty;

QWidget* top_level(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(name)) return w;
    }
    return nullptr;
}

QString seconds_shown(QWidget& notice) {
    return WidgetDriver::child<QLabel>(notice, "lb_time")->text();
}

// The caller busy on the GUI thread, letting events through now and then,
// until the notice's counter moves (or a generous time has passed).
bool pump_until_counter_moves(QWidget& notice) {
    const QString before = seconds_shown(notice);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pump();
        if (seconds_shown(notice) != before) return true;
    }
    return false;
}

class QtModeless : public QtHost {};

TEST_F(QtModeless, NoticeIsUpWithoutBlockingTicksAndIsDeletedOnClose) {
    TFrm_ShowWaiting notice;
    notice.Show();

    QPointer<QWidget> dialog = top_level("TFrm_ShowWaiting");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("等待"));
    EXPECT_EQ(WidgetDriver::child<QLabel>(*dialog, "Label1")->text(),
              QString::fromUtf8("正在与支付平台交换数据"));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(seconds_shown(*dialog), QStringLiteral("0"));

    EXPECT_TRUE(pump_until_counter_moves(*dialog));
    EXPECT_EQ(seconds_shown(*dialog), QString::number(notice.Seconds));

    // A question asked meanwhile: the notice goes on ticking beneath it.
    const QString before = seconds_shown(*dialog);
    driver().when(
        "question", "answer once the notice has ticked",
        [](QWidget& d) {
            QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "Yes"), Qt::LeftButton);
        },
        [&](QWidget&) { return dialog && seconds_shown(*dialog) != before; });
    // Should it never tick, the question is closed all the same and the
    // step stays listed.
    QObject guard;
    QTimer::singleShot(10000, &guard, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    EXPECT_EQ(ask("继续等待?", "确认", Buttons::yes_no, mrNo), mrYes);
    EXPECT_THAT(driver().remaining(), IsEmpty());

    notice.Hide();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(top_level("TFrm_ShowWaiting"), nullptr);
    const auto forms = transcript().of_kind(EntryKind::form);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_TRUE(forms[0].modeless);
    EXPECT_TRUE(forms[0].closed);
}

// No host application: the renderer makes one for the notice, and it stays
// until the notice is closed, also across a modal call made meanwhile.
TEST(QtModelessWithoutHostApp, TheApplicationOutlivesTheCallThatMadeIt) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    Renderer* previous = set_renderer(pax_ui_qt_renderer());
    {
        TFrm_ShowWaiting notice;
        notice.Show();
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        QWidget* dialog = top_level("TFrm_ShowWaiting");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        {
            WidgetDriver driver;
            driver.when("message", "OK", [](QWidget& d) {
                QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "OK"), Qt::LeftButton);
            });
            EXPECT_EQ(message_box("打印完成", "提示", Icon::information), mrOk);
            EXPECT_THAT(driver.remaining(), IsEmpty());
        }
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        EXPECT_EQ(top_level("TFrm_ShowWaiting"), dialog);
        EXPECT_TRUE(pump_until_counter_moves(*dialog));
        notice.Hide();
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
    set_renderer(previous);
}

}  // namespace
}  // namespace ui::qt::testing
