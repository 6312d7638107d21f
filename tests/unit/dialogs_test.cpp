// The operator message dialogs of both libraries, driven by the scripted
// operator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/message_dialog.h"
#include "common/ybjk_message_dialog.h"
#include "platform/host_folder.h"
#include "ui/test_scenario.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

dialogs::MessageDialog& dialog(ui::Form& f) {
    return dynamic_cast<dialogs::MessageDialog&>(f);
}

struct Variant {
    const char* form;
    std::function<int(const std::string& caption, const std::string& message,
                      const std::string& detail)>
        show;
};

const std::vector<Variant>& variants() {
    static const std::vector<Variant> v = {
        {"TfrmPayMessage",
         [](const std::string& c, const std::string& m, const std::string& d) {
             return dialogs::ShowMsgBox(c, m, d, false);
         }},
        {"TfrmYBJKMessage",
         [](const std::string& c, const std::string& m, const std::string& d) {
             return dialogs::ybjk::ShowMsgBox(c, m, d);
         }},
    };
    return v;
}

TEST(MessageDialog, DetailOpensFoldedAndTheCheckBoxUnfoldsIt) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.form);
        ui::TestScenario s;
        // Builds one scene check for a given total height and fold state. The message panel stays
        // 213 high either way, so unfolding only adds the detail panel below it, starting at top
        // 213. With 314 for the unfolded dialog, that panel takes 314 - 213 = 101.
        auto expect_layout = [](int height, bool unfolded) {
            return [=](ui::Form& f) {
                auto& d = dialog(f);
                EXPECT_EQ(d.height, height);
                EXPECT_EQ(d.pnl_detail.visible, unfolded);
                EXPECT_EQ(d.CB_CWMX.checked(), unfolded);
                EXPECT_EQ(d.pnl_msg.height, 213);
                if (unfolded) {
                    EXPECT_EQ(d.pnl_detail.top, 213);
                }
                EXPECT_EQ(d.MemoMsg.width, 484 - 52);  // left of the strip
            };
        };
        // The scenes run in this order once the form appears: the folded layout and focus are
        // checked, the check box is ticked twice to unfold and fold again, then bt_Close is
        // clicked. Any step left unused would show up in remaining() afterwards.
        s.op()
            .when_shown(v.form)
            .run("folded on open", expect_layout(213, false))
            .run("focus in the message",
                 [](ui::Form& f) { EXPECT_TRUE(dialog(f).MemoMsg.focused()); })
            .tick("CB_CWMX")
            .run("unfolded", expect_layout(314, true))
            .tick("CB_CWMX")
            .run("folded again", expect_layout(213, false))
            .click("bt_Close");

        // Closing by bt_Close still makes both entry points return 0. The transcript records
        // mrCancel as the form's own answer.
        EXPECT_EQ(v.show("[JKZLPAY]支付失败!", "错误码:05 余额不足", "<RespCode>05</RespCode>"), 0);

        EXPECT_THAT(s.op().remaining(), IsEmpty());
        // One transcript entry per shown dialog, holding the caption and each memo's text as the
        // dialog received them.
        ASSERT_EQ(s.transcript().size(), 1u);
        const ui::TranscriptEntry& e = s.transcript().entries()[0];
        EXPECT_EQ(e.form, v.form);
        EXPECT_EQ(e.caption, "[JKZLPAY]支付失败!");
        EXPECT_EQ(e.texts.at("MemoMsg"), "错误码:05 余额不足");
        EXPECT_EQ(e.texts.at("memoMsgDetails"), "<RespCode>05</RespCode>");
        EXPECT_EQ(e.answer, ui::mrCancel);
    }
}

