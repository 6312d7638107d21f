// The pay-code entry, the deposit top-up and the success notice, driven by
// the scripted operator on the virtual clock, with the pay-device switches
// of Login.ini in the host folder.
#include <fstream>

#include "common/gbk.h"
#include "common/number_text.h"
#include "insurance_fixture.h"
#include "medtide/context/pay_device.h"
#include "medtide/forms/pay_code_form.h"
#include "medtide/forms/pay_success_form.h"
#include "medtide/forms/top_up_form.h"

namespace medtide::testing {
namespace {

using forms::TFrm_PAYYJJZHCZ;
using forms::TFrm_ShowPaySuccessful;
using forms::TFrmYBJK_SHOWPAY;
using ::testing::IsEmpty;

// Fixture for the payment forms: the interface fields start from their reset state, and the
// patient's name, card number and balance are fixed. The top-up form shows these three values, so
// the tests can check them.
class PaymentForms : public InsuranceHis {
  protected:
    void SetUp() override {
        InsuranceHis::SetUp();
        // Runs before the patient fields are set. Values a test sets on TJkxx, such as
        // Pay_BarCode_Flag "0", therefore start from their reset state in each test.
        ResetJkxx();
        TBrxx.BRXM00 = "张三";
        TBrxx.KMH000 = "KM0042";
        // The balance is shown with two decimals, so 1234.5 reads "账户余额:1234.50".
        TBrxx.ZYE000 = 1234.5;
    }

    // Writes Login.ini in binary, converted to GBK. The "\r\n" line ends in the cases reach the
    // file as written, with no newline translation.
    void login_ini(const std::string& utf8) {
        std::ofstream(host_.path() / "Login.ini", std::ios::binary) << text::utf8_to_gbk(utf8);
    }

    // The returned scene is scripted before the form is shown. Its chained steps (run, type, key,
    // click, after) play in order when a form of that class next shows modally.
    ui::ScriptedOperator::Scene& when(const std::string& form) {
        return scenario_.op().when_shown(form);
    }

    // Shows the pay-code form for an amount of 12.5. The scene name picks the pay-device switches
    // of Login.ini that apply. A confirmed scan lands in TJkxx.FKTM00; the return value is only
    // the modal result.
    static ui::ModalResult pay(const std::string& scene) {
        TFrmYBJK_SHOWPAY form;
        form.SetText("门诊收费", "张三", "");
        form.SetJE("12.5");
        form.SetPayScene(scene);
        return form.ShowModal();
    }

    // A proposal of 88 shows as "88.00" with focus on the pay code. A proposal of 0 leaves the
    // amount empty with focus on it. Either way, the confirmed amount is read from
    // TJkxx.top_up_amount.
    static ui::ModalResult top_up(double proposed) {
        TFrm_PAYYJJZHCZ form;
        form.SetText("预交金充值", "", "", "", "");
        form.SetCZJE(proposed);
        return form.ShowModal();
    }

