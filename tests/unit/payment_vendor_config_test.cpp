// The payment-vendor configuration an administrator opens through
// His_ALL_Factory_Pay with interface type 1: the vendor list with its
// details and switches, adding vendors and details, stopping them, editing
// switches, and carrying a vendor or a detail to another database as a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "paxtide.h"
#include "paxtide/hospital/pay_way_switches.h"
#include "paxtide/hospital/payment_vendor_file.h"
#include "paxtide/hospital/payment_vendors.h"
#include "paxtide_fixture.h"
#include "ui/form.h"
#include "ui/test_scenario.h"

namespace paxtide {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Rows = std::vector<std::vector<std::string>>;

using testing::Counted;
using testing::Out;

// What one call of His_ALL_Factory_Pay leaves behind: its return value and its three output
// buffers, read as UTF-8.
struct Answer {
    int32_t result = 0;
    std::string DDLSH0, ReCode, ERRMSG;
};

// The administrator opens the configuration on this database.
Answer configure(hisdb* db) {
    const Counted empty("");
    Out a, b, c;
    Answer out;
    // Calls the export with interface type 1. The scripted form steps registered on a TestScenario
    // run inside this call, so each test sets them up first and checks remaining() after.
    out.result = His_ALL_Factory_Pay(0, db, Counted("9.0").get(), Counted("0").get(), 1, 1,
                                     Counted("管理员").get(), 0, 0, 0, empty.get(),
                                     Counted("0").get(), empty.get(), 0, empty.get(), empty.get(),
                                     0, empty.get(), empty.get(), empty.get(), Counted("Y").get(),
                                     a.buffer, 255, b.buffer, 255, c.buffer, 255);
    out.DDLSH0 = a.utf8();
    out.ReCode = b.utf8();
    out.ERRMSG = c.utf8();
    return out;
}

std::vector<VendorPayWay> stored_rows(hisdb* db) {
    db::Query q(db);
    // Rows are ordered by vendor code, then detail code. The three reference rows are therefore
    // AHLEAN/K, AHLEAN/L and AHUNION/B, and a NEWPAY vendor lands at indexes 3 and 4.
    q.set_sql("select * from BM_CJZFMX order by CJBM00, ZFMXBH");
    q.open();
    std::vector<VendorPayWay> out;
    for (; !q.eof(); q.next()) out.push_back(read_vendor_pay_way(q));
    return out;
}

std::vector<PayWaySwitch> switches_of(const std::string& xml) {
    PayWaySwitches s;
    // A switch document that does not load fails the calling test, with the text shown.
    EXPECT_TRUE(s.load(xml)) << xml;
    return s.items();
}

const ui::Grid& grid(ui::Form& f, const char* name) { return f.find<ui::Grid>(name); }

class VendorConfiguration : public testing::ReferenceHis {
  protected:
    void SetUp() override {
        ReferenceHis::SetUp();
        // The directory is named after the process id, so separate test processes do not share it.
        // PAXTIDE_HOST_DIR points at it for the whole test.
        dir_ = fs::temp_directory_path() / ("vendor-config-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        setenv("PAXTIDE_HOST_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        // The variable is unset before the directory is removed, so no later test sees a path that
        // no longer exists.
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(dir_);
        ReferenceHis::TearDown();
    }

    std::string file(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        // The file is written in binary, so the bytes reach it exactly as given, whether GBK or
        // UTF-8.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    static std::string read(const std::string& path) {
        // Reads the whole file back byte for byte.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The messages shown, in order.
    static std::vector<std::string> messages(ui::TestScenario& s) {
        std::vector<std::string> out;
        for (const auto& e : s.transcript().of_kind(ui::EntryKind::message)) out.push_back(e.text);
        return out;
    }

    // The temporary directory made in SetUp and removed in TearDown.
    fs::path dir_;
};

TEST_F(VendorConfiguration, ListsVendorsTheirDetailsAndSwitchesAndAnswersMinusOne) {
    // One stopped detail of two leaves the vendor active (greatest flag).
    db::exec(db_, "update BM_CJZFMX set YXBZ00='0' where CJBM00='AHLEAN' and ZFMXBH='L'");
    db::exec(db_, "COMMIT");
    ui::TestScenario s;
    // This script runs when configure() below shows the main form TfrmPayFactory.
    auto& scene = s.op().when_shown("TfrmPayFactory");
    scene.run("look at the first vendor", [](ui::Form& f) {
        EXPECT_EQ(f.caption, "支付厂家设置");
        EXPECT_EQ(grid(f, "grdFactory").rows,
                  (Rows{{"AHLEAN", "安联扫码支付", "启用"}, {"AHUNION", "安银联合支付", "启用"}}));
        // The first vendor is selected on opening, so its details and the first detail's switches
        // are listed.
        EXPECT_EQ(grid(f, "grdFactory").row(), 0);
        EXPECT_EQ(grid(f, "grdZFMX").rows,
                  (Rows{{"24", "K", "微信", "启用"}, {"25", "L", "支付宝", "停用"}}));
        EXPECT_EQ(f.find<ui::Button>("btnStopZFMX").caption, "停用");
        // These are the six switches of AHLEAN/K, each row holding key, name and value.
        EXPECT_EQ(grid(f, "grdSet").rows.size(), 6u);
        EXPECT_EQ(grid(f, "grdSet").rows[0],
                  (std::vector<std::string>{"MZYLTK", "门诊原路退启用", "1"}));
        EXPECT_EQ(grid(f, "grdSet").rows[1],
                  (std::vector<std::string>{"MZQRJE", "门诊二次输入金额", "0"}));
    });
    // Selecting the stopped detail flips the detail button to its enable caption and lists that
    // detail's own switches.
    scene.select("grdZFMX", 1).run("the stopped detail", [](ui::Form& f) {
        EXPECT_EQ(f.find<ui::Button>("btnStopZFMX").caption, "启用");
        EXPECT_EQ(grid(f, "grdSet").rows[3],
                  (std::vector<std::string>{"ZYYLTK", "住院原路退启用", "0"}));
    });
    // Changing vendor refills the detail grid with AHUNION's one detail, whose MZQRJE switch is 1.
    scene.select("grdFactory", 1).run("the second vendor", [](ui::Form& f) {
        EXPECT_EQ(grid(f, "grdZFMX").rows, (Rows{{"8", "B", "银行卡", "启用"}}));
        EXPECT_EQ(grid(f, "grdSet").rows[1][2], "1");
    });
    scene.close();
    const Answer a = configure(db_);
    // Once the form is closed, the configuration path answers -1 with code fail and no serial.
    EXPECT_EQ(a.result, -1);
    EXPECT_EQ(a.ReCode, "fail");
    EXPECT_EQ(a.DDLSH0, "");
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());
}

TEST_F(VendorConfiguration, AddsAVendorWithItsFirstDetailThenAFurtherDetail) {
    // A retired catalogue entry is not offered.
    db::exec(db_, "update BM_ZFFSMX set YXBZ00='0' where ZFMXBH='X'");
    db::exec(db_, "COMMIT");
    ui::TestScenario s;
    // The main form script clicks both add buttons, then closes. Each click opens TfrmFactoryUp,
    // and the two TfrmFactoryUp scripts below are used in the order they are registered.
    s.op().when_shown("TfrmPayFactory").click("btnAddFactory").click("btnAddZFMX").close();
    s.op()
        .when_shown("TfrmFactoryUp")
        .run("a new vendor's form",
             [](ui::Form& f) {
                 EXPECT_EQ(f.caption, "厂家增加");
                 EXPECT_EQ(f.width, 580);
                 EXPECT_EQ(f.height, 380);
                 EXPECT_TRUE(f.find<ui::Edit>("edCJBM00").enabled);
                 EXPECT_TRUE(f.find<ui::CheckBox>("chkYXBZ00").checked());
                 // The catalogue offers only active entries, so X, retired above, is missing.
                 EXPECT_THAT(f.find<ui::ComboBox>("cbZFMXMC").items,
                             ElementsAre("银行卡", "微信", "微信医保", "支付宝", "支付宝医保",
                                         "聚合扫码"));
             })
        .type("edCJBM00", " NEWPAY ")
        .type("edCJMC00", "新支付")
        .choose("cbZFMXMC", "微信医保")
        .run("the codes follow the name",
             [](ui::Form& f) {
                 // Choosing the name fills the detail code K1 and the way code 24 from the
                 // catalogue.
                 EXPECT_EQ(f.find<ui::ComboBox>("cbZFMXBH").text(), "K1");
                 EXPECT_EQ(f.find<ui::ComboBox>("cbZFFSBH").text(), "24");
             })
        .tick("chkMZYLTK")
        .tick("chkZYTMSR")
        .click("btnSave");
    // For a further detail, the vendor code is locked to the vendor now selected. That is the
    // NEWPAY just saved, shown with its trimmed code and its name.
    s.op()
        .when_shown("TfrmFactoryUp")
        .run("a further detail's form",
             [](ui::Form& f) {
                 EXPECT_FALSE(f.find<ui::Edit>("edCJBM00").enabled);
                 EXPECT_EQ(f.find<ui::Edit>("edCJBM00").text(), "NEWPAY");
                 EXPECT_EQ(f.find<ui::Edit>("edCJMC00").text(), "新支付");
             })
        .choose("cbZFMXMC", "支付宝")
        .tick("chkYXBZ00")
        .click("btnSave");
    configure(db_);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());

