// The settlement information forms on the reference HIS: the prescriptions
// waiting for a multi-site settlement and the drug-collection notice, driven
// by the scripted operator on the virtual clock.
#include <tuple>

#include "insurance_fixture.h"
#include "medtide/forms/desk_registration_form.h"
#include "medtide/forms/drug_collection_form.h"
#include "medtide/forms/message_viewer_form.h"
#include "medtide/forms/pending_settlement_form.h"
#include "medtide/forms/virtual_split_form.h"

namespace medtide::testing {
namespace {

using forms::TFrm_DDJS_BuyCard;
using forms::TFrmVirtualYBJSXX;
using forms::TFrmYBJK_SHOWJSXX;
using forms::TFrmYBJK_ShowQyxx;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture for patient 7001 with fixed operator and department names. The drug-collection rows give
// 7001 three windows and another patient one.
class SettlementForms : public InsuranceHis {
  protected:
    void SetUp() override {
        InsuranceHis::SetUp();
        ResetJkxx();
        RNewYB = NewYbInfo{};
        TJkxx.BRID00 = 7001;
        TBrxx.BRXM00 = "李四";
        TYgxx.ZWXM00 = "王收费";
        TYgxx.BMMC00 = "门诊收费处";
        waiting_settlements();
        exec(
            "insert into SST_YF_CFDL00 (XTGZH0, BRID00, YFMC00, QYCK00, QYLSH0) values "
            "('T0002', 7001, '西药房', '3号窗口', 'Q018'), "
            "('T0001', 7001, '中药房', '1号窗口', 'Q007'), "
            "('T0008', 7001, '西药房', '2号窗口', 'Q999'), "
            "('T0009', 7002, '西药房', '5号窗口', 'Q020')");
    }

    // The card type must be set before showing; the form reads it to fill lb_JSLX.
    ui::ModalResult pending(std::string_view card_type) {
        TFrmYBJK_SHOWJSXX form(db_);
        form.SetCardType(card_type);
        return form.ShowModal();
    }

