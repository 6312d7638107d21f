// The cashier's confirmation before a vendor payment of His_ALL_Factory_Pay:
// which vendor and detail come first, what each detail's switches ask of an
// outpatient's cashier, what the confirmation amount takes as it is typed,
// and what "交钱" refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/query.h"
#include "paxtide/forms/deposit_confirm_form.h"
#include "paxtide_fixture.h"
#include "ui/input.h"
#include "ui/test_scenario.h"

namespace paxtide {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Form = forms::TFrm_ShowJKQR;

Form& jkqr(ui::Form& f) {
    return dynamic_cast<Form&>(f);
}

class DepositConfirmation : public testing::ReferenceHis {
  protected:
    // Shows the form for 12.50 yuan on this side, asked for this method.
    ui::ModalResult show(Form& form, const std::string& side = "0", double method = 25) {
        form.Init_JKQR("12.5", side, method);
        return form.ShowModal();
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& e : scenario_.transcript().of_kind(ui::EntryKind::message)) {
            out.push_back(e.text);
        }
        return out;
    }
    void expect_script_done() {
        EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
        EXPECT_THAT(scenario_.op().problems(), IsEmpty());
    }

    ui::TestScenario scenario_;
};

// Alipay asked: its vendor and detail come first. The scan-code detail takes
// the amount as it is and asks for the code; the bank card of the other
// vendor wants the amount typed again and no code.
TEST_F(DepositConfirmation, OffersTheAskedMethodsDetailAndAppliesEachDetailsSwitches) {
    auto& scene = scenario_.op().when_shown("TFrm_ShowJKQR");
    scene.run("the asked method's detail", [](ui::Form& f) {
        Form& j = jkqr(f);
        EXPECT_EQ(f.caption, "预交金确认");
        EXPECT_THAT(j.cbZFCJ.items, ElementsAre("安联扫码支付", "安银联合支付"));
        EXPECT_EQ(j.cbZFCJ.text(), "安联扫码支付");
        EXPECT_THAT(j.cbZFFSMX.items, ElementsAre("微信", "支付宝"));
        EXPECT_EQ(j.cbZFFSMX.text(), "支付宝");
        EXPECT_EQ(j.edZFFSMC.text(), "支付宝扫码");
        EXPECT_EQ(j.ed_JFJE00.text(), "12.5");
        EXPECT_EQ(j.ed_JFJEQR.text(), "12.5");
        EXPECT_TRUE(j.ed_JFJEQR.read_only);
        EXPECT_TRUE(j.ed_FKTM00.visible);
        EXPECT_TRUE(j.ed_FKTM00.focused());
    });
    scene.choose("cbZFCJ", "安银联合支付").run("the bank card", [](ui::Form& f) {
        Form& j = jkqr(f);
        EXPECT_THAT(j.cbZFFSMX.items, ElementsAre("银行卡"));
        EXPECT_EQ(j.edZFFSMC.text(), "银行卡");
        EXPECT_EQ(j.ed_JFJEQR.text(), "");
        EXPECT_FALSE(j.ed_JFJEQR.read_only);
        EXPECT_FALSE(j.ed_FKTM00.visible);
        EXPECT_FALSE(j.lbFKTM00.visible);
        EXPECT_TRUE(j.ed_JFJEQR.focused());
    });
    // Enter in the confirmation presses "交钱".
    scene.type("ed_JFJEQR", "12.5\r");
    Form form(db_);
    EXPECT_EQ(show(form), ui::mrOk);
    EXPECT_EQ(form.FZFCJBM, "AHUNION");
    EXPECT_EQ(form.FZFMXBH, "B");
    EXPECT_EQ(form.FZFFS00, 8.0);
    EXPECT_EQ(form.FZFTXM0, "");
    expect_script_done();
}

TEST_F(DepositConfirmation, PayChecksRefuseUntilAmountAndCodeAreRightThenTakeTheTrimmedCode) {
    // The wallet detail of the terminal vendor: amount typed again, code asked.
    db::exec(db_, "update BM_CJZFMX set SETXML=replace(SETXML,'<MZTMSR name=\"门诊输入条形码\">0',"
                  "'<MZTMSR name=\"门诊输入条形码\">1') where CJBM00='AHUNION'");
    db::exec(db_, "COMMIT");
    scenario_.op()
        .acknowledge("请输入确认金额!")
        .acknowledge("确认金额和原金额不一致!")
        .acknowledge("付款条码不能为空,请重新输入!");
    auto& scene = scenario_.op().when_shown("TFrm_ShowJKQR");
    scene.click("btnOK").run("back in the confirmation", [](ui::Form& f) {
        EXPECT_TRUE(jkqr(f).ed_JFJEQR.focused());
    });
    // The same number with a trailing zero is not what the screen shows.
    scene.type("ed_JFJEQR", "12.50").click("btnOK");
    scene.key("ed_JFJEQR", '\b').click("btnOK").run("back in the code", [](ui::Form& f) {
        EXPECT_TRUE(jkqr(f).ed_FKTM00.focused());
    });
    scene.type("ed_FKTM00", "  6222021234 ").click("btnOK");
    Form form(db_);
    EXPECT_EQ(show(form, "0", 8), ui::mrOk);
    EXPECT_THAT(messages(), ElementsAre("请输入确认金额!", "确认金额和原金额不一致!",
                                        "付款条码不能为空,请重新输入!"));
    EXPECT_EQ(form.FZFTXM0, "6222021234");
    EXPECT_EQ(form.FZFCJBM, "AHUNION");
    expect_script_done();
}