    const std::vector<VendorPayWay> rows = stored_rows(db_);
    // The three reference rows plus the new vendor's two.
    ASSERT_EQ(rows.size(), 5u);
    const VendorPayWay& first = rows[3];
    EXPECT_EQ(first.CJBM00, "NEWPAY");
    EXPECT_EQ(first.CJMC00, "新支付");
    EXPECT_EQ(first.ZFFSBH, "24");
    EXPECT_EQ(first.ZFMXBH, "K1");
    EXPECT_EQ(first.ZFMXMC, "微信医保");
    // The active box starts ticked, so this first detail is stored active.
    EXPECT_EQ(first.YXBZ00, "1");
    // The six switches are stored in a fixed order with their names. Only the two ticked on the
    // form, MZYLTK and ZYTMSR, are 1.
    EXPECT_EQ(first.SETXML,
              "<setlist><MZYLTK name=\"门诊原路退启用\">1</MZYLTK>"
              "<MZQRJE name=\"门诊二次输入金额\">0</MZQRJE>"
              "<MZTMSR name=\"门诊输入条形码\">0</MZTMSR>"
              "<ZYYLTK name=\"住院原路退启用\">0</ZYYLTK>"
              "<ZYQRJE name=\"住院二次输入金额\">0</ZYQRJE>"
              "<ZYTMSR name=\"住院输入条形码\">1</ZYTMSR></setlist>");
    const VendorPayWay& second = rows[4];
    EXPECT_EQ(second.CJBM00, "NEWPAY");
    EXPECT_EQ(second.ZFMXBH, "L");
    EXPECT_EQ(second.YXBZ00, "0");  // 有效标志 unticked
    // With no switch box ticked on the second form, every switch is stored as 0.
    EXPECT_THAT(switches_of(second.SETXML),
                ::testing::Each(::testing::Field(&PayWaySwitch::value, "0")));
}

// One way the add form refuses a save, with the message it must show.
struct Refusal {
    std::string what;
    std::string code;   // typed into 厂家编码
    std::string chosen; // detail name chosen, empty: none
    std::string message;
};

TEST_F(VendorConfiguration, AddFormRefusesAndStaysOpen) {
    // Each refusal is tried on a fresh vendor add: a code already taken, no detail chosen, and a
    // code of blanks only, which counts as none.
    const std::vector<Refusal> cases{
        {"vendor code taken", "AHLEAN", "微信", "厂家编码已存在！"},
        {"no detail chosen", "NEWPAY", "", "请选择支付明细！"},
        {"no vendor code", "  ", "微信", "请输入厂家编码！"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TestScenario s;
        s.op().when_shown("TfrmPayFactory").click("btnAddFactory").close();
        auto& add = s.op().when_shown("TfrmFactoryUp");
        add.type("edCJBM00", c.code);
        if (!c.chosen.empty()) add.choose("cbZFMXMC", c.chosen);
        // After the refused save the form is still modal. Only Cancel closes it.
        add.click("btnSave")
            .run("still open", [](ui::Form& f) { EXPECT_TRUE(f.in_modal_loop()); })
            .click("btnCancel");
        // The refusal appears as a message, which the scenario acknowledges by its expected text.
        s.op().acknowledge(c.message);
        configure(db_);
        EXPECT_THAT(s.op().remaining(), IsEmpty());
        EXPECT_THAT(s.op().problems(), IsEmpty());
        // No refused save stores anything.
        EXPECT_EQ(stored_rows(db_).size(), 3u);
    }
    // A detail the vendor already serves.
    ui::TestScenario s;
    // With no vendor selected by the script, the add-detail button works on AHLEAN. The chosen
    // name maps to L, which AHLEAN already serves.
    s.op().when_shown("TfrmPayFactory").click("btnAddZFMX").close();
    s.op().when_shown("TfrmFactoryUp").choose("cbZFMXMC", "支付宝").click("btnSave").click(
        "btnCancel");
    s.op().acknowledge("支付明细已存在！");
    configure(db_);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());
    // Still only the three reference rows.
    EXPECT_EQ(stored_rows(db_).size(), 3u);
}

TEST_F(VendorConfiguration, StoppingTogglesADetailButStopsAWholeVendorForGood) {
    ui::TestScenario s;
    // The detail button toggles AHLEAN/K off and on again. The vendor button stops AHUNION and
    // keeps its stop caption, offering no way back.
    s.op()
        .when_shown("TfrmPayFactory")
        .click("btnStopZFMX")
        .run("stopped",
             [](ui::Form& f) {
                 EXPECT_EQ(grid(f, "grdZFMX").rows[0][3], "停用");
                 EXPECT_EQ(f.find<ui::Button>("btnStopZFMX").caption, "启用");
             })
        .click("btnStopZFMX")
        .run("active again", [](ui::Form& f) { EXPECT_EQ(grid(f, "grdZFMX").rows[0][3], "启用"); })
        .select("grdFactory", 1)
        .click("btnStopFactory")
        .run("the vendor is stopped",
             [](ui::Form& f) {
                 // The stopped vendor stays selected.
                 EXPECT_EQ(grid(f, "grdFactory").row(), 1);
                 EXPECT_EQ(grid(f, "grdFactory").rows[1][2], "停用");
                 EXPECT_EQ(f.find<ui::Button>("btnStopFactory").caption, "停  用");
             })
        .close();
    configure(db_);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    const std::vector<VendorPayWay> rows = stored_rows(db_);
    // K ends active after two toggles, while AHUNION's B is stored stopped.
    EXPECT_EQ(rows[0].YXBZ00, "1");
    EXPECT_EQ(rows[2].CJBM00, "AHUNION");
    EXPECT_EQ(rows[2].YXBZ00, "0");
}

TEST_F(VendorConfiguration, SwitchesAreAddedUnderAnyKeyAndOnlyTheirValueChanges) {
    ui::TestScenario s;
    // The main form adds a switch to AHUNION/B, edits its second switch, then opens the editor
    // once more. Each action opens a TfrmAddSet, handled by the scripts below in turn.
    s.op()
        .when_shown("TfrmPayFactory")
        .select("grdFactory", 1)
        .click("btnAddSet")
        .run("both MZYLTK listed",
             [](ui::Form& f) {
                 // MZYLTK is already among AHUNION's six switches, yet the new one is appended as
                 // a seventh row.
                 const Rows& rows = grid(f, "grdSet").rows;
                 ASSERT_EQ(rows.size(), 7u);
                 EXPECT_EQ(rows[6], (std::vector<std::string>{"MZYLTK", "院内自助机", "2"}));
             })
        .select("grdSet", 1)
        .click("btnEditSet")
        .click("btnAddSet")
        .close();
    // The first editor adds a second MZYLTK with its own name and value 2.
    s.op()
        .when_shown("TfrmAddSet")
        .run("the editor", [](ui::Form& f) { EXPECT_EQ(f.caption, "配置"); })
        .type("edKey", "MZYLTK")
        .type("edName", "院内自助机")
        .type("edValue", "2")
        .click("btnOK");
    s.op()
        .when_shown("TfrmAddSet")
        .run("filled with the switch",
             [](ui::Form& f) {
                 // The editor opens filled with the selected switch, MZQRJE at 1. The new key and
                 // name typed here are dropped on save, and only the value 0 is kept.
                 EXPECT_EQ(f.find<ui::Edit>("edKey").text(), "MZQRJE");
                 EXPECT_EQ(f.find<ui::Edit>("edValue").text(), "1");
                 f.find<ui::Edit>("edKey").set_text("OTHER");
                 f.find<ui::Edit>("edName").set_text("改名");
                 f.find<ui::Edit>("edValue").set_text("0");
             })
        .click("btnOK");
    // A key that cannot name an element is refused; cancelling adds nothing.
    s.op().when_shown("TfrmAddSet").type("edKey", "1号").click("btnOK").click("btnCancel");
    // Two saves succeed. Then the key "1号" is refused because it cannot be an element name, and
    // that form is cancelled.
    s.op().acknowledge("保存成功！").acknowledge("保存成功！").acknowledge("不能作为配置节点名");
    configure(db_);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());