    // Builds a check for run() that asserts one control's visibility. The control name is streamed
    // into the failure, so a failing check says which control was wrong.
    static auto shows(const std::string& control, bool shown) {
        return [control, shown](ui::Form& f) {
            EXPECT_EQ(f.find<ui::Control>(control).visible, shown) << control;
        };
    }
};

TEST_F(PaymentForms, TheCashierScansThePayCodeOrGivesUp) {
    when("TFrmYBJK_SHOWPAY")
        .run("the amount",
             [](ui::Form& f) {
                 // SetJE("12.5") becomes the caption with its prefix and the 元 suffix; the amount
                 // text is not reformatted.
                 EXPECT_EQ(f.find<ui::Label>("lb_JE").caption, "支付金额:12.5元");
                 EXPECT_EQ(f.find<ui::Label>("lb_FKM").caption, "付款码:");
                 EXPECT_TRUE(f.find<ui::Edit>("ed_FKM").focused());
             })
        .type("ed_FKM", "  2860001234  ")
        .key("ed_FKM", '\r');
    // The surrounding spaces are trimmed before the code is stored: "  2860001234  " becomes
    // "2860001234".
    EXPECT_EQ(pay("Pay_SFCKMZ"), ui::mrOk);
    EXPECT_EQ(TJkxx.FKTM00.str(), "2860001234");

    // Cleared so the two cancelling paths below can show they store nothing.
    TJkxx.FKTM00 = "";
    // Escape (27) with no control named cancels the form, even with "999" already typed in the
    // edit.
    when("TFrmYBJK_SHOWPAY").type("ed_FKM", "999").key("", 27);
    EXPECT_EQ(pay("Pay_SFCKMZ"), ui::mrCancel);
    when("TFrmYBJK_SHOWPAY").click("Image_Close");
    EXPECT_EQ(pay("Pay_SFCKMZ"), ui::mrCancel);
    EXPECT_EQ(TJkxx.FKTM00.str(), "");
    // An empty remaining() proves each scripted scene was consumed by a showing of its form.
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

// The scene's own isDevicePay_ key is used only when it is "1". Otherwise both values come from
// the general keys, and the scene's own macId_ is ignored with them (M-CB gives way to M-ALL).
TEST_F(PaymentForms, ThePayDeviceSwitchesOfTheSceneFallBackToTheGeneralOnes) {
    const struct Case {
        const char* ini;
        const char* scene;
        const char* device_pay;
        const char* mac_id;
    } cases[] = {
        // The scene's own switch, when it says "1".
        {"isDevicePay_SFCKMZ=1\r\nmacId_SFCKMZ=M-MZ\r\nisDevicePay=0\r\nmacId=M-ALL\r\n",
         "Pay_SFCKMZ", "1", "M-MZ"},
        // Any other value of it: the general keys.
        {"isDevicePay_CBYJJCZ=0\r\nmacId_CBYJJCZ=M-CB\r\nisDevicePay=1\r\nmacId=M-ALL\r\n",
         "Pay_CBYJJCZ", "1", "M-ALL"},
        {"isDevicePay=1\r\nmacId=M-ALL\r\n", "Pay_YSZYJJCZ", "1", "M-ALL"},
        // Another scene's switch is not this scene's.
        {"isDevicePay_SFCKZY=1\r\nmacId_SFCKZY=M-ZY\r\n", "Pay_YBDZPZJS", "", ""},
        // A scene without keys of its own reads the general keys.
        {"isDevicePay_QT=1\r\nisDevicePay=0\r\nmacId=M-ALL\r\n", "Pay_QT", "0", "M-ALL"},
    };
    // Login.ini is rewritten for every case, so no case sees keys left by an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        login_ini(std::string("[PayParameter]\r\n") + c.ini);
        // For Pay_QT, isDevicePay_QT=1 is present, yet the result is the general "0" and M-ALL.
        // The suffixed key is not consulted for that scene.
        read_pay_device(c.scene);
        EXPECT_EQ(TJkxx.isDevicePay, c.device_pay);
        EXPECT_EQ(TJkxx.macId, c.mac_id);
    }
    // With no Login.ini, isDevicePay comes back "" and not the "0" left by the last case. A
    // missing file clears the value rather than keeping the old one or failing.
    std::filesystem::remove(host_.path() / "Login.ini");
    read_pay_device("Pay_SFCKZY");
    EXPECT_EQ(TJkxx.isDevicePay, "");
}

TEST_F(PaymentForms, AFacePaymentOrNoPayCodeIsConfirmedWithEnter) {
    // Paid on a device: the prompt says so and Enter confirms; the code the
    // flow had stays.
    login_ini("[PayParameter]\r\nisDevicePay_SFCKZY=1\r\nmacId_SFCKZY=FACE-7\r\n");
    // Preset so the test can show that a device payment leaves the code the flow already had.
    TJkxx.FKTM00 = "earlier";
    // isDevicePay_SFCKZY=1 turns the label into the face prompt and hides the edit. No code is
    // typed.
    when("TFrmYBJK_SHOWPAY")
        .run("the face prompt",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::Label>("lb_FKM").caption,
                           "刷脸支付请按[回车(Enter)]键确认支付!");
                 EXPECT_TRUE(f.find<ui::Label>("lb_FKM").visible);
                 EXPECT_FALSE(f.find<ui::Edit>("ed_FKM").visible);
             })
        .key("", '\r');
    EXPECT_EQ(pay("Pay_SFCKZY"), ui::mrOk);
    // The machine id comes from the scene's own macId_SFCKZY key.
    EXPECT_EQ(TJkxx.macId, "FACE-7");
    EXPECT_EQ(TJkxx.FKTM00.str(), "earlier");

