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

#include "db/query.h"
#include "insurance.h"
#include "medtide/context/insurance_context.h"
#include "medtide/forms/desk_registration_form.h"
#include "medtide/forms/drug_collection_form.h"
#include "medtide/forms/message_viewer_form.h"
#include "medtide/forms/outpatient_resend_form.h"
#include "medtide/forms/pay_code_form.h"
#include "medtide/forms/pay_success_form.h"
#include "medtide/forms/pending_settlement_form.h"
#include "medtide/forms/top_up_form.h"
#include "medtide/forms/virtual_split_form.h"
#include "qt_fixture.h"
#include "reference_his.h"

namespace ui::qt::testing {
namespace {

namespace fs = std::filesystem;
using medtide::TBrxx;
using medtide::TJkxx;
using ::testing::IsEmpty;

class QtSettlementForms : public QtHost {
  protected:
    // Runs before every test: the patient record TBrxx is replaced by a default PBRXX00 before its
    // name, card number and balance are set, so nothing a previous test wrote to it carries over.
    void SetUp() override {
        QtHost::SetUp();
        medtide::ResetJkxx();
        TBrxx = medtide::PBRXX00{};
        TBrxx.BRXM00 = "张三";
        TBrxx.KMH000 = "KM0042";
        TBrxx.ZYE000 = 1234.5;
    }
    void TearDown() override {
        // db_ is opened only when a test calls his(), so it is closed only in that case.
        if (db_ != nullptr) hisdb_close(db_);
        QtHost::TearDown();
    }

    // The reference HIS with a patient's settlement rows and messages.
    hisdb* his() {
        // Built at most once per test: later calls return the same handle, so the rows below are
        // never inserted twice.
        if (db_ != nullptr) return db_;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void; a failed open is recorded and the steps below still run.
        EXPECT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK);
        refhis::install(db_);
        refhis::install_insurance(db_);
        // Two settlements for patient 7001, keyed T0002 and T0001; T0002 totals 80.5, the figure
        // the virtual split test passes to SetData.
        db::exec(
            db_,
            "insert into SST_JSDP_JBXX (XTGZH0, BRID00, CARDNO, GHKSMC, YSXM00, BQMC00, "
            "CFXMS0, HJJE00, JJZFE0, ZHZFE0, GRZFE0) values "
            "('T0002', 7001, 'C-200', '心血管内科', '赵医生', '原发性高血压', 2, 80.5, 40, 20, "
            "20.5), ('T0001', 7001, 'C-100', '骨科', '钱医生', '踝关节扭伤', 1, 19.5, 0, 10, 9.5)");
        // One pharmacy queue row per settlement, joined to the rows above by the same XTGZH0 keys.
        db::exec(db_,
                 "insert into SST_YF_CFDL00 (XTGZH0, BRID00, YFMC00, QYCK00, QYLSH0) values "
                 "('T0002', 7001, '门诊西药房', '3号窗口', 'Q018'), "
                 "('T0001', 7001, '门诊中药房', '1号窗口', 'Q007')");
        // Order DD1's rows, read by TFrm_DDJS_BuyCard once SetDDLSH0("DD1") is called.
        db::exec(
            db_,
            "insert into SF_YBFSZX (DDLSH0, FSLX00, MXID00, JKFSBM, JKFSZ0, JKFHZ0) values "
            "('DD1', '3', 1, 'xming0', '', '周五'), ('DD1', '3', 2, 'xbie00', '', '1'), "
            "('DD1', '3', 3, 'csrq00', '', '1980-03-06'), "
            "('DD1', '3', 4, 'sfzhao', '410100198003061234', ''), "
            "('DD1', '3', 5, 'cardno', '', 'YB0001'), ('DD1', '3', 6, 'id0000', '', 'P77'), "
            "('DD1', '3', 7, 'fzxmc0', '', '市医保中心'), ('DD1', '3', 8, 'gzztmc', '', '在职'), "
            "('DD1', '3', 9, 'grzhye', '', '1520.35'), "
            "('DD1', '3', 10, 'telephone', '', '13800000000'), "
            "('DD1', '3', 11, 'address', '', '郑州市金水区花园路1号')");
        // Order Z01's rows here and in the next insert are what TFrmYBJKShowJkXX shows after
        // SetDDLSH0("Z01").
        db::exec(db_,
                 "insert into ZY_YBFSZX (DDLSH0, JKBTBM, MXID00, JKFSBM, JKFSMC, JKFSZ0, JKFHZ0) "
                 "values ('Z01', '1101', 1, 'infno', '交易编号', '1101', '0'), "
                 "('Z01', '2201', 1, 'psn_no', '人员编号', 'P77', ''), "
                 "('Z01', '2201', 2, 'med_type', '医疗类别', '11', '')");
        db::exec(db_,
                 "insert into ZY_YBFSJD (DDLSH0, JDBM00, MXID00, JKFSBM, JKFSMC, JKFSZ0, JKFHZ0) "
                 "values ('Z01', 'baseinfo', 1, 'psn_name', '姓名', '', '周五'), "
                 "('Z01', 'insuinfo', 1, 'insutype', '险种', '', '310')");
        return db_;
    }