    // Index 2 is AHUNION/B, the vendor edited.
    const std::vector<PayWaySwitch> stored = switches_of(stored_rows(db_)[2].SETXML);
    ASSERT_EQ(stored.size(), 7u);
    // MZQRJE now stores value 0, and the duplicate MZYLTK sits last, after the original six.
    EXPECT_EQ(stored[0], (PayWaySwitch{"MZYLTK", "门诊原路退启用", "0"}));
    EXPECT_EQ(stored[1], (PayWaySwitch{"MZQRJE", "门诊二次输入金额", "0"}));
    EXPECT_EQ(stored[6], (PayWaySwitch{"MZYLTK", "院内自助机", "2"}));
}

TEST_F(VendorConfiguration, AnUnsavedSwitchChangeIsKeptUntilTheOperatorLeavesIt) {
    // The trigger makes every SETXML update fail, so the new switch cannot be stored.
    db::exec(db_,
             "create trigger refuse_setxml before update of SETXML on BM_CJZFMX "
             "begin select raise(abort, '配置被锁定'); end");
    db::exec(db_, "COMMIT");
    ui::TestScenario s;
    // The added switch stays in the grid after the failed save. The first refresh asks whether to
    // leave editing and, answered no, keeps it. The second is answered yes and reloads the six
    // stored switches.
    s.op()
        .when_shown("TfrmPayFactory")
        .click("btnAddSet")
        .click("btnRefresh")
        .run("still editing",
             [](ui::Form& f) { EXPECT_EQ(grid(f, "grdSet").rows.size(), 7u); })
        .click("btnRefresh")
        .run("left", [](ui::Form& f) { EXPECT_EQ(grid(f, "grdSet").rows.size(), 6u); })
        .close();
    s.op().when_shown("TfrmAddSet").type("edKey", "ZZJ").type("edValue", "1").click("btnOK");
    // The save failure names the vendor and detail being edited, AHLEAN/K.
    s.op()
        .acknowledge("保存支付明细[AHLEAN/K]配置信息失败")
        .answer(ui::mrNo, "配置信息正在编辑，是否退出编辑？")
        .answer(ui::mrYes, "配置信息正在编辑，是否退出编辑？");
    configure(db_);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());
    const auto questions = s.transcript().of_kind(ui::EntryKind::question);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].caption, "提示");
    // The stored document still holds six switches.
    EXPECT_EQ(switches_of(stored_rows(db_)[0].SETXML).size(), 6u);
}