    static std::string caption(ui::Form& f, const char* label) {
        return f.find<ui::Label>(label).caption;
    }
};

// Settlement type "1" with card "01" gives the social-security-card caption. The two waiting
// prescriptions, 19.5 + 80.5, give "处方2" and "100.00元".
TEST_F(SettlementForms, TheCashierConfirmsThePatientsWaitingPrescriptions) {
    RNewYB.settlement_type = "1";
    scenario_.op()
        .when_shown("TFrmYBJK_SHOWJSXX")
        .run("what waits",
             [](ui::Form& f) {
                 EXPECT_EQ(caption(f, "lb_XM"), "姓名:李四");
                 EXPECT_EQ(caption(f, "lb_GHKS"), "挂号科室:门诊收费处");
                 EXPECT_EQ(caption(f, "lb_KDYS"), "开单医生:王收费");
                 EXPECT_EQ(caption(f, "lb_CZY"), "操 作 员:王收费");
                 EXPECT_EQ(caption(f, "lb_CFS"), "处方2");
                 EXPECT_EQ(caption(f, "lb_HJJE"), "100.00元");
                 EXPECT_EQ(caption(f, "lb_KH"), "卡号:C-200");
                 EXPECT_EQ(caption(f, "lb_JSLX"), "结算认证类型:[医保.社保卡]");
                 const auto& grid = f.find<ui::Grid>("DBGrid1");
                 EXPECT_THAT(grid.rows,
                             ElementsAre(ElementsAre("外科", "钱医生", "扭伤", "1", "19.5"),
                                         ElementsAre("内科", "赵医生", "高血压", "2", "80.5")));
             })
        .click("Image_OK");
    // OK copies the form's count and total into RNewYB.
    EXPECT_EQ(pending("01"), ui::mrOk);
    EXPECT_EQ(RNewYB.count, 2);
    EXPECT_EQ(RNewYB.total, 100);

    // Cancelled: the totals stay as they were.
    RNewYB.count = RNewYB.total = -1;
    scenario_.op().when_shown("TFrmYBJK_SHOWJSXX").click("Image_Close");
    EXPECT_EQ(pending("01"), ui::mrCancel);
    EXPECT_EQ(RNewYB.count, -1);
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

// Patient 7999 has no waiting rows. The form still opens, and OK writes zeros over the -1
// sentinels.
TEST_F(SettlementForms, APatientWithoutWaitingRowsConfirmsZeroTotals) {
    TJkxx.BRID00 = 7999;
    RNewYB.count = RNewYB.total = -1;
    scenario_.op()
        .when_shown("TFrmYBJK_SHOWJSXX")
        .run("nothing waits",
             [](ui::Form& f) {
                 EXPECT_EQ(caption(f, "lb_CFS"), "处方0");
                 EXPECT_EQ(caption(f, "lb_HJJE"), "0.00元");
                 EXPECT_EQ(caption(f, "lb_KH"), "卡号:");
                 EXPECT_THAT(f.find<ui::Grid>("DBGrid1").rows, IsEmpty());
             })
        .click("Image_OK");
    EXPECT_EQ(pending(""), ui::mrOk);
    EXPECT_EQ(RNewYB.count, 0);
    EXPECT_EQ(RNewYB.total, 0);
}

// Only settlement type "1" picks a caption from the card: "01" and "03" each get their own. Types
// "0" and "" show self-pay whatever the card.
TEST_F(SettlementForms, TheCardTypeTellsHowTheSettlementIsAuthenticated) {
    const struct Case {
        const char* settlement_type;
        const char* card_type;
        const char* shown;
    } cases[] = {
        {"1", "01", "结算认证类型:[医保.社保卡]"},
        {"1", "03", "结算认证类型:[医保.电子凭证]"},
        {"0", "01", "结算认证类型:[自费结算]"},
        {"", "03", "结算认证类型:[自费结算]"},
        {"1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settlement_type) + "/" + c.card_type);
        RNewYB.settlement_type = c.settlement_type;
        TFrmYBJK_SHOWJSXX form(db_);
        // The preset "earlier" shows that SetCardType replaces the caption in every case, even
        // writing "" for an empty card type.
        form.lb_JSLX.caption = "earlier";
        form.SetCardType(c.card_type);
        EXPECT_EQ(form.lb_JSLX.caption, c.shown);
    }
}

TEST_F(SettlementForms, TheDrugCollectionNoticeShowsWhereToCollectAndClosesAfterTwentySeconds) {
    auto notice = [this] {
        TFrmYBJK_ShowQyxx form(db_);
        form.SetPatient(7001, "李四", "C-200");
        return form.ShowModal();
    };
    scenario_.op()
        .when_shown("TFrmYBJK_ShowQyxx")
        .run("the totals and the windows",
             [](ui::Form& f) {
                 EXPECT_EQ(caption(f, "lb_XM"), "姓名:李四");
                 EXPECT_EQ(caption(f, "lb_KH"), "卡号:C-200");
                 EXPECT_EQ(caption(f, "lb_RQ"), "2024-03-05");
                 // The amounts add up: 30 + 40 + 30 = 100.
                 EXPECT_EQ(caption(f, "lb_FYZE"), "本次费用总额:100.00");
                 EXPECT_EQ(caption(f, "lb_ZHZF"), "医保账户支付:30.00");
                 EXPECT_EQ(caption(f, "lb_TCZF"), "医保统筹支付:40.00");
                 EXPECT_EQ(caption(f, "lb_XJZF"), "个人现金自付:30.00");
                 // Only the windows of this patient's settled prescriptions.
                 EXPECT_THAT(f.find<ui::Grid>("DBGrid1").rows,
                             ElementsAre(ElementsAre("中药房", "1号窗口", "Q007"),
                                         ElementsAre("西药房", "3号窗口", "Q018")));
             })
        .after(19050)
        .run("nineteen seconds", [](ui::Form& f) { EXPECT_EQ(caption(f, "lb_time"), "19"); });
    const auto shown_at = scenario_.clock().now_ms();
    // Without an operator step, the notice closes itself at exactly 20000 ms with mrCancel.
    EXPECT_EQ(notice(), ui::mrCancel);
    EXPECT_EQ(scenario_.clock().now_ms() - shown_at, 20000);

    // bt_Exit closes it early, three seconds after it shows, still with mrCancel.
    scenario_.op().when_shown("TFrmYBJK_ShowQyxx").after(3000).click("bt_Exit");
    const auto again = scenario_.clock().now_ms();
    EXPECT_EQ(notice(), ui::mrCancel);
    EXPECT_EQ(scenario_.clock().now_ms() - again, 3000);
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

// Trace on a total of 80.5. With fund 0.1 and account 0.2, cash is 80.5 − 0.1 − 0.2 = 80.2. Typing
// cash 60 makes fund 80.5 − 60 − 0.2 = 20.3. Account "x" counts 0, so cash becomes 80.5 − 20.3 =
// 60.2.
TEST_F(SettlementForms, TheSimulatedSplitFollowsTheSharesAndIsStoredOnTheSettlement) {
    scenario_.op()
        .when_shown("TFrmVirtualYBJSXX")
        .run("the proposal",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::Edit>("ed_YNHJZE").text(), "80.5");
                 EXPECT_EQ(f.find<ui::Edit>("ed_GWYBZ0").text(), "0");
             })
        // Fund and account shares leave the rest to the patient's cash.
        .type("ed_JJZFE0", "0.1")
        .type("ed_ZHZFE0", "0.2")
        .run("cash follows",
             [](ui::Form& f) { EXPECT_EQ(f.find<ui::Edit>("ed_GRZFE0").text(), "80.2"); })
        // The cash share typed: the fund share follows.
        .run("cash typed", [](ui::Form& f) { f.find<ui::Edit>("ed_GRZFE0").set_text("60"); })
        .run("fund follows",
             [](ui::Form& f) { EXPECT_EQ(f.find<ui::Edit>("ed_JJZFE0").text(), "20.3"); })
        // An unreadable share counts 0.
        .run("account cleared", [](ui::Form& f) { f.find<ui::Edit>("ed_ZHZFE0").set_text("x"); })
        .run("cash again",
             [](ui::Form& f) { EXPECT_EQ(f.find<ui::Edit>("ed_GRZFE0").text(), "60.2"); })
        .run("the insurer's numbers typed over the default 0",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::Edit>("ed_YBGHH0").text(), "0");
                 f.find<ui::Edit>("ed_YBGHH0").set_text("MZ88");
                 f.find<ui::Edit>("ed_YBDJH0").set_text("DJ99");
             })
        .click("bt_OK");
    TFrmVirtualYBJSXX form(db_);
    // T0002 is the settlement row that OK rewrites.
    form.SetData("T0002", 80.5, 80.5);
    EXPECT_EQ(form.Execute(), ui::mrOk);
    EXPECT_EQ(value_of("select MZLSH0 || '/' || DJLSH0 || '/' || BCBXF0 || '/' || JJZFE0 || '/' "
                       "|| ZHZFE0 || '/' || GRZFE0 || '/' || GWYBZ0 from SST_JSDP_JBXX where "
                       "XTGZH0='T0002'"),
              "MZ88/DJ99/80.5/20.3/0/60.2/0");
    // The other settlements are untouched.
    EXPECT_EQ(value_of("select GRZFE0 from SST_JSDP_JBXX where XTGZH0='T0001'"), "9.5");
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

// With the table dropped, Execute lets db::Error propagate instead of showing a box.
TEST_F(SettlementForms, ADatabaseErrorOfTheSimulatedSplitReachesTheCaller) {
    exec("drop table SST_JSDP_JBXX");
    scenario_.op().when_shown("TFrmVirtualYBJSXX").click("bt_OK");
    TFrmVirtualYBJSXX form(db_);
    form.SetData("T0002", 1, 1);
    EXPECT_THROW(form.Execute(), db::Error);
}

// Adds the dictionary entry DDJSZDBH = ZD-07 to the registration tests.
class DeskRegistration : public SettlementForms {
  protected:
    void SetUp() override {
        SettlementForms::SetUp();
        dictionary("多点结算接口参数", {{"DDJSZDBH", "ZD-07"}});
    }

