// The payment-vendor configuration on a PostgreSQL reference HIS: the
// statements of the vendor forms (grouped vendor list, the catalogue, the
// toggling update, switch saving) and a vendor file's round trip; and the
// cashier's confirmation of a vendor payment, which reads the same table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/query.h"
#include "paxtide/forms/deposit_confirm_form.h"
#include "paxtide/forms/pay_factory_form.h"
#include "paxtide/hospital/payment_vendors.h"
#include "pg_server.h"
#include "ui/test_scenario.h"

namespace {

namespace fs = std::filesystem;
using paxtide::VendorPayWay;
using ::testing::IsEmpty;
using Rows = std::vector<std::vector<std::string>>;

// Each test gets its own cloned reference database and a temporary directory exported as
// PAXTIDE_HOST_DIR; TearDown undoes both.
class PgVendorConfiguration : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why_not;
        database_ = pg_testing::reference_database(why_not);
        if (!database_) GTEST_SKIP() << why_not;
        db_ = pg_testing::open(*database_);
        ASSERT_NE(db_, nullptr);
        // The pid in the directory name keeps parallel test processes out of each other's files.
        dir_ = fs::temp_directory_path() / ("pg-vendor-config-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        setenv("PAXTIDE_HOST_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        // When SetUp skipped, db_ is still null and there is nothing to undo.
        if (db_ == nullptr) return;
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(dir_);
        hisdb_close(db_);
        database_.reset();
    }

    // Reads every vendor pay-way row ordered by vendor code, then detail number, so tests can
    // compare rows by position.
    std::vector<VendorPayWay> rows() {
        db::Query q(db_);
        q.set_sql("select * from BM_CJZFMX order by CJBM00, ZFMXBH");
        q.open();
        std::vector<VendorPayWay> out;
        for (; !q.eof(); q.next()) out.push_back(paxtide::read_vendor_pay_way(q));
        return out;
    }

    void show() {
        paxtide::forms::TfrmPayFactory form(db_);
        form.ShowModal();
    }

    std::unique_ptr<pg_testing::ScratchDatabase> database_;
    hisdb* db_ = nullptr;
    fs::path dir_;
};

TEST_F(PgVendorConfiguration, AddStopEditAndCarryAVendorAcrossAFile) {
    // Marks detail X inactive and commits, ahead of the add form's check of its active catalogue.
    db::exec(db_, "update BM_ZFFSMX set YXBZ00='0' where ZFMXBH='X'");
    db::exec(db_, "COMMIT");
    // A snapshot of the seeded rows, compared again after the file round trip.
    const std::vector<VendorPayWay> seeded = rows();
    const std::string file = (dir_ / "AHLEAN.xml").string();
    ui::TestScenario s;
    // One session of the vendor form: export a vendor to a file, add vendor A0 and toggle it, add
    // a setting, then stop the vendor at grid row 2. That row is the second seeded vendor, since
    // A0 sorts first.
    s.op()
        .when_shown("TfrmPayFactory")
        .run("the grouped list",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::Grid>("grdFactory").rows,
                           (Rows{{"AHLEAN", "安联扫码支付", "启用"},
                                 {"AHUNION", "安银联合支付", "启用"}}));
             })
        .click("btnOutFactory")
        .click("btnAddFactory")
        .click("btnStopZFMX")
        .click("btnAddSet")
        .select("grdFactory", 2)
        .click("btnStopFactory")
        .run("stopped", [](ui::Form& f) {
            EXPECT_EQ(f.find<ui::Grid>("grdFactory").rows[2],
                      (std::vector<std::string>{"AHUNION", "安银联合支付", "停用"}));
        })
        .close();
    s.op()
        .when_shown("TfrmFactoryUp")
        .run("the active catalogue",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::ComboBox>("cbZFMXMC").items.size(), 6u);
             })
        .type("edCJBM00", "A0")
        .type("edCJMC00", "新支付")
        .choose("cbZFMXMC", "聚合扫码")
        .click("btnSave");
    // The setting dialog adds key ZZJ with value 1, which shows up at the end of the new vendor's
    // SETXML.
    s.op().when_shown("TfrmAddSet").type("edKey", "ZZJ").type("edName", "自助机").type(
        "edValue", "1").click("btnOK");
    // Answers the export's file dialog with the file in the temporary directory and accepts its
    // success message.
    s.op().choose_file(file).acknowledge("保存成功！");
    show();
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());

    std::vector<VendorPayWay> now = rows();
    // Four rows: A0 first by code, then the three seeded detail rows, the last belonging to the
    // stopped second vendor.
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0].CJBM00, "A0");
    EXPECT_EQ(now[0].ZFFSBH, "28");
    EXPECT_EQ(now[0].YXBZ00, "0");  // stopped by the toggle
    EXPECT_THAT(now[0].SETXML, ::testing::EndsWith("<ZZJ name=\"自助机\">1</ZZJ></setlist>"));
    EXPECT_EQ(now[3].YXBZ00, "0");  // AHUNION stopped

    // The exported vendor goes and comes back from its file as it was.
    db::exec(db_, "delete from BM_CJZFMX where CJBM00='AHLEAN'");
    db::exec(db_, "COMMIT");
    ui::TestScenario again;
    again.op().when_shown("TfrmPayFactory").click("btnInFactory").close();
    again.op().choose_file(file);
    show();
    EXPECT_THAT(again.op().remaining(), IsEmpty());
    now = rows();
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[1], seeded[0]);
    EXPECT_EQ(now[2], seeded[1]);
}

// The active vendors, the detail serving the asked method (a numeric pay way
// bound as a parameter) and its method's name from BM_BRZFFS.
TEST_F(PgVendorConfiguration, DepositConfirmationOffersTheAskedMethodsDetail) {
    // Stops the second vendor so the vendor combo offers only the first.
    db::exec(db_, "update BM_CJZFMX set YXBZ00='0' where CJBM00='AHUNION'");
    db::exec(db_, "COMMIT");
    ui::TestScenario s;
    s.op().when_shown("TFrm_ShowJKQR").run("Alipay first", [](ui::Form& f) {
        auto& j = dynamic_cast<paxtide::forms::TFrm_ShowJKQR&>(f);
        EXPECT_EQ(j.cbZFCJ.items, std::vector<std::string>{"安联扫码支付"});
        EXPECT_EQ(j.cbZFFSMX.text(), "支付宝");
        EXPECT_EQ(j.edZFFSMC.text(), "支付宝扫码");
        EXPECT_EQ(j.ed_JFJEQR.text(), "8.3");
    }).type("ed_FKTM00", "281234567890123456").click("btnOK");
    paxtide::forms::TFrm_ShowJKQR form(db_);
    // With an amount of 8.3 and pay way 25, the form should choose the detail serving 25, which is
    // L, and report the pay way back as 25.0.
    form.Init_JKQR("8.3", "0", 25);
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_EQ(form.FZFCJBM, "AHLEAN");
    EXPECT_EQ(form.FZFMXBH, "L");
    EXPECT_EQ(form.FZFFS00, 25.0);
}

}  // namespace