    static fs::path screenshot_dir() {
        const char* chosen = std::getenv("PAX_SCREENSHOT_DIR");
        // A set but empty PAX_SCREENSHOT_DIR counts as unset and falls back to the build's
        // SCREENSHOT_DIR.
        const fs::path dir = chosen != nullptr && *chosen != '\0' ? chosen : SCREENSHOT_DIR;
        // create_directories does nothing if the folder already exists, so each call may make it.
        fs::create_directories(dir);
        return dir;
    }

    // Saves the dialog as it is shown, then lets `then` close it.
    void screenshot(const char* form, std::function<void(QWidget&)> then) {
        // Each picture is named after the form, so showing the same form twice in one run
        // overwrites its file.
        const fs::path path = screenshot_dir() / (std::string(form) + ".png");
        // Only queues a driver step; the step fires later, inside the form's ShowModal. That is
        // why path and then are captured by value.
        driver().when(form, "as shown", [path, then](QWidget& d) {
            // Gives the dialog 200 ms to paint before it is grabbed.
            QTest::qWait(200);
            EXPECT_TRUE(d.grab().save(QString::fromStdString(path.string()), "PNG"));
            // `then` must close the dialog, otherwise the ShowModal that triggered the step never
            // returns.
            then(d);
        });
    }

    static void click(QWidget& d, const char* button) {
        auto* b = WidgetDriver::child<QPushButton>(d, button);
        // A failed ASSERT here returns from click alone, so the caller's step carries on without
        // the click.
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Shows the pay code form for 126.50; the result is whatever the step queued before the call
    // makes of it.
    static ModalResult pay() {
        medtide::forms::TFrmYBJK_SHOWPAY form;
        form.SetText("门诊收费", "患者:张三", "");
        form.SetJE("126.50");
        form.SetPayScene("Pay_SFCKMZ");
        return form.ShowModal();
    }

    hisdb* db_ = nullptr;
};

TEST_F(QtSettlementForms, ThePayCodeIsScannedIntoTheRealEditAndThePicturesAreButtons) {
    // Queued before pay(), since ShowModal blocks and the driver acts from its timer inside the
    // modal loop.
    driver().when("TFrmYBJK_SHOWPAY", "scan", [](QWidget& d) {
        EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(d.size(), QSize(299, 247));
        // Drawn by the renderer: no stock icon, no text beside the picture.
        auto* close = WidgetDriver::child<QPushButton>(d, "Image_Close");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->text().isEmpty());
        EXPECT_EQ(close->iconSize(), QSize(26, 26));
        auto* edit = WidgetDriver::child<QLineEdit>(d, "ed_FKM");
        // Typing the code and pressing Return ends the form with mrOk, and the code shows up in
        // TJkxx.FKTM00, as checked below.
        QTest::keyClicks(edit, "2860001234");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(pay(), mrOk);
    EXPECT_EQ(TJkxx.FKTM00.str(), "2860001234");

    // A second step for the second showing; the driver takes steps strictly in the order queued.
    driver().when("TFrmYBJK_SHOWPAY", "gives up", [](QWidget& d) { click(d, "Image_Close"); });
    EXPECT_EQ(pay(), mrCancel);
    // An empty remaining() proves every queued step was taken.
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

// Not a check of pixels: the pictures are for people (CI keeps them).
TEST_F(QtSettlementForms, ScreenshotsOfThePaymentForms) {
    screenshot("TFrmYBJK_SHOWPAY", [](QWidget& d) { click(d, "Image_Close"); });
    EXPECT_EQ(pay(), mrCancel);

    // Each screenshot step is queued just before the form it pictures is built and shown.
    screenshot("TFrm_PAYYJJZHCZ", [](QWidget& d) { click(d, "bt_Cancel"); });
    {
        medtide::forms::TFrm_PAYYJJZHCZ form;
        form.SetText("住院预交金账户充值", "", "", "", "");
        form.SetCZJE(200);
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }

    // Clicking the picture ends the success notice with mrCancel, as checked below.
    screenshot("TFrm_ShowPaySuccessful", [](QWidget& d) { click(d, "Image_Success"); });
    {
        medtide::forms::TFrm_ShowPaySuccessful form;
        form.SetNotice("预交金充值成功:200.00元");
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

TEST_F(QtSettlementForms, ScreenshotsOfTheSettlementInformationForms) {
    // These shared records are filled in before any of the forms below are built.
    medtide::TJkxx.BRID00 = 7001;
    medtide::TYgxx.ZWXM00 = "王收费";
    medtide::TYgxx.BMMC00 = "门诊收费处";
    medtide::RNewYB.settlement_type = "1";
    screenshot("TFrmYBJK_SHOWJSXX", [](QWidget& d) { click(d, "Image_Close"); });
    {
        medtide::forms::TFrmYBJK_SHOWJSXX form(his());
        form.SetCardType("01");
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }
    screenshot("TFrmYBJK_ShowQyxx", [](QWidget& d) { click(d, "bt_Exit"); });
    {
        medtide::forms::TFrmYBJK_ShowQyxx form(his());
        form.SetPatient(7001, "李四", "C-200");
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }
    screenshot("TFrmVirtualYBJSXX", [](QWidget& d) { click(d, "bt_OK"); });
    {
        medtide::forms::TFrmVirtualYBJSXX form(his());
        // Settlement T0002 with 80.5, matching the row inserted by his().
        form.SetData("T0002", 80.5, 80.5);
        // Execute rather than ShowModal; clicking bt_OK makes it return mrOk.
        EXPECT_EQ(form.Execute(), mrOk);
    }
    screenshot("TFrm_DDJS_BuyCard", [](QWidget& d) { click(d, "bt_Cancel"); });
    {
        medtide::forms::TFrm_DDJS_BuyCard form(his());
        form.SetDDLSH0("DD1");
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }
    // Closed with no button at all, which makes ShowModal return mrCancel.
    screenshot("TFrmYBJKShowJkXX", [](QWidget& d) { d.close(); });
    {
        medtide::forms::TFrmYBJKShowJkXX form(his());
        form.SetDDLSH0("Z01");
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

// The resend form with the day's self-pay settlements listed; nothing is sent.
TEST_F(QtSettlementForms, ScreenshotOfTheOutpatientResendForm) {
    // his() comes first, so the settlement rows already exist before this test's extra tables are
    // filled.
    hisdb* db = his();
    db::exec(db,
             "insert into IC_YBBRLB (YBLB00, YBMC00, YBZXLB, FBBH00) values "
             "('01', '省医保', '01', '3'), ('0101', '省医保台江分中心', '01', '3'), "
             "('1', '城镇职工医保', '1', '1'), ('2', '城乡居民医保', '2', '1')");
    db::exec(db, "insert into BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB) values ('省医保', '01', '11')");
    db::exec(db,
             "insert into SF_BRXXB0 (GHID00, BRID00, GHH000) values (97001, 100001, 'MZ97001'), "
             "(97002, 100002, 'MZ97002')");
    db::exec(db,
             "insert into SF_JZB000 (JZDH00, BRID00, JZRQ00, GHID00, FBBH00, CXJZDH, SFBCFS) "
             "values (990001, 100001, '2024-03-05 09:30:00', 97001, 1, 0, 0), "
             "(990002, 100002, '2024-03-05 15:00:00', 97002, 1, 0, 0)");
    // Listing needs no exchange; a send would be a fault of this test.
    struct NoSend : medtide::forms::FeeListExchange {
        std::string prepare() override {
            ADD_FAILURE() << "nothing is sent here";
            return "nothing is sent here";
        }
        void write_request(const medtide::forms::FeeListRequest&) override {}
        ModalResult wait_for_reply() override { return mrCancel; }
    } exchange;
    screenshot("TfrmMZSF_YBZDRQFYFS", [](QWidget& d) { d.close(); });
    medtide::forms::TfrmMZSF_YBZDRQFYFS form(db, exchange);
    form.dt_Begin.set_text("2024-03-05");
    form.dt_End.set_text("2024-03-05");
    // If the query fails the test stops here, before the form is shown.
    ASSERT_TRUE(form.Query());
    // Both payments are dated 2024-03-05, inside the one-day range, and are listed by their JZDH00
    // numbers.
    EXPECT_EQ(form.listed(), (std::vector<std::string>{"990001", "990002"}));
    // The result is ignored: the step only pictures the form and closes it.
    form.ShowModal();
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

}  // namespace
}  // namespace ui::qt::testing