// Each way of closing is played as its own scenario for each variant. after(1500) advances the
// scenario clock by 1500 ms before the action. A clock still at exactly 1500 afterwards shows the
// dialog closed on that one action.
TEST(MessageDialog, ClosesByEnterInAMemoByEscAndByItsButtons) {
    using Script = std::function<void(ui::ScriptedOperator::Scene&)>;
    const std::vector<std::pair<const char*, Script>> ways = {
        {"Enter in the message", [](auto& sc) { sc.key("MemoMsg", '\r'); }},
        {"Enter in the detail", [](auto& sc) { sc.tick("CB_CWMX").key("memoMsgDetails", '\r'); }},
        {"Esc on the focused memo", [](auto& sc) { sc.key("", 27); }},
        {"Esc on the check box", [](auto& sc) { sc.key("CB_CWMX", 27); }},
        {"close button", [](auto& sc) { sc.click("bt_Close"); }},
        {"title bar close box", [](auto& sc) { sc.close(); }},
    };
    for (const Variant& v : variants()) {
        for (const auto& [what, script] : ways) {
            SCOPED_TRACE(std::string(v.form) + ": " + what);
            ui::TestScenario s;
            script(s.op().when_shown(v.form).after(1500));
            // The message carries a CR LF line break, so both lines end up in the same memo.
            EXPECT_EQ(v.show("提示", "第一行\r\n第二行", "明细"), 0);
            EXPECT_THAT(s.op().remaining(), IsEmpty());
            EXPECT_EQ(s.clock().now_ms(), 1500);
        }
    }
}

// Two ways the scenario stops a dialog that stays open: LoopStuck when the script runs out while
// the dialog still waits, RefusedAction when the script aims at a control that cannot take input.
TEST(MessageDialog, OtherKeysLeaveItOpen) {
    ui::TestScenario s;
    // Enter outside the memos does nothing; the loop then has nothing left
    // that could close the dialog.
    s.op().when_shown("TfrmPayMessage").key("CB_CWMX", '\r');
    EXPECT_THROW(dialogs::ShowMsgBox("提示", "消息", "", false), ui::LoopStuck);

    // The folded detail memo cannot be reached at all.
    ui::TestScenario s2;
    s2.op().when_shown("TfrmPayMessage").key("memoMsgDetails", '\r');
    EXPECT_THROW(dialogs::ShowMsgBox("提示", "消息", "明细", false), ui::RefusedAction);
}

// An empty caption makes both variants title the dialog with platform::host_title(). The non-empty
// check keeps the test from passing with two empty strings.
TEST(MessageDialog, EmptyCaptionShowsTheHostTitle) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.form);
        ui::TestScenario s;
        s.op().when_shown(v.form).click("bt_Close");
        v.show("", "消息", "");
        ASSERT_EQ(s.transcript().size(), 1u);
        EXPECT_EQ(s.transcript().entries()[0].caption, platform::host_title());
        EXPECT_FALSE(platform::host_title().empty());
    }
}

TEST(MessageDialog, InsuranceDialogUsesItsFontsAndTheParentWindow) {
    ui::TestScenario s;
    // The owner window set here is used by dialogs shown without a window of their own. It is
    // reset to 0 at the end so later tests start without it.
    ui::set_owner_window(0x3a00001);
    s.op()
        .when_shown("TfrmYBJKMessage")
        .run("fonts",
             [](ui::Form& f) {
                 EXPECT_EQ(dialog(f).MemoMsg.effective_font().size, 13);
                 EXPECT_EQ(dialog(f).memoMsgDetails.effective_font().size, 12);
             })
        .click("bt_Close");
    // Both scenes are queued before either dialog is shown; each is picked by the form name it
    // waits for.
    s.op()
        .when_shown("TfrmPayMessage")
        .run("font", [](ui::Form& f) { EXPECT_EQ(dialog(f).MemoMsg.effective_font().size, 14); })
        .click("bt_Close");

    // The insurance variant's fourth argument is a window. The transcript shows the dialog as that
    // window's child rather than over the owner window set above.
    dialogs::ybjk::ShowMsgBox("医保操作失败", "接口操作失败", "", 0x5100003);
    dialogs::ShowMsgBox("支付失败", "消息", "", false);
    ui::set_owner_window(0);

    ASSERT_EQ(s.transcript().size(), 2u);
    EXPECT_EQ(s.transcript().entries()[0].window, 0x5100003u);  // child of the given window
    EXPECT_EQ(s.transcript().entries()[1].window, 0x3a00001u);  // over the host window
    EXPECT_THAT(s.op().remaining(), IsEmpty());
}

}  // namespace