    // The insurer's values for the order; a returned value wins over the
    // one sent.
    void order_item(const std::string& code, const std::string& sent, const std::string& back) {
        // Every item goes under order DD0001 with type "3" and detail id 1.
        db::Query q(db_);
        q.set_sql(
            "insert into SF_YBFSZX (DDLSH0, FSLX00, MXID00, JKFSBM, JKFSZ0, JKFHZ0) values "
            "('DD0001', '3', 1, :c, :s, :b)");
        q.param("c", code);
        q.param("s", sent);
        q.param("b", back);
        q.exec();
    }

    // The form is given FZXBH0 and DDLSH0 before it shows. registered() is read after it closes,
    // so the id of the new patient row can be looked up.
    ui::ModalResult registration() {
        TFrm_DDJS_BuyCard form(db_);
        form.SetFZXBH0("4101");
        form.SetDDLSH0("DD0001");
        const ui::ModalResult result = form.ShowModal();
        registered_ = form.registered();
        return result;
    }

    std::string registered_;
};

// Sex "1" shows as 男. Birth date 1980-03-06 gives 43. For sfzhao the empty returned value leaves
// the sent one, and for address the returned value replaces "old".
TEST_F(DeskRegistration, TheInsurersValuesFillTheFormAndRegisterThePatient) {
    for (const auto& [code, sent, back] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"xming0", "", "周五"},
             {"xbie00", "", "1"},
             {"csrq00", "", "1980-03-06"},
             {"sfzhao", "410100198003061234", ""},
             {"cardno", "", "YB0001"},
             {"id0000", "", "P77"},
             {"gzztmc", "", "在职"},
             {"telephone", "", "13800000000"},
             {"address", "old", "郑州市"}}) {
        order_item(code, sent, back);
    }
    scenario_.op()
        .when_shown("TFrm_DDJS_BuyCard")
        .run("what the insurer said",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::Edit>("ed_XMING0").text(), "周五");
                 EXPECT_EQ(f.find<ui::Edit>("ed_XBIE00").text(), "男");
                 // A day before the birthday on 2024-03-05.
                 EXPECT_EQ(f.find<ui::Edit>("ed_BRNL00").text(), "43");
                 EXPECT_EQ(f.find<ui::Edit>("ed_SFZHAO").text(), "410100198003061234");
                 EXPECT_EQ(f.find<ui::Edit>("ed_ADDRESS").text(), "郑州市");
             })
        .click("bt_OK");
    EXPECT_EQ(registration(), ui::mrOk);
    EXPECT_FALSE(registered_.empty());
    // The returned name, sex, birth date, card and id reach the new patient row.
    EXPECT_EQ(value_of("select BRXM00 || '/' || BRXB00 || '/' || BRCSRQ || '/' || YBKH00 || '/' || "
                       "YBID00 from BM_BRXXB0 where BRID00=" +
                       registered_),
              "周五/1/1980-03-06/YB0001/P77");
    EXPECT_THAT(message_boxes(), IsEmpty());
}

