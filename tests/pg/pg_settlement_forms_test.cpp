// The settlement information forms on a PostgreSQL reference HIS: the
// prescriptions waiting for settlement confirmed, the drug-collection notice,
// the simulated split stored on the settlement, and the message viewer.
#include "insurance_fixture.h"
#include "medtide/forms/drug_collection_form.h"
#include "medtide/forms/message_viewer_form.h"
#include "medtide/forms/pending_settlement_form.h"
#include "medtide/forms/virtual_split_form.h"
#include "pg_insurance_fixture.h"

namespace medtide::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Insurance-side forms on a fresh PostgreSQL reference database, with patient 7001 given waiting
// settlements and two drug-collection rows.
class PgSettlementForms : public OnPostgres<InsuranceHis> {
  protected:
    void SetUp() override {
        OnPostgres::SetUp();
        // A skip or a fatal failure in the base setup means there is no database to seed, so setup
        // stops here.
        if (IsSkipped() || HasFatalFailure()) return;
        // Resets the interface record and the RNewYB result record that the forms write into
        // before each test, so nothing carries over between tests.
        ResetJkxx();
        RNewYB = NewYbInfo{};
        TJkxx.BRID00 = 7001;
        waiting_settlements();
        // Two collection rows for the patient, T0002 and T0008; the collection form below is
        // expected to list only the T0002 row.
        exec(
            "insert into SST_YF_CFDL00 (XTGZH0, BRID00, YFMC00, QYCK00, QYLSH0) values "
            "('T0002', 7001, '西药房', '3号窗口', 'Q018'), ('T0008', 7001, '西药房', '2号窗口', "
            "'Q999')");
    }
};

TEST_F(PgSettlementForms, TheCashierConfirmsAndSettlesThePatientsPrescriptions) {
    RNewYB.settlement_type = "1";
    std::vector<std::vector<std::string>> waiting, collect;
    std::string total;
    // The scripted operator must be set up before ShowModal: when the form appears, it captures
    // the grid and the total label, then presses OK.
    scenario_.op()
        .when_shown("TFrmYBJK_SHOWJSXX")
        .run("what waits",
             [&](ui::Form& f) {
                 waiting = f.find<ui::Grid>("DBGrid1").rows;
                 total = f.find<ui::Label>("lb_HJJE").caption;
             })
        .click("Image_OK");
    {
        forms::TFrmYBJK_SHOWJSXX form(db_);
        form.SetCardType("01");
        EXPECT_EQ(form.ShowModal(), ui::mrOk);
    }
    // 19.5 + 80.5 = 100, which matches the 100.00元 label and RNewYB.total; the count of 2 is the
    // number of rows.
    EXPECT_THAT(waiting, ElementsAre(ElementsAre("外科", "钱医生", "扭伤", "1", "19.5"),
                                     ElementsAre("内科", "赵医生", "高血压", "2", "80.5")));
    EXPECT_EQ(total, "100.00元");
    EXPECT_EQ(RNewYB.count, 2);
    EXPECT_EQ(RNewYB.total, 100);

    // The simulated split of the test mode stored on the settlement.
    scenario_.op()
        .when_shown("TFrmVirtualYBJSXX")
        .type("ed_JJZFE0", "0.1")
        .run("the insurer's numbers",
             [](ui::Form& f) {
                 f.find<ui::Edit>("ed_YBGHH0").set_text("MZ88");
                 f.find<ui::Edit>("ed_YBDJH0").set_text("DJ99");
             })
        .click("bt_OK");
    {
        forms::TFrmVirtualYBJSXX form(db_);
        form.SetData("T0002", 80.5, 80.5);
        EXPECT_EQ(form.Execute(), ui::mrOk);
    }
    // Typing 0.1 as JJZFE0 on an 80.5 settlement leaves 80.5 - 0.1 = 80.4 as GRZFE0.
    EXPECT_EQ(value_of("select MZLSH0 || '/' || DJLSH0 || '/' || JJZFE0 || '/' || GRZFE0 from "
                       "SST_JSDP_JBXX where XTGZH0='T0002'"),
              "MZ88/DJ99/0.1/80.4");

    // Where to collect the drugs: only the rows of the patient's settlements.
    scenario_.op()
        .when_shown("TFrmYBJK_ShowQyxx")
        .run("where to collect",
             [&](ui::Form& f) { collect = f.find<ui::Grid>("DBGrid1").rows; })
        .click("bt_Exit");
    {
        forms::TFrmYBJK_ShowQyxx form(db_);
        form.SetPatient(7001, "李四", "C-200");
        form.ShowModal();
    }
    EXPECT_THAT(collect, ElementsAre(ElementsAre("西药房", "3号窗口", "Q018")));
    // Every scripted step was consumed, so each expected form did appear.
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(PgSettlementForms, TheMessageViewerListsTheOrdersItemsInOrder) {
    // The items are inserted with 2201 first, yet the viewer is expected to list 1101 before 2201.
    exec(
        "insert into ZY_YBFSZX (DDLSH0, JKBTBM, MXID00, JKFSBM, JKFSMC, JKFSZ0, JKFHZ0) values "
        "('Z01', '2201', 1, 'psn_no', '人员编号', 'P77', ''), "
        "('Z01', '1101', 1, 'infno', '交易编号', '1101', '0')");
    std::vector<std::vector<std::string>> items;
    scenario_.op()
        .when_shown("TFrmYBJKShowJkXX")
        .run("the items", [&](ui::Form& f) { items = f.find<ui::Grid>("DBGrid_JKXX").rows; })
        .close();
    forms::TFrmYBJKShowJkXX form(db_);
    form.SetDDLSH0("Z01");
    form.ShowModal();
    EXPECT_THAT(items, ElementsAre(ElementsAre("infno", "交易编号", "1101", "0"),
                                   ElementsAre("psn_no", "人员编号", "P77", "")));
}

}  // namespace
}  // namespace medtide::testing