    // The pay code not asked: neither the label nor the edit, and Enter
    // confirms at once.
    TJkxx.Pay_BarCode_Flag = "0";
    // Pay_SFCKMZ has no device keys in this Login.ini. With the pay-code flag "0", both the label
    // and the edit are hidden.
    when("TFrmYBJK_SHOWPAY")
        .run("no pay code", shows("lb_FKM", false))
        .run("", shows("ed_FKM", false))
        .key("", '\r');
    EXPECT_EQ(pay("Pay_SFCKMZ"), ui::mrOk);
    EXPECT_EQ(TJkxx.FKTM00.str(), "earlier");
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(PaymentForms, ATopUpShowsTheAccountAndKeepsAmountAndPayCode) {
    when("TFrm_PAYYJJZHCZ")
        .run("the patient's account",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::Label>("lb_XM").caption, "姓名:张三");
                 EXPECT_EQ(f.find<ui::Label>("lb_KH").caption, "卡号:KM0042");
                 EXPECT_EQ(f.find<ui::Label>("lb_YE").caption, "账户余额:1234.50");
                 // The proposed amount is formatted with two decimals. Because an amount is
                 // proposed, focus starts on the pay code.
                 EXPECT_EQ(f.find<ui::Edit>("ed_CZJE").text(), "88.00");
                 EXPECT_TRUE(f.find<ui::Edit>("ed_FKM").focused());
             })
        .type("ed_FKM", " 2860005555 ")
        .key("ed_FKM", '\r');
    EXPECT_EQ(top_up(88), ui::mrOk);
    EXPECT_EQ(TJkxx.top_up_amount, 88);
    // The pay code is trimmed here too: " 2860005555 " is stored as "2860005555".
    EXPECT_EQ(TJkxx.FKTM00.str(), "2860005555");

    // No proposal: the amount is typed, Enter goes on to the pay code, the
    // OK button confirms.
    when("TFrm_PAYYJJZHCZ")
        .run("focus on the amount",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::Edit>("ed_CZJE").text(), "");
                 EXPECT_TRUE(f.find<ui::Edit>("ed_CZJE").focused());
             })
        .type("ed_CZJE", "200")
        .key("ed_CZJE", '\r')
        .run("on to the pay code",
             [](ui::Form& f) { EXPECT_TRUE(f.find<ui::Edit>("ed_FKM").focused()); })
        .type("ed_FKM", "2860006666")
        .click("bt_OK");
    EXPECT_EQ(top_up(0), ui::mrOk);
    EXPECT_EQ(TJkxx.top_up_amount, 200);
    EXPECT_EQ(TJkxx.FKTM00.str(), "2860006666");
    EXPECT_THAT(message_boxes(), IsEmpty());
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(PaymentForms, TheTopUpAmountIsCheckedOnEveryWayOfConfirming) {
    // The cases bound the accepted amount. 0.01 and 10000 pass; 10000.01, zero written either way,
    // "." and an empty amount are refused.
    const struct Case {
        const char* amount;
        bool accepted;
    } cases[] = {{"10000", true}, {"10000.01", false}, {"0.01", true}, {"0", false},
                 {"0.00", false}, {".", false},        {"", false}};
    // Both ways of confirming, Enter in the pay code and the OK button, must apply the same amount
    // check.
    for (const bool by_enter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.amount) + (by_enter ? " by Enter" : " by OK"));
            // Clearing the transcript makes message_boxes() count only this case's boxes.
            scenario_.transcript().clear();
            // A sentinel of -1 still present after a refusal shows that the form stored no amount.
            TJkxx.top_up_amount = -1;
            auto& scene =
                when("TFrm_PAYYJJZHCZ").type("ed_CZJE", c.amount).type("ed_FKM", "28600077");
            if (by_enter) {
                scene.key("ed_FKM", '\r');
            } else {
                scene.click("bt_OK");
            }
            // On a refusal, the operator acknowledges the error box and focus returns to the
            // amount. Cancel then ends the form with mrCancel.
            if (!c.accepted) {
                scenario_.op().acknowledge("充值金额金额错误,请重新输入!");
                scene
                    .run("back on the amount",
                         [](ui::Form& f) { EXPECT_TRUE(f.find<ui::Edit>("ed_CZJE").focused()); })
                    .click("bt_Cancel");
            }
            EXPECT_EQ(top_up(0), c.accepted ? ui::mrOk : ui::mrCancel);
            // An accepted amount is stored as parsed from its text, so "0.01" is stored as
            // strToFloat_bd("0.01").
            EXPECT_EQ(TJkxx.top_up_amount, c.accepted ? text::strToFloat_bd(c.amount) : -1);
            const auto boxes = message_boxes();
            ASSERT_EQ(boxes.size(), c.accepted ? 0u : 1u);
            if (!c.accepted) {
                EXPECT_EQ(boxes[0].caption, "提示");
                EXPECT_EQ(boxes[0].icon, ui::Icon::error);
            }
            EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
        }
    }
}