// Only "1" and "2" are registered as given. Empty and unknown values like "9" register no sex.
TEST_F(DeskRegistration, TheSexIsRegisteredAsShownAndNeverFemaleByDefault) {
    const struct Case {
        const char* returned;
        const char* registered;
    } cases[] = {{"1", "1"}, {"2", "2"}, {"", ""}, {"9", ""}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        // Clears the earlier case's items so each registration reads only its own.
        exec("delete from SF_YBFSZX");
        // A distinct identity number per case lets each case find its own patient row by BRZJBH.
        const std::string id = "41010019900101000" + std::to_string(n++);
        order_item("xming0", "测试", "");
        order_item("sfzhao", id, "");
        order_item("xbie00", c.returned, "");
        scenario_.op().when_shown("TFrm_DDJS_BuyCard").click("bt_OK");
        ASSERT_EQ(registration(), ui::mrOk);
        EXPECT_EQ(value_of("select coalesce(BRXB00, '') from BM_BRXXB0 where BRZJBH='" + id + "'"),
                  c.registered);
    }
    EXPECT_EQ(forms::registration_sex("男"), "1");
    EXPECT_EQ(forms::registration_sex("女"), "2");
    EXPECT_EQ(forms::registration_sex("未知"), "");
}

// The first OK is refused for the missing identity number. The second fails in the database with
// an empty reason. The form stays open after each box until Cancel.
TEST_F(DeskRegistration, ARefusedRegistrationIsShownAndTheFormStaysOpen) {
    // No identity number: the procedure refuses; then a database error.
    order_item("xming0", "周五", "");
    scenario_.op()
        .when_shown("TFrm_DDJS_BuyCard")
        .click("bt_OK")
        .run("the procedure is gone",
             [this](ui::Form&) {
                 // Removing the dictionary rows and the patient table makes the second attempt
                 // fail in the database.
                 exec("delete from BM_TYZD00");
                 exec("drop table BM_BRXXB0");
             })
        .type("ed_SFZHAO", "410100199001010000")
        .click("bt_OK")
        .click("bt_Cancel");
    scenario_.op().acknowledge("诊间建档失败,错误原因:姓名和身份证号不能为空");
    scenario_.op().acknowledge("诊间建档失败,错误原因:");
    EXPECT_EQ(registration(), ui::mrCancel);
    const auto boxes = message_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "建档提示");
        EXPECT_EQ(box.icon, ui::Icon::error);
    }
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