TEST_F(VendorConfiguration, AnExportedVendorReimportsIntoAnEmptyDatabaseAsTheSameRows) {
    // The selected first vendor, AHLEAN, is exported to a file chosen through the scripted dialog.
    const std::string vendor_file = (dir_ / "AHLEAN.xml").string();
    {
        ui::TestScenario s;
        s.op().when_shown("TfrmPayFactory").click("btnOutFactory").close();
        s.op().choose_file(vendor_file);
        configure(db_);
        EXPECT_THAT(s.op().remaining(), IsEmpty());
        const auto dialogs = s.transcript().of_kind(ui::EntryKind::file_dialog);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].caption, "导出厂家支付信息");
    }
    const std::string text = read(vendor_file);
    // The file wraps the vendor in a root element, and each field element carries a name
    // attribute.
    EXPECT_THAT(text, HasSubstr("<root>"));
    EXPECT_THAT(text, HasSubstr("<CJBM00 name=\"厂家编码\">AHLEAN</CJBM00>"));
    EXPECT_THAT(text, HasSubstr("<ZFMXBH name=\"支付明细编码\">K</ZFMXBH>"));

    hisdb* other = nullptr;
    // A second, in-memory database receives the import. It has the reference tables but no vendor
    // rows.
    ASSERT_EQ(hisdb_open("sqlite::memory:", &other), HISDB_OK);
    refhis::install(other);
    db::exec(other, "delete from BM_CJZFMX");
    db::exec(other, "COMMIT");
    {
        ui::TestScenario s;
        s.op()
            .when_shown("TfrmPayFactory")
            .click("btnInFactory")
            .run("the imported vendor is selected",
                 [](ui::Form& f) {
                     EXPECT_EQ(grid(f, "grdFactory").rows,
                               (Rows{{"AHLEAN", "安联扫码支付", "启用"}}));
                     // The imported vendor is selected and shows both of its details.
                     EXPECT_EQ(grid(f, "grdZFMX").rows.size(), 2u);
                 })
            .close();
        s.op().choose_file(vendor_file);
        configure(other);
        EXPECT_THAT(s.op().remaining(), IsEmpty());
        // An import without trouble shows no message.
        EXPECT_THAT(messages(s), IsEmpty());
        EXPECT_EQ(s.transcript().of_kind(ui::EntryKind::file_dialog).at(0).caption,
                  "导入厂家支付信息");
    }
    std::vector<VendorPayWay> expected = stored_rows(db_);
    // Rows are ordered by vendor, so AHUNION/B is last. Removing it leaves exactly AHLEAN's two
    // rows, which must match field for field.
    expected.pop_back();  // AHUNION stays behind
    EXPECT_EQ(stored_rows(other), expected);
    hisdb_close(other);
}

