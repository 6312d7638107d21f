// The insurance library's waiting form of the file exchange under the Qt
// renderer, in real time: a borderless window always in front, closed by the
// front end's reply or by the operator; and its screenshot (see
// qt_payment_forms_test.cpp for where screenshots go).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fake_front_end.h"
#include "medtide/adapters/file_exchange/reply_checks.h"
#include "medtide/context/insurance_context.h"
#include "medtide/forms/ybjk_splash_form.h"
#include "qt_fixture.h"

namespace ui::qt::testing {
namespace {

namespace fs = std::filesystem;
using medtide::TYbjk;
using medtide::forms::TfrmYBJK_Splash;
using peers::FakeFrontEnd;
using ::testing::IsEmpty;

// Both interface folders point at a per-process temporary folder, the same one the fake front end
// exchanges files in.
class QtInsuranceForms : public QtHost {
  protected:
    void SetUp() override {
        QtHost::SetUp();
        fs::create_directories(folder_);
        // TYbjk is global, so it is reset here and the reply flag of one test cannot leak into the
        // next.
        TYbjk = medtide::YbjkInfo{};
        TYbjk.YBJK_DIR = folder_.string();
        TYbjk.NHJK_DIR = folder_.string();
    }
    void TearDown() override {
        fs::remove_all(folder_);
        QtHost::TearDown();
    }

    // Builds the waiting form with the reply checks and a fixed interface code and display name,
    // and enables its timer before ShowModal.
    static ModalResult wait() {
        TfrmYBJK_Splash form(medtide::file_exchange::reply_checks());
        form.interface_code = "zysyjs";
        form.display_name = "生育结算";
        form.Timer_SYJK_NEW.set_enabled(true);
        return form.ShowModal();
    }

    fs::path folder_ = fs::temp_directory_path() / ("ui-qt-ybjk-" + std::to_string(::getpid()));
    // Declared after folder_, so the front end is constructed once the folder path is set.
    FakeFrontEnd front_{platform::local_folder(folder_.string())};
};

TEST_F(QtInsuranceForms, TheWaitingFormClosesOnTheRepliesOrTheOperatorsWord) {
    driver().when("TfrmYBJK_Splash", "the front end answers", [this](QWidget& d) {
        EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(WidgetDriver::child<QLabel>(d, "Label3")->text(),
                  QString::fromUtf8("请稍侯......"));
        // The reply is written while the form is waiting. The form closes with mrOk and sets
        // TYbjk.reply_flag to "TRUE".
        front_.reply(FakeFrontEnd::new_style("zysyjs", "TRUE", {}));
    });
    EXPECT_EQ(wait(), mrOk);
    EXPECT_EQ(TYbjk.reply_flag, "TRUE");
    EXPECT_THAT(driver().remaining(), IsEmpty());

    // Removes the first reply, so the second wait has no answer and can end only by the close
    // button.
    std::remove((folder_ / "reply.txt").c_str());
    driver().when("TfrmYBJK_Splash", "the nurse gives up", [](QWidget& d) {
        // Gives the form time to show its hint before the label is read.
        QTest::qWait(300);
        EXPECT_EQ(WidgetDriver::child<QLabel>(d, "LabelHint")->text(),
                  QString::fromUtf8("[生育结算]正在与医保接口交换数据"));
        QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "bt_Close"), Qt::LeftButton);
    });
    EXPECT_EQ(wait(), mrCancel);
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

// Not a check of pixels: the picture is for people (CI keeps it).
TEST_F(QtInsuranceForms, ScreenshotOfTheWaitingForm) {
    const char* chosen = std::getenv("PAX_SCREENSHOT_DIR");
    // An empty PAX_SCREENSHOT_DIR counts as unset, and SCREENSHOT_DIR is used instead.
    const fs::path dir = chosen != nullptr && *chosen != '\0' ? chosen : SCREENSHOT_DIR;
    fs::create_directories(dir);
    const fs::path path = dir / "TfrmYBJK_Splash.png";
    driver().when("TfrmYBJK_Splash", "a second and a half into the wait", [path](QWidget& d) {
        QTest::qWait(1500);
        // The size is checked so that a change to the window's layout shows up as a failure and
        // not only as a different picture.
        EXPECT_EQ(d.size(), QSize(435, 74));
        EXPECT_TRUE(d.grab().save(QString::fromStdString(path.string()), "PNG"));
        QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "bt_Close"), Qt::LeftButton);
    });
    EXPECT_EQ(wait(), mrCancel);
    EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace ui::qt::testing
