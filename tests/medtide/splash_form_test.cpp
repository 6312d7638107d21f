// The waiting form of the file exchange on the virtual clock: its seconds
// display, the operator's close button, and every legacy timer against the
// fake front end (its caption, its folder, its way of telling a failure).
#include "file_exchange_fixture.h"
#include "medtide/adapters/file_exchange/reply_checks.h"
#include "medtide/forms/ybjk_splash_form.h"

namespace medtide::testing {
namespace {

using forms::TfrmYBJK_Splash;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test starts from the base day's setup, an exchange folder from Get_YBJK_Dir and interface
// code "zycdrg". Later cases overwrite the code before calling show().
class WaitingForm : public FileExchangeDay {
  protected:
    void SetUp() override {
        FileExchangeDay::SetUp();
        file_exchange::Get_YBJK_Dir();
        TYbjk.interface_code = "zycdrg";
    }

    // Each call registers one scene that the scripted operator plays when a TfrmYBJK_Splash is
    // shown. after() counts virtual milliseconds from the moment the form appears, not from the
    // previous step, as the seconds test below relies on.
    ui::ScriptedOperator::Scene& waiting() { return scenario_.op().when_shown("TfrmYBJK_Splash"); }

    // Writes the legacy request and shows the form with the named timer on,
    // as a flow does.
    ui::ModalResult show(const std::string& timer) {
        // The request section is named after the current interface code, so TYbjk.interface_code
        // must be set before show(). For example, code "zybasy" writes "[zybasy]" as the first
        // line.
        front_.folder().write(
            "request.txt", FakeFrontEnd::bytes_of(
                               {"[" + TYbjk.interface_code + "]", "request=TRUE", "cardno=C0001"}));
        TfrmYBJK_Splash form(file_exchange::reply_checks());
        // Enabling the named timer is what picks the interface the form waits on. Scenes and
        // operator reactions must already be registered, because ShowModal returns only when a
        // scene or a reply closes the form.
        form.find<ui::Timer>(timer).set_enabled(true);
        return form.ShowModal();
    }

