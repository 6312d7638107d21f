// Everything a test needs to drive forms without a display, for the
// lifetime of one object: a virtual clock (also the process clock, so log
// lines carry virtual time), a scripted operator, a headless renderer on
// both, installed as the process renderer, and an empty transcript. The
// previous renderer and clock come back when the scenario ends.
//
//   ui::TestScenario scenario;
//   scenario.op().when_shown("TfrmPayMessage").click("bt_Close");
//   ShowMsgBox("", "text", "", false);
//   EXPECT_THAT(scenario.op().remaining(), IsEmpty());
#pragma once

#include "platform/clock.h"
#include "ui/headless_renderer.h"
#include "ui/loop_clock.h"
#include "ui/renderer.h"
#include "ui/scripted_operator.h"
#include "ui/transcript.h"

namespace ui {

// Header-only on purpose: see ProcessClock.
class TestScenario {
  public:
    explicit TestScenario(const platform::DateTime& start = VirtualClock::kDefaultStart)
        : clock_(start),
          renderer_(clock_, &operator_),
          previous_renderer_(set_renderer(&renderer_)) {
        ui::transcript().clear();
    }
    ~TestScenario() { set_renderer(previous_renderer_); }
    TestScenario(const TestScenario&) = delete;
    TestScenario& operator=(const TestScenario&) = delete;

    VirtualClock& clock() { return clock_; }
    ScriptedOperator& op() { return operator_; }
    HeadlessRenderer& renderer() { return renderer_; }
    Transcript& transcript() { return ui::transcript(); }

  private:
    // The platform port is one shared copy per process, so the virtual clock
    // installed here is the time of every library the test loads.
    class ProcessClock {
      public:
        explicit ProcessClock(const platform::Clock& c) : previous_(&platform::clock()) {
            platform::set_clock(&c);
        }
        ~ProcessClock() { platform::set_clock(previous_); }
        ProcessClock(const ProcessClock&) = delete;
        ProcessClock& operator=(const ProcessClock&) = delete;

      private:
        const platform::Clock* previous_;
    };

    VirtualClock clock_;
    ScriptedOperator operator_;
    HeadlessRenderer renderer_;
    Renderer* previous_renderer_;
    ProcessClock process_clock_{clock_};
};

}  // namespace ui
