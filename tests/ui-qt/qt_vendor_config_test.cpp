// The payment-vendor configuration forms and the cashier's confirmation of a
// vendor payment under the Qt renderer: driven through their real widgets on
// a reference HIS, and pictured for people to look at
// (${build}/artifacts/screenshots, or PAX_SCREENSHOT_DIR).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/query.h"
#include "paxtide/forms/deposit_confirm_form.h"
#include "paxtide/forms/pay_factory_form.h"
#include "qt_fixture.h"
#include "reference_his.h"

namespace ui::qt::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// Each test gets a fresh in-memory reference HIS and its own temporary host folder, exported as
// PAXTIDE_HOST_DIR; TearDown undoes these steps in reverse order.
class QtVendorConfiguration : public QtHost {
  protected:
    void SetUp() override {
        QtHost::SetUp();
        ASSERT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK);
        refhis::install(db_);
        // The process id in the folder name keeps test processes running at the same time apart.
        host_ = fs::temp_directory_path() / ("ui-qt-vendor-" + std::to_string(::getpid()));
        fs::create_directories(host_);
        setenv("PAXTIDE_HOST_DIR", host_.c_str(), 1);
    }
    void TearDown() override {
        // Unset before the folder is removed, so the variable never names a folder that is gone.
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(host_);
        hisdb_close(db_);
        QtHost::TearDown();
    }

    std::string scalar(const std::string& sql) {
        db::Query q(db_);
        q.set_sql(sql);
        q.open();
        // Reads the first column of the first row, or returns an empty string when the query
        // yields no row.
        return q.eof() ? std::string() : q.field(q.column_names().front()).as_string();
    }

    hisdb* db_ = nullptr;
    fs::path host_;
};

fs::path screenshot_dir() {
    const char* chosen = std::getenv("PAX_SCREENSHOT_DIR");
    const fs::path dir = chosen != nullptr && *chosen != '\0' ? chosen : SCREENSHOT_DIR;
    fs::create_directories(dir);
    return dir;
}

void click(QWidget& d, const char* button) {
    QPushButton* b = WidgetDriver::child<QPushButton>(d, button);
    // A failed ASSERT returns from click alone; the calling step carries on.
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Adds a vendor through the real widgets, and pictures the three forms on
// the way. The pictures are not checks of pixels.
TEST_F(QtVendorConfiguration, ScreenshotsOfTheConfigurationFormsWhileAVendorIsAdded) {
    const fs::path dir = screenshot_dir();
    std::vector<fs::path> written;
    // Records every path written, so file sizes can be checked once the form is closed.
    auto shoot = [&](QWidget& d, const char* file) {
        QTest::qWait(200);
        const fs::path path = dir / file;
        EXPECT_TRUE(d.grab().save(QString::fromStdString(path.string()), "PNG"));
        written.push_back(path);
    };

    // TfrmPayFactory is queued three times: it comes back to the front each time the dialog it
    // opened is closed, and the steps are taken in order.
    driver().when("TfrmPayFactory", "look and add a switch", [&](QWidget& d) {
        auto* vendors = WidgetDriver::child<QTableWidget>(d, "grdFactory");
        ASSERT_NE(vendors, nullptr);
        // The reference HIS starts with two vendors; after the save at 353 there are three.
        EXPECT_EQ(vendors->rowCount(), 2);
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("支付厂家设置"));
        shoot(d, "TfrmPayFactory.png");
        click(d, "btnAddSet");
    });
    driver().when("TfrmAddSet", "picture it and cancel", [&](QWidget& d) {
        shoot(d, "TfrmAddSet.png");
        click(d, "btnCancel");
    });
    driver().when("TfrmPayFactory", "add a vendor", [&](QWidget& d) { click(d, "btnAddFactory"); });
    driver().when("TfrmFactoryUp", "fill in and save", [&](QWidget& d) {
        QTest::keyClicks(WidgetDriver::child<QLineEdit>(d, "edCJBM00"), "QTPAY");
        auto* names = WidgetDriver::child<QComboBox>(d, "cbZFMXMC");
        ASSERT_NE(names, nullptr);
        names->setFocus();
        // The first catalogue entry (cash, pay way 1), chosen with the keyboard.
        QTest::keyClick(names, Qt::Key_Down);
        shoot(d, "TfrmFactoryUp.png");
        click(d, "btnSave");
    });
    driver().when("TfrmPayFactory", "close", [&](QWidget& d) {
        auto* vendors = WidgetDriver::child<QTableWidget>(d, "grdFactory");
        EXPECT_EQ(vendors->rowCount(), 3);
        d.close();
    });
    paxtide::forms::TfrmPayFactory form(db_);
    form.ShowModal();
    EXPECT_THAT(driver().remaining(), IsEmpty());
    // The new QTPAY vendor is stored with detail number X.
    EXPECT_EQ(scalar("select ZFMXBH from BM_CJZFMX where CJBM00='QTPAY'"), "X");

    for (const fs::path& p : written) {
        SCOPED_TRACE(p.string());
        // More than 1000 bytes is taken as a rough sign that each PNG holds a real picture.
        EXPECT_GT(fs::file_size(p), 1000u);
    }
}

// The cashier confirms an Alipay payment: the scan-code vendor's detail is
// offered, the amount needs no second typing, the code is scanned in.
TEST_F(QtVendorConfiguration, ScreenshotOfTheDepositConfirmationWhileACodeIsScanned) {
    const fs::path dir = screenshot_dir();
    const fs::path picture = dir / "TFrm_ShowJKQR.png";

    // Queued before ShowModal, which blocks until this step clicks btnOK.
    driver().when("TFrm_ShowJKQR", "scan the code, picture it and pay", [&](QWidget& d) {
        auto* details = WidgetDriver::child<QComboBox>(d, "cbZFFSMX");
        auto* confirmed = WidgetDriver::child<QLineEdit>(d, "ed_JFJEQR");
        auto* code = WidgetDriver::child<QLineEdit>(d, "ed_FKTM00");
        ASSERT_NE(details, nullptr);
        ASSERT_NE(confirmed, nullptr);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("预交金确认"));
        EXPECT_EQ(details->currentText(), QString::fromUtf8("支付宝"));
        // The amount comes from the first argument of Init_JKQR and is read-only, so it needs no
        // second typing.
        EXPECT_EQ(confirmed->text(), QString("36.8"));
        EXPECT_TRUE(confirmed->isReadOnly());
        QTest::keyClicks(code, "281234567890123456");
        QTest::qWait(200);
        EXPECT_TRUE(d.grab().save(QString::fromStdString(picture.string()), "PNG"));
        click(d, "btnOK");
    });
    paxtide::forms::TFrm_ShowJKQR form(db_);
    form.Init_JKQR("36.8", "0", 25);
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_THAT(driver().remaining(), IsEmpty());
    // After mrOk, the form's fields hold the chosen vendor, its detail number and the scanned
    // code.
    EXPECT_EQ(form.FZFCJBM, "AHLEAN");
    EXPECT_EQ(form.FZFMXBH, "L");
    EXPECT_EQ(form.FZFTXM0, "281234567890123456");
    EXPECT_GT(fs::file_size(picture), 1000u);
}

}  // namespace
}  // namespace ui::qt::testing