    static auto caption_is(std::string expected) {
        // The expected caption is captured by value, so the lambda still holds it when the scene
        // runs later.
        return [expected](ui::Form& f) {
            EXPECT_EQ(f.find<ui::Label>("LabelHint").caption, expected);
        };
    }
};

TEST_F(WaitingForm, CountsTheSecondsUntilTheOperatorGivesUp) {
    // Both steps are measured from the moment the form appears. At 9950 ms the label reads "9" and
    // at 25050 ms it reads "25", so the display shows whole elapsed seconds, truncated.
    waiting()
        .after(9950)
        .run("nine seconds",
             [](ui::Form& f) { EXPECT_EQ(f.find<ui::Label>("lb_time").caption, "9"); })
        .after(25050)
        .run("twenty-five",
             [](ui::Form& f) { EXPECT_EQ(f.find<ui::Label>("lb_time").caption, "25"); })
        .click("bt_Close");
    // The close button ends the wait with mrCancel and raises no message box.
    EXPECT_EQ(show("Timer_SYJK_NEW"), ui::mrCancel);
    EXPECT_THAT(message_boxes(), IsEmpty());
}

TEST_F(WaitingForm, LegacyTimersAcceptTheirRepliesAndTellFailures) {
    // How a refused reply reaches the operator: not at all, through the TfrmYBJKMessage dialog, or
    // through a plain message box.
    enum class Told { nothing, message_dialog, message_box };
    const struct Case {
        const char* timer;
        const char* code;
        const char* caption;
        Told told;
        const char* message;
    } cases[] = {
        {"Timer_zybasy", "zybasy", "正在与医保接口交换数据（住院病案首页发送）", Told::nothing, ""},
        {"Timer_zybasycx", "zybasycx", "正在与医保接口交换数据（住院病案首页撤销）",
         Told::message_dialog, "医保病人病案首页传送撤销操作失败,原因:接口操作失败,卡号不存在"},
        {"Timer_zycdrg", "zycdrg", "正在与医保接口交换数据（住院C-DRG病案信息）", Told::message_box,
         "医保病人住院C-DRG病案信息传送操作失败,原因:接口操作失败,卡号不存在"},
        {"Timer_zycdrgcx", "zycdrgcx", "正在与医保接口交换数据（住院C-DRG病案信息撤销）",
         Told::message_box, "医保病人住院C-DRG病案信息撤销操作失败,原因:接口操作失败,卡号不存在"},
        {"Timer_YJJZSF", "yjjzsf", "[yjjzsf]正在与医保接口交换数据", Told::message_box,
         "病人应急救助收费操作失败,原因:应急救助收费接口操作失败,卡号不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        TYbjk.interface_code = c.code;
        // Clearing the transcript makes dialogs_shown() below count only this case's forms.
        scenario_.transcript().clear();

        // A success text "true " counts once the reply is accepted.
        auto& ok = waiting();
        // The caption is checked at 150 ms, before the reply arrives at 250 ms and closes the
        // form.
        ok.after(150).run("caption", caption_is(c.caption));
        // The legacy() arguments are the code, the line-2 completion flag, the success text and
        // the failure detail. Here the success text "true " still passes.
        front_.answer_at(ok, 250, FakeFrontEnd::legacy(c.code, "TRUE", "true ", ""));
        EXPECT_EQ(show(c.timer), ui::mrOk);
        // The accepted reply is removed so the refused run cannot read it.
        file_exchange::clear_exchange_files(ybjk_.string());

        auto& refused = waiting();
        front_.answer_at(refused, 250, FakeFrontEnd::legacy(c.code, "TRUE", "FALSE", "卡号不存在"));
        // The reaction to the failure must be registered before show(), since the dialog or box
        // appears inside ShowModal.
        if (c.told == Told::message_dialog) {
            scenario_.op().when_shown("TfrmYBJKMessage").click("bt_Close");
        } else if (c.told == Told::message_box) {
            scenario_.op().acknowledge(c.message);
        }
        EXPECT_EQ(show(c.timer), ui::mrCancel);
        if (c.told == Told::message_dialog) {
            const auto shown = dialogs_shown();
            // The transcript holds both splash forms and then the failure dialog, so the failure
            // dialog is entry 2.
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_EQ(shown[2].caption, "医保操作失败");
            EXPECT_EQ(shown[2].texts.at("MemoMsg"), c.message);
            EXPECT_EQ(shown[2].texts.at("memoMsgDetails"), "卡号不存在");
        }
        EXPECT_EQ(message_boxes().size(), c.told == Told::message_box ? 1u : 0u);
        // Every scripted reaction must have been consumed, so a message the form never showed
        // fails the case.
        EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
        file_exchange::clear_exchange_files(ybjk_.string());
    }
}

TEST_F(WaitingForm, ALegacyReplyMustSayTrueInCapitalsAndBeOfItsType) {
    // "true" on line 2 is no completed legacy reply: the form waits on.
    auto& lower = waiting();
    front_.answer_at(lower, 250, FakeFrontEnd::legacy("zycdrg", "true", "TRUE", ""));
    lower.after(3000).click("bt_Close");
    EXPECT_EQ(show("Timer_zycdrg"), ui::mrCancel);
    EXPECT_THAT(message_boxes(), IsEmpty());
    file_exchange::clear_exchange_files(ybjk_.string());

    // Another interface's reply: failed with the type message.
    front_.answer_at(waiting(), 250, FakeFrontEnd::legacy("zybasy", "TRUE", "TRUE", ""));
    scenario_.op().acknowledge(
        "医保病人住院C-DRG病案信息传送操作失败,原因:接口操作失败,医保接口文件类型不对！");
    EXPECT_EQ(show("Timer_zycdrg"), ui::mrCancel);
    EXPECT_EQ(TYbjk.legacy.success, "FALSE");
}

TEST_F(WaitingForm, TheReviewUploadPollsTheRemoteFolderOnly) {
    const fs::path remote = host_.path() / "cdrg-remote";
    fs::create_directories(remote);
    // CDRG_ServiceDir points the upload timer at the remote folder, so the reply written to the
    // main folder is ignored.
    TYbjk.CDRG_ServiceDir = remote.string();
    FakeFrontEnd review(platform::local_folder(remote.string()));
    // A reply in the main folder is not the review's.
    front_.reply(FakeFrontEnd::legacy("zycdrg", "TRUE", "TRUE", ""));
    auto& scene = waiting();
    scene.after(150).run("caption", caption_is("正在与前置服务交换数据(住院CDRG数据上传)"));
    // The review reply lands at 1000 ms and carries an extra cardno field. The form reads cardno
    // into TYbjk.legacy.
    scene.after(1000).run("the review front end answers", [&](ui::Form&) {
        review.reply(FakeFrontEnd::legacy("zycdrg", "TRUE", "TRUE", "", {{"cardno", "C0001"}}));
    });
    const std::int64_t start = scenario_.clock().now_ms();
    EXPECT_EQ(show("Timer_zycdrg_Upload"), ui::mrOk);
    // Virtual time pins the acceptance: the reply lands at 1000 ms but the form closes at 1200 ms.
    EXPECT_EQ(scenario_.clock().now_ms() - start, 1200);
    EXPECT_EQ(TYbjk.legacy.cardno, "C0001");
}

}  // namespace
}  // namespace medtide::testing
