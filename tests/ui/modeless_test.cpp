// Forms shown without blocking under the headless renderer: what the
// transcript records, when their timers tick (pump and modal loops), and
// who takes them down when the form or the renderer goes first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/form.h"
#include "ui/headless_renderer.h"
#include "ui/test_scenario.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Ticks = std::vector<std::pair<std::string, std::int64_t>>;

// A notice with a seconds counter, as the waiting notices have.
struct Notice : ui::Form {
    explicit Notice(ui::TestScenario& s, Ticks& log) : ui::Form("TNotice") {
        caption = "等待";
        add<ui::Edit>("ed_state").set_text("busy");
        add_timer("T", 1000, true).on_timer = [&s, &log] {
            log.emplace_back("T", s.clock().now_ms());
        };
    }
};

TEST(Modeless, ShownAtOnceRecordedAndClosed) {
    ui::TestScenario s;
    Ticks log;
    Notice notice(s, log);

    notice.show_modeless();
    EXPECT_TRUE(notice.modeless_shown());
    EXPECT_THAT(s.renderer().modeless_forms(), ElementsAre(&notice));
    // Returned without waiting: no time passed, nothing ticked.
    EXPECT_EQ(s.clock().now_ms(), 0);
    EXPECT_THAT(log, IsEmpty());
    const auto shown = s.transcript().of_kind(ui::EntryKind::form);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].form, "TNotice");
    EXPECT_EQ(shown[0].caption, "等待");
    EXPECT_EQ(shown[0].texts.at("ed_state"), "busy");
    EXPECT_TRUE(shown[0].modeless);
    EXPECT_FALSE(shown[0].closed);

    // Showing it again while it is up is not a second showing.
    notice.show_modeless();
    EXPECT_EQ(s.transcript().of_kind(ui::EntryKind::form).size(), 1u);

    notice.close_modeless();
    EXPECT_FALSE(notice.modeless_shown());
    EXPECT_THAT(s.renderer().modeless_forms(), IsEmpty());
    const auto closed = s.transcript().of_kind(ui::EntryKind::form);
    EXPECT_TRUE(closed[0].closed);
    EXPECT_EQ(closed[0].answer, ui::mrNone);
}

TEST(Modeless, PumpDeliversWhatIsDueOnceAndNothingAfterClose) {
    ui::TestScenario s;
    Ticks log;
    Notice notice(s, log);
    std::vector<std::int64_t> steps;
    s.op().when_shown("TNotice").after(1500).run(
        "look", [&](ui::Form&) { steps.push_back(s.clock().now_ms()); });
    notice.show_modeless();

    s.clock().advance(999);
    ui::pump();
    EXPECT_THAT(log, IsEmpty());
    s.clock().advance(1);
    ui::pump();
    EXPECT_THAT(log, ElementsAre(std::pair("T", 1000)));
    // A thread busy for 2.6 s sees one late tick and the scripted step; the
    // beat then goes on from the original boundaries.
    s.clock().advance(2600);
    ui::pump();
    EXPECT_THAT(log, ElementsAre(std::pair("T", 1000), std::pair("T", 3600)));
    EXPECT_THAT(steps, ElementsAre(3600));
    s.clock().advance(400);
    ui::pump();
    EXPECT_EQ(log.back(), (std::pair<std::string, std::int64_t>("T", 4000)));

    notice.close_modeless();
    s.clock().advance(5000);
    ui::pump();
    EXPECT_EQ(log.size(), 3u);
    EXPECT_THAT(s.op().remaining(), IsEmpty());
}

TEST(Modeless, TicksBeneathAModalFormButCannotEndIt) {
    ui::TestScenario s;
    Ticks log;
    Notice notice(s, log);
    notice.show_modeless();

    ui::Form dialog("TQuestion");
    dialog.add_timer("Q", 2500, true).on_timer = [&] {
        log.emplace_back("Q", s.clock().now_ms());
        dialog.set_modal_result(ui::mrOk);
    };
    EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
    EXPECT_THAT(log, ElementsAre(std::pair("T", 1000), std::pair("T", 2000), std::pair("Q", 2500)));

    // Only the notice ticks now: the modal loop must give up, not run on.
    ui::Form stuck("TStuck");
    EXPECT_THROW(stuck.ShowModal(), ui::LoopStuck);
    EXPECT_EQ(s.clock().now_ms(), 2500);
    EXPECT_THAT(s.op().problems(), ElementsAre(HasSubstr("TStuck")));
    EXPECT_TRUE(notice.modeless_shown());
}

TEST(Modeless, AFormOrARendererGoingFirstLeavesNothingBehind) {
    ui::TestScenario s;
    Ticks log;
    {
        Notice notice(s, log);
        notice.show_modeless();
    }
    EXPECT_THAT(s.renderer().modeless_forms(), IsEmpty());
    EXPECT_TRUE(s.transcript().entries().back().closed);
    s.clock().advance(3000);
    ui::pump();
    EXPECT_THAT(log, IsEmpty());

    // A timer that takes its own notice down.
    Notice self_closing(s, log);
    self_closing.timers().front()->on_timer = [&] { self_closing.close_modeless(); };
    self_closing.show_modeless();
    s.clock().advance(1000);
    ui::pump();
    EXPECT_FALSE(self_closing.modeless_shown());
    EXPECT_THAT(s.renderer().modeless_forms(), IsEmpty());

    Notice outliving(s, log);
    {
        ui::VirtualClock clock;
        ui::HeadlessRenderer r(clock);
        ui::Renderer* before = ui::set_renderer(&r);
        outliving.show_modeless();
        ui::set_renderer(before);
    }
    EXPECT_FALSE(outliving.modeless_shown());
    outliving.close_modeless();  // nothing left to close, and no renderer to ask
}

}  // namespace
