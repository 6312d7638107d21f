// The insurance payment forms under the Qt renderer: picture buttons drawn
// by the renderer and clicked as buttons, the pay code typed into the real
// edit, and a screenshot of each form for people to look at (see
// qt_payment_forms_test.cpp for where screenshots go).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "medtide/context/insurance_context.h"
#include "medtide/forms/pay_code_form.h"
#include "medtide/forms/pay_success_form.h"
#include "medtide/forms/top_up_form.h"
#include "qt_fixture.h"

namespace ui::qt::testing {
namespace {

namespace fs = std::filesystem;
using medtide::TBrxx;
using medtide::TJkxx;
using ::testing::IsEmpty;

class QtSettlementForms : public QtHost {
  protected:
    void SetUp() override {
        QtHost::SetUp();
        medtide::ResetJkxx();
        TBrxx = medtide::PBRXX00{};
        TBrxx.BRXM00 = "张三";
        TBrxx.KMH000 = "KM0042";
        TBrxx.ZYE000 = 1234.5;
    }

    static fs::path screenshot_dir() {
        const char* chosen = std::getenv("PAX_SCREENSHOT_DIR");
        const fs::path dir = chosen != nullptr && *chosen != '\0' ? chosen : SCREENSHOT_DIR;
        fs::create_directories(dir);
        return dir;
    }

    // Saves the dialog as it is shown, then lets `then` close it.
    void screenshot(const char* form, std::function<void(QWidget&)> then) {
        const fs::path path = screenshot_dir() / (std::string(form) + ".png");
        driver().when(form, "as shown", [path, then](QWidget& d) {
            QTest::qWait(200);
            EXPECT_TRUE(d.grab().save(QString::fromStdString(path.string()), "PNG"));
            then(d);
        });
    }

    static void click(QWidget& d, const char* button) {
        auto* b = WidgetDriver::child<QPushButton>(d, button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    static ModalResult pay() {
        medtide::forms::TFrmYBJK_SHOWPAY form;
        form.SetText("门诊收费", "患者:张三", "");
        form.SetJE("126.50");
        form.SetPayScene("Pay_SFCKMZ");
        return form.ShowModal();
    }
};

TEST_F(QtSettlementForms, ThePayCodeIsScannedIntoTheRealEditAndThePicturesAreButtons) {
    driver().when("TFrmYBJK_SHOWPAY", "scan", [](QWidget& d) {
        EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(d.size(), QSize(299, 247));
        // Drawn by the renderer: no stock icon, no text beside the picture.
        auto* close = WidgetDriver::child<QPushButton>(d, "Image_Close");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->text().isEmpty());
        EXPECT_EQ(close->iconSize(), QSize(26, 26));
        auto* edit = WidgetDriver::child<QLineEdit>(d, "ed_FKM");
        QTest::keyClicks(edit, "2860001234");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(pay(), mrOk);
    EXPECT_EQ(TJkxx.FKTM00.str(), "2860001234");

    driver().when("TFrmYBJK_SHOWPAY", "gives up", [](QWidget& d) { click(d, "Image_Close"); });
    EXPECT_EQ(pay(), mrCancel);
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

// Not a check of pixels: the pictures are for people (CI keeps them).
TEST_F(QtSettlementForms, ScreenshotsOfThePaymentForms) {
    screenshot("TFrmYBJK_SHOWPAY", [](QWidget& d) { click(d, "Image_Close"); });
    EXPECT_EQ(pay(), mrCancel);

    screenshot("TFrm_PAYYJJZHCZ", [](QWidget& d) { click(d, "bt_Cancel"); });
    {
        medtide::forms::TFrm_PAYYJJZHCZ form;
        form.SetText("住院预交金账户充值", "", "", "", "");
        form.SetCZJE(200);
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }

    screenshot("TFrm_ShowPaySuccessful", [](QWidget& d) { click(d, "Image_Success"); });
    {
        medtide::forms::TFrm_ShowPaySuccessful form;
        form.SetNotice("预交金充值成功:200.00元");
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

}  // namespace
}  // namespace ui::qt::testing