// What the confirmation keeps of each typed sequence ('\b' is Backspace).
TEST_F(DepositConfirmation, ConfirmationAmountTakesDigitsOnePointAndTwoDecimals) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"12.505", "12.50"}, {"1a2-3 4", "1234"}, {"1..5", "1.5"},
        {".5", ".5"},        {"12.3\b4", "12.4"}, {"7.25\b9", "7.29"},
    };
    auto& scene = scenario_.op().when_shown("TFrm_ShowJKQR");
    scene.choose("cbZFCJ", "安银联合支付");
    for (const Case& c : cases) {
        scene.run(std::string("type ") + c.typed, [c](ui::Form& f) {
            Form& j = jkqr(f);
            j.ed_JFJEQR.set_text("");
            for (const char* k = c.typed; *k != '\0'; ++k) ui::input::key(f, &j.ed_JFJEQR, *k);
            EXPECT_EQ(j.ed_JFJEQR.text(), c.kept) << c.typed;
        });
    }
    // With the caret in front of the point, digits still go in.
    scene.run("before the point", [](ui::Form& f) {
        Form& j = jkqr(f);
        j.ed_JFJEQR.set_text("2.50");
        j.ed_JFJEQR.sel_start = 0;
        ui::input::key(f, &j.ed_JFJEQR, '1');
        EXPECT_EQ(j.ed_JFJEQR.text(), "12.50");
    });
    scene.click("bt_qx");
    Form form(db_);
    EXPECT_EQ(show(form), ui::mrCancel);
    expect_script_done();
}

// An inpatient's cashier always types the amount and is asked for the code;
// a switch document without the switches makes an outpatient's detail just
// as strict.
TEST_F(DepositConfirmation, InpatientsAndDetailsWithoutSwitchesTypeTheAmountAndGiveACode) {
    db::exec(db_, "update BM_CJZFMX set SETXML='<setlist/>' where CJBM00='AHLEAN' and ZFMXBH='K'");
    db::exec(db_, "COMMIT");
    struct Case {
        const char* side;
        double method;
        const char* detail;
    };
    for (const Case c : {Case{"1", 8, "银行卡"}, Case{"0", 24, "微信"}}) {
        SCOPED_TRACE(c.detail);
        scenario_.op().when_shown("TFrm_ShowJKQR").run("strict", [c](ui::Form& f) {
            Form& j = jkqr(f);
            EXPECT_EQ(j.cbZFFSMX.text(), c.detail);
            EXPECT_EQ(j.ed_JFJEQR.text(), "");
            EXPECT_FALSE(j.ed_JFJEQR.read_only);
            EXPECT_TRUE(j.ed_FKTM00.visible);
            EXPECT_TRUE(j.ed_FKTM00.focused());
        }).click("bt_qx");
        Form form(db_);
        EXPECT_EQ(show(form, c.side, c.method), ui::mrCancel);
    }
    expect_script_done();
}

TEST_F(DepositConfirmation, StoppedDetailsAndVendorsAreNotOffered) {
    db::exec(db_, "update BM_CJZFMX set YXBZ00='0' where ZFMXBH in ('L','B')");
    db::exec(db_, "COMMIT");
    scenario_.op().when_shown("TFrm_ShowJKQR").run("only WeChat", [](ui::Form& f) {
        Form& j = jkqr(f);
        EXPECT_THAT(j.cbZFCJ.items, ElementsAre("安联扫码支付"));
        EXPECT_THAT(j.cbZFFSMX.items, ElementsAre("微信"));
        EXPECT_EQ(j.FZFMXBH, "K");
    }).click("bt_qx");
    Form form(db_);
    EXPECT_EQ(show(form, "0", 25), ui::mrCancel);
    expect_script_done();
}

}  // namespace
}  // namespace paxtide
