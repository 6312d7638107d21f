// The settlement information forms on the reference HIS: the prescriptions
// waiting for a multi-site settlement and the drug-collection notice, driven
// by the scripted operator on the virtual clock.
#include "insurance_fixture.h"
#include "medtide/forms/drug_collection_form.h"
#include "medtide/forms/pending_settlement_form.h"

namespace medtide::testing {
namespace {

using forms::TFrmYBJK_SHOWJSXX;
using forms::TFrmYBJK_ShowQyxx;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SettlementForms : public InsuranceHis {
  protected:
    void SetUp() override {
        InsuranceHis::SetUp();
        ResetJkxx();
        RNewYB = NewYBInfo{};
        TJkxx.BRID00 = 7001;
        TBrxx.BRXM00 = "李四";
        TYgxx.ZWXM00 = "王收费";
        TYgxx.BMMC00 = "门诊收费处";
        // Two prescriptions of the patient, one of somebody else.
        exec(
            "insert into SST_JSDP_JBXX (XTGZH0, BRID00, CARDNO, GHKSMC, YSXM00, BQMC00, CFXMS0, "
            "HJJE00, JJZFE0, ZHZFE0, GRZFE0) values "
            "('T0002', 7001, 'C-200', '内科', '赵医生', '高血压', 2, 80.5, 40, 20, 20.5), "
            "('T0001', 7001, 'C-100', '外科', '钱医生', '扭伤', 1, 19.5, 0, 10, 9.5), "
            "('T0009', 7002, 'C-900', '儿科', '孙医生', '感冒', 1, 55, 0, 0, 55)");
        exec(
            "insert into SST_YF_CFDL00 (XTGZH0, BRID00, YFMC00, QYCK00, QYLSH0) values "
            "('T0002', 7001, '西药房', '3号窗口', 'Q018'), "
            "('T0001', 7001, '中药房', '1号窗口', 'Q007'), "
            "('T0008', 7001, '西药房', '2号窗口', 'Q999'), "
            "('T0009', 7002, '西药房', '5号窗口', 'Q020')");
    }

    ui::ModalResult pending(std::string_view card_type) {
        TFrmYBJK_SHOWJSXX form(db_);
        form.SetCardType(card_type);
        return form.ShowModal();
    }

    static std::string caption(ui::Form& f, const char* label) {
        return f.find<ui::Label>(label).caption;
    }
};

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
    EXPECT_EQ(pending("01"), ui::mrOk);
    EXPECT_EQ(RNewYB.pending_count, 2);
    EXPECT_EQ(RNewYB.pending_amount, 100);

    // Cancelled: the totals stay as they were.
    RNewYB.pending_count = RNewYB.pending_amount = -1;
    scenario_.op().when_shown("TFrmYBJK_SHOWJSXX").click("Image_Close");
    EXPECT_EQ(pending("01"), ui::mrCancel);
    EXPECT_EQ(RNewYB.pending_count, -1);
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(SettlementForms, APatientWithoutWaitingRowsConfirmsZeroTotals) {
    TJkxx.BRID00 = 7999;
    RNewYB.pending_count = RNewYB.pending_amount = -1;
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
    EXPECT_EQ(RNewYB.pending_count, 0);
    EXPECT_EQ(RNewYB.pending_amount, 0);
}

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
    EXPECT_EQ(notice(), ui::mrCancel);
    EXPECT_EQ(scenario_.clock().now_ms() - shown_at, 20000);

    scenario_.op().when_shown("TFrmYBJK_ShowQyxx").after(3000).click("bt_Exit");
    const auto again = scenario_.clock().now_ms();
    EXPECT_EQ(notice(), ui::mrCancel);
    EXPECT_EQ(scenario_.clock().now_ms() - again, 3000);
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

}  // namespace
}  // namespace medtide::testing
