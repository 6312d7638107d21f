// The plain waiting notice under the headless renderer: up without
// blocking while the caller works, counting seconds whenever the caller
// lets events through, and down again when the work is done.
#include "paxtide/forms/plain_waiting_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/test_scenario.h"

namespace {

using paxtide::forms::TFrm_ShowWaiting;
using ::testing::IsEmpty;

TEST(PlainWaitingNotice, UpWhileTheCallerWorksThenDown) {
    ui::TestScenario s;
    TFrm_ShowWaiting notice;

    notice.Show();
    ASSERT_TRUE(notice.showing());
    EXPECT_TRUE(notice.modeless_shown());
    const auto shown = s.transcript().of_kind(ui::EntryKind::form);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].form, "TFrm_ShowWaiting");
    EXPECT_EQ(shown[0].caption, "等待");
    EXPECT_TRUE(shown[0].modeless);
    EXPECT_FALSE(shown[0].closed);

    // The terminal call blocks for 2.5 s, letting events through once.
    s.clock().advance(2500);
    ui::pump();
    EXPECT_EQ(notice.lb_time.caption, "1");
    s.clock().advance(500);
    ui::pump();
    EXPECT_EQ(notice.lb_time.caption, "2");

    notice.Hide();
    EXPECT_FALSE(notice.showing());
    EXPECT_FALSE(notice.modeless_shown());
    EXPECT_TRUE(s.transcript().of_kind(ui::EntryKind::form)[0].closed);
    s.clock().advance(5000);
    ui::pump();
    EXPECT_EQ(notice.Seconds, 2);
    // Hidden twice is still hidden once; shown again is a new showing.
    notice.Hide();
    notice.Show();
    EXPECT_EQ(s.transcript().of_kind(ui::EntryKind::form).size(), 2u);
    notice.Hide();
    EXPECT_THAT(s.op().problems(), IsEmpty());
}

}  // namespace