// Only order Z01 is listed. Items come ordered by interface code, then detail id, not by insertion
// order. The node grid lists baseinfo before insuinfo.
TEST_F(SettlementForms, TheMessageViewerListsTheOrdersItemsInOrder) {
    exec(
        "insert into ZY_YBFSZX (DDLSH0, JKBTBM, MXID00, JKFSBM, JKFSMC, JKFSZ0, JKFHZ0) values "
        "('Z01', '2201', 2, 'med_type', '医疗类别', '11', ''), "
        "('Z01', '2201', 1, 'psn_no', '人员编号', 'P77', ''), "
        "('Z01', '1101', 1, 'infno', '交易编号', '1101', '0'), "
        "('Z02', '1101', 1, 'infno', '交易编号', '9999', '')");
    exec(
        "insert into ZY_YBFSJD (DDLSH0, JDBM00, MXID00, JKFSBM, JKFSMC, JKFSZ0, JKFHZ0) values "
        "('Z01', 'insuinfo', 1, 'insutype', '险种', '', '310'), "
        "('Z01', 'baseinfo', 1, 'psn_name', '姓名', '', '周五')");
    scenario_.op()
        .when_shown("TFrmYBJKShowJkXX")
        .run("the items",
             [](ui::Form& f) {
                 EXPECT_THAT(f.find<ui::Grid>("DBGrid_JKXX").rows,
                             ElementsAre(ElementsAre("infno", "交易编号", "1101", "0"),
                                         ElementsAre("psn_no", "人员编号", "P77", ""),
                                         ElementsAre("med_type", "医疗类别", "11", "")));
                 EXPECT_THAT(f.find<ui::Grid>("DBGrid_CBXX").rows,
                             ElementsAre(ElementsAre("psn_name", "姓名", "", "周五"),
                                         ElementsAre("insutype", "险种", "", "310")));
             })
        .close();
    forms::TFrmYBJKShowJkXX form(db_);
    form.SetDDLSH0("Z01");
    // Closing the viewer gives mrCancel.
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST(DeskRegistrationAge, FullYearsFromTheBirthDate) {
    ui::TestScenario scenario;  // today is 2024-03-05
    // A birthday on today's date counts the full year. A date one day later is a year short. Both
    // "YYYY-MM-DD" and "YYYYMMDD" are read.
    EXPECT_EQ(forms::age_in_years("1980-03-05"), "44");
    EXPECT_EQ(forms::age_in_years("19800306"), "43");
    EXPECT_EQ(forms::age_in_years("2024-03-05"), "0");
    // A future date, a date written with slashes and an empty date each give "".
    EXPECT_EQ(forms::age_in_years("2025-01-01"), "");
    EXPECT_EQ(forms::age_in_years("1980/03/05"), "");
    EXPECT_EQ(forms::age_in_years(""), "");
}

}  // namespace
}  // namespace medtide::testing