TEST_F(VendorConfiguration, AnExportedDetailImportsUnderTheSelectedVendorWithItsCode) {
    // AHUNION's detail B is exported, then imported under AHLEAN, and the third file dialog
    // imports it again.
    const std::string detail_file = (dir_ / "B.xml").string();
    ui::TestScenario s;
    s.op()
        .when_shown("TfrmPayFactory")
        .select("grdFactory", 1)
        .click("btnOutZFMX")
        .select("grdFactory", 0)
        .click("btnInZFMX")
        .run("the imported detail is selected",
             [](ui::Form& f) {
                 EXPECT_EQ(grid(f, "grdZFMX").rows.size(), 3u);
                 // The imported detail keeps its code B and is the selected row.
                 EXPECT_EQ(grid(f, "grdZFMX").cell(grid(f, "grdZFMX").row(), 1), "B");
             })
        // The same detail again.
        .click("btnInZFMX")
        .close();
    // One chosen path is given for each file dialog: export, import and the repeated import.
    s.op().choose_file(detail_file).choose_file(detail_file).choose_file(detail_file);
    // The repeated import is refused, since AHLEAN now has B.
    s.op().acknowledge("支付明细已存在！");
    configure(db_);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());
    std::vector<std::string> titles;
    for (const auto& d : s.transcript().of_kind(ui::EntryKind::file_dialog)) {
        titles.push_back(d.caption);
    }
    EXPECT_THAT(titles, ElementsAre("导出支付明细信息", "导入支付明细信息", "导入支付明细信息"));
    EXPECT_THAT(read(detail_file), HasSubstr("<zffsmx>"));

    const std::vector<VendorPayWay> rows = stored_rows(db_);
    ASSERT_EQ(rows.size(), 4u);
    // With rows ordered by vendor and detail, rows[0] is the imported AHLEAN/B and rows[3] is the
    // original AHUNION/B.
    VendorPayWay imported = rows[0];
    EXPECT_EQ(imported.CJBM00, "AHLEAN");
    EXPECT_EQ(imported.CJMC00, "安联扫码支付");
    // Once the vendor fields are copied over, the imported row must equal the original in every
    // other field.
    imported.CJBM00 = rows[3].CJBM00;
    imported.CJMC00 = rows[3].CJMC00;
    EXPECT_EQ(imported, rows[3]);  // ZFMXBH and the rest as exported
}