TEST_F(PaymentForms, TheAmountTakesAYuanAmountOnlyAndThePayCodeIsRequired) {
    // Trace of the filter: letters and "-" are dropped, the second point is dropped, and digits
    // past two decimals are dropped. So "1a2.3.45-6" becomes "12.34".
    when("TFrm_PAYYJJZHCZ")
        .type("ed_CZJE", "1a2.3.45-6")
        .run("digits, one point, two decimals",
             [](ui::Form& f) { EXPECT_EQ(f.find<ui::Edit>("ed_CZJE").text(), "12.34"); })
        // Enter in an empty pay code does nothing; OK asks for the code.
        .key("ed_FKM", '\r')
        .click("bt_OK")
        .run("back on the pay code",
             [](ui::Form& f) { EXPECT_TRUE(f.find<ui::Edit>("ed_FKM").focused()); })
        .click("Image_Close");
    // Only OK raises this box. The earlier Enter in the empty pay code raised none, which is why
    // exactly one box is counted.
    scenario_.op().acknowledge("付款码不能为空,请重新扫码!!");
    EXPECT_EQ(top_up(0), ui::mrCancel);
    EXPECT_EQ(message_boxes().size(), 1u);
    EXPECT_EQ(TJkxx.top_up_amount, 0);
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());

    // Without a pay code Enter in the amount confirms at once, still checked.
    TJkxx.Pay_BarCode_Flag = "0";
    scenario_.transcript().clear();
    when("TFrm_PAYYJJZHCZ")
        .run("no pay code", shows("ed_FKM", false))
        .run("", shows("lb_FKM", false))
        .run("focus on the amount",
             [](ui::Form& f) { EXPECT_TRUE(f.find<ui::Edit>("ed_CZJE").focused()); })
        .key("ed_CZJE", '\r')
        .type("ed_CZJE", "8.5")
        .key("ed_CZJE", '\r');
    scenario_.op().acknowledge("充值金额金额错误,请重新输入!");
    EXPECT_EQ(top_up(0), ui::mrOk);
    EXPECT_EQ(TJkxx.top_up_amount, 8.5);
    EXPECT_EQ(message_boxes().size(), 1u);
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

// The notice closes itself on the virtual clock, and closing it by picture also gives mrCancel. No
// path here returns mrOk.
TEST_F(PaymentForms, TheSuccessNoticeClosesItselfAfterFiveSecondsAndNeverSaysOk) {
    auto notice = [](std::string_view text) {
        TFrm_ShowPaySuccessful form;
        form.SetNotice(text);
        return form.ShowModal();
    };
    // At 4050 ms, lb_time reads "4", so the label shows elapsed whole seconds.
    when("TFrm_ShowPaySuccessful")
        .run("the notice",
             [](ui::Form& f) {
                 EXPECT_EQ(f.find<ui::Label>("lb_Notice").caption, "充值成功200.00元");
                 EXPECT_EQ(f.find<ui::Label>("lb_Notice").font.color, ui::colors::green);
             })
        .after(4050)
        .run("four seconds",
             [](ui::Form& f) { EXPECT_EQ(f.find<ui::Label>("lb_time").caption, "4"); });
    const auto shown_at = scenario_.clock().now_ms();
    EXPECT_EQ(notice("充值成功200.00元"), ui::mrCancel);
    // The self-close happens at exactly 5000 ms of virtual time, with no operator step.
    EXPECT_EQ(scenario_.clock().now_ms() - shown_at, 5000);

    // Clicking either picture after one second closes the notice early.
    for (const char* picture : {"Image_Success", "Image_Close"}) {
        when("TFrm_ShowPaySuccessful").after(1000).click(picture);
        EXPECT_EQ(notice(""), ui::mrCancel) << picture;
    }
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

}  // namespace
}  // namespace medtide::testing