TEST_F(VendorConfiguration, AnExistingVendorIsNotImportedAgain) {
    // vendor_file_text builds a vendor file whose code, AHUNION, already exists. The import is
    // refused whatever name and details the file carries.
    const std::string path = file("again.xml", vendor_file_text("AHUNION", "别名", {{"", "", "",
                                                                   "24", "K", "微信", "1"}}));
    ui::TestScenario s;
    s.op().when_shown("TfrmPayFactory").click("btnInFactory").close();
    s.op().choose_file(path).acknowledge("厂家已存在！");
    configure(db_);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    // No row is added.
    EXPECT_EQ(stored_rows(db_).size(), 3u);
}

// A file the vendor import must refuse, with the message it must show.
struct BadFile {
    std::string what;
    std::string content;
    std::string message;
};

TEST_F(VendorConfiguration, ABadVendorFileIsRefusedWithNothingWritten) {
    // One valid detail is reused by several cases, so each case fails for a single reason.
    const std::string detail =
        "<zffsmx><SETXML>&lt;setlist/&gt;</SETXML><ZFFSBH>24</ZFFSBH><ZFMXBH>K</ZFMXBH>"
        "<ZFMXMC>微信</ZFMXMC><YXBZ00>1</YXBZ00></zffsmx>";
    // The cases cover unparsable XML, a wrong root, a missing vendor code, a detail missing its
    // code (counted from 1), a detail code given twice, a SETXML that is not a switch document,
    // and an empty detail list.
    const std::vector<BadFile> cases{
        {"not XML", "<root><CJBM00>NEW</CJBM00>", "不是有效的XML文件"},
        {"another root", "<zffsmx/>", "根节点是<zffsmx>，应为<root>"},
        {"no vendor code", "<root><CJMC00>x</CJMC00><zffsmxlist>" + detail + "</zffsmxlist></root>",
         "缺少节点<CJBM00>"},
        {"detail without its code",
         "<root><CJBM00>NEW</CJBM00><CJMC00>x</CJMC00><zffsmxlist><zffsmx><SETXML/>"
         "<ZFFSBH>24</ZFFSBH><ZFMXMC>微信</ZFMXMC><YXBZ00>1</YXBZ00></zffsmx></zffsmxlist></root>",
         "第1条支付明细缺少节点<ZFMXBH>"},
        {"one detail twice",
         "<root><CJBM00>NEW</CJBM00><CJMC00>x</CJMC00><zffsmxlist>" + detail + detail +
             "</zffsmxlist></root>",
         "支付明细编码[K]重复"},
        {"switches not a switch document",
         "<root><CJBM00>NEW</CJBM00><CJMC00>x</CJMC00><zffsmxlist><zffsmx><SETXML>&lt;a&gt;"
         "</SETXML><ZFFSBH>24</ZFFSBH><ZFMXBH>K</ZFMXBH><ZFMXMC>微信</ZFMXMC><YXBZ00>1</YXBZ00>"
         "</zffsmx></zffsmxlist></root>",
         "配置信息<SETXML>不是有效的配置文档"},
        {"no details", "<root><CJBM00>NEW</CJBM00><CJMC00>x</CJMC00><zffsmxlist/></root>",
         "没有支付明细"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file("bad.xml", c.content);
        ui::TestScenario s;
        // Both the vendor import and the detail import are tried on each bad file.
        s.op().when_shown("TfrmPayFactory").click("btnInFactory").click("btnInZFMX").close();
        // Both imports read the same path, and the vendor import must show the expected message.
        s.op().choose_file(path).choose_file(path).acknowledge(c.message);
        // The detail import reads the same file as a detail file: refused too.
        s.op().acknowledge();
        configure(db_);
        EXPECT_THAT(s.op().remaining(), IsEmpty());
        EXPECT_THAT(s.op().problems(), IsEmpty());
        // No case writes a row.
        EXPECT_EQ(stored_rows(db_).size(), 3u);
    }
}

TEST_F(VendorConfiguration, AVendorImportFailingHalfwayLeavesNoRowAndCanBeRepeated) {
    // The database refuses the second detail.
    db::exec(db_,
             "create trigger refuse_second before insert on BM_CJZFMX when NEW.ZFMXBH='L' "
             "begin select raise(abort, '明细L被拒绝'); end");
    db::exec(db_, "COMMIT");
    // The file has two details, and the trigger aborts the second one, L, after K has been
    // inserted.
    const std::string path =
        file("half.xml", vendor_file_text("NEWPAY", "新支付",
                                          {{"", "", "<setlist/>", "24", "K", "微信", "1"},
                                           {"", "", "<setlist/>", "25", "L", "支付宝", "1"}}));
    ui::TestScenario s;
    s.op()
        .when_shown("TfrmPayFactory")
        .click("btnInFactory")
        .run("no half vendor listed; the database takes the detail again",
             [this](ui::Form& f) {
                 // The grid still lists only the two reference vendors, so K, inserted before the
                 // failure, is gone too. Dropping the trigger here lets the repeated import
                 // through.
                 EXPECT_EQ(grid(f, "grdFactory").rows.size(), 2u);
                 db::exec(db_, "drop trigger refuse_second");
             })
        .click("btnInFactory")
        .close();
    // The first import fails with one message that names the vendor and carries the trigger's
    // text. The same file is then chosen for the second import.
    s.op().choose_file(path).acknowledge("导入厂家[NEWPAY]失败").choose_file(path);
    configure(db_);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());
    EXPECT_THAT(messages(s), ElementsAre(HasSubstr("明细L被拒绝")));
    const std::vector<VendorPayWay> rows = stored_rows(db_);
    // The repeated import stores both details, so nothing left from the failed try blocked it.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].CJBM00, "NEWPAY");
    EXPECT_EQ(rows[4].CJBM00, "NEWPAY");
    EXPECT_EQ(rows[4].ZFMXBH, "L");
}

TEST(VendorFiles, GbkFilesFromOlderDesksAreRead) {
    const std::string utf8 =
        "<?xml version=\"1.0\" encoding=\"GBK\"?><zffsmx><SETXML/><ZFFSBH>24</ZFFSBH>"
        "<ZFMXBH>K</ZFMXBH><ZFMXMC>微信</ZFMXMC><YXBZ00>1</YXBZ00></zffsmx>";
    // The text is converted to GBK bytes, matching its encoding declaration, and still reads back
    // to the same names.
    const VendorPayWay row = read_pay_way_file(text::utf8_to_gbk(utf8));
    EXPECT_EQ(row.ZFMXMC, "微信");
    EXPECT_EQ(row.ZFMXBH, "K");
    // An empty SETXML element is read as an empty string.
    EXPECT_EQ(row.SETXML, "");
}

}  // namespace
}  // namespace paxtide
