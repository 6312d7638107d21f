// The form model, the headless modal loop on its clocks, the scripted
// operator and the message-box port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/host_folder.h"
#include "ui/form.h"
#include "ui/headless_renderer.h"
#include "ui/input.h"
#include "ui/prompts.h"
#include "ui/test_scenario.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ui::ModalResult;

using Ticks = std::vector<std::pair<std::string, std::int64_t>>;

// Appends (name, virtual time) each time the timer fires.
ui::Timer& logging_timer(ui::Form& form, ui::TestScenario& s, Ticks& log, std::string name,
                         int interval) {
    // The trailing `true` matches every other timer that fires in these tests. The timer belongs
    // to the form, so the returned reference stays valid only as long as `form` does.
    ui::Timer& t = form.add_timer(name, interval, true);
    // `s` and `log` are captured by reference, so both must outlive the modal loop. `name` is
    // copied, so the caller's string may go away.
    t.on_timer = [&s, &log, name] { log.emplace_back(name, s.clock().now_ms()); };
    return t;
}

// A control is found through the form even when it was added to a panel. A wrong kind gives null
// from `try_find` but throws from `find`. A name already in use is refused when a second control
// is added.
TEST(FormModel, FindsControlsByNameAndKind) {
    ui::Form form("TProbe");
    auto& panel = form.add<ui::Panel>("pnl");
    auto& button = panel.add<ui::Button>("Bt_OK");
    form.add_timer("Query_Timer", 100, false);

    EXPECT_EQ(&form.find<ui::Button>("Bt_OK"), &button);
    EXPECT_EQ(&form.find<ui::Control>("Bt_OK"), &button);
    EXPECT_NE(form.try_find<ui::Timer>("Query_Timer"), nullptr);
    EXPECT_EQ(form.try_find<ui::Edit>("Bt_OK"), nullptr);
    EXPECT_THROW(form.find<ui::Edit>("Bt_OK"), ui::Error);
    EXPECT_THROW(form.find<ui::Button>("Bt_Missing"), ui::Error);
    EXPECT_THROW(panel.add<ui::Label>("Bt_OK"), ui::Error);
    EXPECT_EQ(button.form(), &form);
}

TEST(FormModel, AlignedChildrenShareTheClientArea) {
    ui::Form form("TProbe");
    form.width = 400;
    form.height = 300;
    auto& top = form.add<ui::Panel>("top");
    top.align = ui::Align::top;
    top.height = 50;
    auto& hidden = form.add<ui::Panel>("hidden");
    hidden.align = ui::Align::top;
    hidden.height = 70;
    hidden.visible = false;
    auto& bottom = form.add<ui::Panel>("bottom");
    bottom.align = ui::Align::bottom;
    bottom.height = 40;
    auto& client = form.add<ui::Panel>("client");
    client.align = ui::Align::client;
    auto& strip = client.add<ui::Panel>("strip");
    strip.align = ui::Align::right;
    strip.width = 60;
    auto& memo = client.add<ui::Memo>("memo");
    memo.align = ui::Align::client;

    // Trace: `top` takes rows 0–50 and the invisible `hidden` panel takes nothing. `bottom` is 40
    // tall, so it starts at 300−40=260. `client` fills 50..260, which gives a height of 210.
    // Inside `client`, coordinates restart at 0: `strip` sits at 400−60=340, and `memo` fills the
    // 340 columns to its left.
    form.realign();

    EXPECT_EQ(std::make_tuple(top.left, top.top, top.width), std::make_tuple(0, 0, 400));
    EXPECT_EQ(std::make_tuple(bottom.top, bottom.width), std::make_tuple(260, 400));
    EXPECT_EQ(std::make_tuple(client.top, client.height, client.width),
              std::make_tuple(50, 210, 400));
    EXPECT_EQ(std::make_tuple(strip.left, strip.height), std::make_tuple(340, 210));
    EXPECT_EQ(std::make_tuple(memo.left, memo.width, memo.height), std::make_tuple(0, 340, 210));
}

// A fires every 100 ms and B every 250 ms. At 500 both are due and A, created first, fires first.
// B's third tick at 750 ends the loop, so no A at 800.
TEST(ModalLoop, TimersFireInOrderAtTheirVirtualTimes) {
    ui::TestScenario s;
    ui::Form form("TProbe");
    Ticks log;
    logging_timer(form, s, log, "A", 100);
    ui::Timer& b = logging_timer(form, s, log, "B", 250);
    int b_ticks = 0;
    // This replaces the handler `logging_timer` installed, so B is logged only once per tick.
    b.on_timer = [&] {
        log.emplace_back("B", s.clock().now_ms());
        if (++b_ticks == 3) form.set_modal_result(ui::mrOk);
    };

    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    // Timers due together fire in the order they were created.
    EXPECT_THAT(log, ElementsAre(std::pair("A", 100), std::pair("A", 200), std::pair("B", 250),
                                 std::pair("A", 300), std::pair("A", 400), std::pair("A", 500),
                                 std::pair("B", 500), std::pair("A", 600), std::pair("A", 700),
                                 std::pair("B", 750)));
}

// The polling pattern: a 100 ms timer that every 30th tick switches itself
// off, runs a slow query, and switches itself on again, beside a 100 ms
// seconds counter.
TEST(ModalLoop, RearmedTimerWaitsAWholePeriodAndMissedTicksCollapse) {
    // W is a plain seconds counter; Q is the self-disabling query timer.
    ui::TestScenario s;
    ui::Form form("TProbe");
    Ticks log;
    logging_timer(form, s, log, "W", 100);
    ui::Timer& query = form.add_timer("Q", 100, true);
    int ticks = 0;
    std::vector<std::int64_t> queries;
    query.on_timer = [&] {
        // Only every 30th tick runs a query: the first lands at 30×100=3000.
        if (++ticks < 30) return;
        ticks = 0;
        query.set_enabled(false);
        queries.push_back(s.clock().now_ms());
        s.clock().advance(500);  // the query itself takes half a second
        // The 41st query ends the loop without re-enabling Q, so Q never fires again.
        if (queries.size() == 41) {
            form.set_modal_result(ui::mrCancel);
            return;
        }
        // Re-enabled at 3500, Q counts a fresh period from there: 30 more ticks put the next query
        // at 3500+3000=6500. Each cycle is therefore 3500 ms, giving 3000+40×3500 for the last
        // query.
        query.set_enabled(true);
    };

    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    ASSERT_EQ(queries.size(), 41u);
    EXPECT_EQ(queries[0], 3000);
    EXPECT_EQ(queries[1], 6500);
    EXPECT_EQ(queries[40], 3000 + 40 * 3500);
    // While the first query ran (3000-3500) the counter missed four ticks;
    // they arrive as one tick at 3500, then the period goes on.
    const auto first_after =
        std::find(log.begin(), log.end(), std::pair<std::string, std::int64_t>("W", 3000));
    ASSERT_NE(first_after, log.end());
    // The ticks due at 3100–3400 are delivered as this single tick at 3500.
    EXPECT_EQ(first_after[1].second, 3500);
    // The next tick is at 3600, on the original 100 ms grid, not 100 ms after the late tick.
    EXPECT_EQ(first_after[2].second, 3600);
}

TEST(ModalLoop, ASlowHandlerGetsOneLateTickThenTheBeatGoesOn) {
    ui::TestScenario s;
    ui::Form form("TProbe");
    Ticks log;
    ui::Timer& t = form.add_timer("T", 100, true);
    t.on_timer = [&] {
        log.emplace_back("T", s.clock().now_ms());
        // The first tick at 100 ends at 350, so the ticks due at 200 and 300 become one late tick
        // at 350. The following tick at 400 keeps the 100 ms phase rather than moving to 450.
        if (log.size() == 1) s.clock().advance(250);
        if (log.size() == 3) form.Close();
    };

    form.ShowModal();
    EXPECT_THAT(log, ElementsAre(std::pair("T", 100), std::pair("T", 350), std::pair("T", 400)));
}

TEST(ModalLoop, ALoopNothingCanEndFailsInsteadOfHanging) {
    ui::TestScenario s;
    ui::Form form("TStuck");
    ui::Timer& t = form.add_timer("T", 100, true);
    int ticks = 0;
    // The third tick at 300 disables the only timer, leaving nothing that could close the form.
    t.on_timer = [&] {
        if (++ticks == 3) t.set_enabled(false);
    };

    // `ShowModal` throws `LoopStuck`, naming the form, instead of waiting. The clock stays at 300,
    // a problem is noted, and the form has left its modal loop.
    try {
        form.ShowModal();
        FAIL() << "the loop should have given up";
    } catch (const ui::LoopStuck& e) {
        EXPECT_THAT(e.what(), HasSubstr("TStuck"));
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(s.clock().now_ms(), 300);
    EXPECT_THAT(s.op().problems(), ElementsAre(HasSubstr("no timer is running")));
    EXPECT_FALSE(form.in_modal_loop());
}

TEST(ModalLoop, AFormPastItsTimeLimitFails) {
    ui::TestScenario s;
    // The limit is virtual time. A timer whose handler does nothing keeps the loop alive until
    // exactly 10'000 ms, and then it throws.
    s.renderer().set_time_limit(10'000);
    ui::Form form("TForever");
    form.add_timer("T", 100, true).on_timer = [] {};

    EXPECT_THROW(form.ShowModal(), ui::LoopStuck);
    EXPECT_EQ(s.clock().now_ms(), 10'000);
}

TEST(ModalLoop, CloseQueryCanKeepTheFormOpen) {
    ui::TestScenario s;
    ui::Form form("TProbe");
    int attempts = 0;
    std::vector<std::int64_t> closed_at;
    // The first close attempt, at 100, is refused; the second, at 200, is allowed. `on_close`
    // therefore runs once, at 200, and `Close` leaves the result at `mrCancel`.
    form.on_close_query = [&](bool& can_close) { can_close = ++attempts > 1; };
    form.on_close = [&] { closed_at.push_back(s.clock().now_ms()); };
    form.add_timer("T", 100, true).on_timer = [&] { form.Close(); };

    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    EXPECT_EQ(attempts, 2);
    EXPECT_THAT(closed_at, ElementsAre(200));
}

// A timer handler that opens another form: the timers of the form below go
// on (its other timer ticks), but the running handler's own timer does not
// fire again inside itself.
TEST(ModalLoop, NestedFormKeepsTheTimersBelowRunning) {
    ui::TestScenario s;
    ui::Form outer("TOuter");
    ui::Form inner("TInner");
    Ticks log;
    ui::Timer& opener = outer.add_timer("opener", 100, true);
    // `log.size() == 1` holds only on the first tick, because opener fires at 100 before counter's
    // first tick at 150. Only that tick opens the inner form.
    opener.on_timer = [&] {
        log.emplace_back("opener", s.clock().now_ms());
        if (log.size() == 1) {
            EXPECT_EQ(inner.ShowModal(), ui::mrOk);
        }
    };
    logging_timer(outer, s, log, "counter", 150);
    inner.add<ui::Button>("Bt_OK").modal_result = ui::mrOk;
    // `after(400)` counts from when TInner is shown at 100, so the click comes at 500. `at(650)`
    // is an absolute virtual time.
    s.op().when_shown("TInner").after(400).click("Bt_OK");
    s.op().when_shown("TOuter").at(650).close();

    EXPECT_EQ(outer.ShowModal(), ui::mrCancel);
    // While inner is modal, counter keeps ticking at 150, 300 and 450, but opener, still inside
    // its handler, skips 200–400. It resumes at 500, and at 600 it precedes counter because it was
    // created first.
    EXPECT_THAT(log, ElementsAre(std::pair("opener", 100), std::pair("counter", 150),
                                 std::pair("counter", 300), std::pair("counter", 450),
                                 std::pair("opener", 500), std::pair("opener", 600),
                                 std::pair("counter", 600)));
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_EQ(s.clock().now_ms(), 650);
}

TEST(ModalLoop, UnattendedFormWithoutTimersClosesWithItsDefaultResult) {
    std::vector<std::string> sink;
    // The sink and renderer are process-wide, so both are reset before the test ends.
    // `set_renderer` returns the previous renderer so it can be put back.
    ui::set_message_sink([&](const std::string& line) { sink.push_back(line); });
    ui::RealTimeClock clock;
    ui::HeadlessRenderer unattended(clock);
    ui::Renderer* previous = ui::set_renderer(&unattended);

    ui::Form cancel_form("TAsk");
    ui::Form ok_form("TInfo");
    ok_form.default_result = ui::mrOk;
    // With no timers and no operator, each form closes at once with its `default_result`;
    // `mrCancel` applies when none is set. Each closure is reported to the sink with the form's
    // name.
    EXPECT_EQ(cancel_form.ShowModal(), ui::mrCancel);
    EXPECT_EQ(ok_form.ShowModal(), ui::mrOk);

    // With a timer it runs in real time until the timer closes it.
    ui::Form timed("TTimed");
    int ticks = 0;
    timed.add_timer("T", 20, true).on_timer = [&] {
        if (++ticks == 2) timed.set_modal_result(ui::mrOk);
    };
    // On the real clock, two 20 ms ticks mean at least 40 ms pass. The sink check below shows this
    // form, which a timer closed, is not reported.
    EXPECT_EQ(timed.ShowModal(), ui::mrOk);
    EXPECT_GE(clock.now_ms(), 40);

    ui::set_renderer(previous);
    ui::set_message_sink(nullptr);
    EXPECT_THAT(sink, ElementsAre(HasSubstr("TAsk"), HasSubstr("TInfo")));
    EXPECT_THAT(sink[0], HasSubstr("Cancel"));
}

TEST(ModalLoop, VirtualClockIsTheProcessClockDuringAScenario) {
    const platform::Clock* before = &platform::clock();
    {
        // The scenario installs its virtual clock as the process clock for its lifetime, and the
        // old one is restored when it is destroyed. Starting half a second before midnight on a
        // year's last day, 600 ms rolls year, month and day over, leaving 100 ms in the timestamp.
        ui::TestScenario s(platform::DateTime{2024, 12, 31, 23, 59, 59, 500});
        EXPECT_EQ(&platform::clock(), &s.clock());
        s.clock().advance(600);
        EXPECT_EQ(platform::log_timestamp(platform::clock().now()), "2025-01-01 00:00:00:100");
    }
    EXPECT_EQ(&platform::clock(), before);
}

// A form with the controls the operator can reach, logging its events.
class ProbeForm : public ui::Form {
  public:
    // With `key_preview`, the form's `on_key_press` sees each key first. Setting `k` to 0 there
    // stops the key before the control gets it.
    ProbeForm() : ui::Form("TProbe") {
        key_preview = true;
        on_key_press = [this](char& k) {
            events.push_back(std::string("form key ") + k);
            if (k == '!') k = 0;  // the form swallows it
        };
        // The amount edit drops any key that is not a digit, '.', backspace or Enter, so no change
        // event follows a dropped key.
        amount.on_key_press = [this](char& k) {
            if (!(k >= '0' && k <= '9') && k != '.' && k != '\b' && k != '\r') k = 0;
        };
        amount.on_change = [this] { events.push_back("amount " + amount.text()); };
        vendor.items = {"甲", "乙"};
        vendor.style = ui::ComboStyle::drop_down_list;
        vendor.on_change = [this] { events.push_back("vendor " + vendor.text()); };
        details.columns = {{"编码", 60}, {"名称", 120}};
        details.rows = {{"01", "现金"}, {"02", "微信"}};
        details.on_change = [this] { events.push_back("row " + details.cell(details.row(), 1)); };
        confirm.on_click = [this] { events.push_back(confirm.checked() ? "ticked" : "unticked"); };
        ok.default_button = true;
        ok.modal_result = ui::mrOk;
        cancel.cancel_button = true;
        cancel.modal_result = ui::mrCancel;
    }

    // Members initialise in declaration order before the constructor body runs. So `events` and
    // `panel` exist before the controls added to the panel, and the body may set handlers on all
    // of them.
    std::vector<std::string> events;
    ui::Panel& panel = add<ui::Panel>("pnl");
    ui::Edit& amount = panel.add<ui::Edit>("ed_JFJEQR");
    ui::Memo& memo = panel.add<ui::Memo>("Memo_CXRZ");
    ui::ComboBox& vendor = panel.add<ui::ComboBox>("cbZFCJ");
    ui::Grid& details = panel.add<ui::Grid>("grid");
    ui::CheckBox& confirm = panel.add<ui::CheckBox>("chk");
    ui::Button& ok = panel.add<ui::Button>("btnOK");
    ui::Button& cancel = panel.add<ui::Button>("bt_qx");
};

TEST(ScriptedOperator, ActionsRunTheHandlersAUserWould) {
    ui::TestScenario s;
    ProbeForm form;
    s.op()
        .when_shown("TProbe")
        .type("ed_JFJEQR", "12a.5")
        .key("ed_JFJEQR", '\b')
        .key("ed_JFJEQR", '!')
        .choose("cbZFCJ", "乙")
        .select("grid", 1)
        .after(2000)
        .tick("chk")
        .type("Memo_CXRZ", "第一行")
        .key("Memo_CXRZ", '\r')  // a memo takes Enter as a line break
        .type("Memo_CXRZ", "2")
        .run("check the time", [&](ui::Form&) { EXPECT_EQ(s.clock().now_ms(), 2000); })
        .key("ed_JFJEQR", '\r');  // Enter in an edit presses the default button

    // Each accepted character logs "form key" then "amount". The rejected 'a' logs only "form key
    // a", and '!' never reaches the edit. The Chinese memo text logs no form key entry, while the
    // memo's Enter and the "2" do. The final Enter in the edit presses the default button and is
    // not logged, which is why the amount ends as "12.".
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(form.amount.text(), "12.");
    EXPECT_EQ(form.memo.text(), "第一行\r\n2");
    EXPECT_THAT(form.memo.lines(), ElementsAre("第一行", "2"));
    EXPECT_THAT(
        form.events,
        ElementsAre("form key 1", "amount 1", "form key 2", "amount 12", "form key a", "form key .",
                    "amount 12.", "form key 5", "amount 12.5", "form key \b", "amount 12.",
                    "form key !", "vendor 乙", "row 微信", "ticked", "form key \r", "form key 2"));
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    EXPECT_THAT(s.op().problems(), IsEmpty());
}

TEST(ScriptedOperator, EscPressesTheCancelButton) {
    ui::TestScenario s;
    ProbeForm form;
    // 27 is Esc, which presses the cancel button.
    s.op().when_shown("TProbe").key("grid", 27);
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    EXPECT_THAT(form.events, IsEmpty());  // the dialog key never reaches key press
}

TEST(ScriptedOperator, ActionsAUserCouldNotTakeAreRefused) {
    struct Case {
        const char* what;
        std::function<void(ProbeForm&)> setup;
        std::function<void(ui::ScriptedOperator::Scene&)> step;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"disabled button", [](ProbeForm& f) { f.ok.enabled = false; },
         [](auto& sc) { sc.click("btnOK"); }, "disabled"},
        {"button on a hidden panel", [](ProbeForm& f) { f.panel.visible = false; },
         [](auto& sc) { sc.click("btnOK"); }, "not visible"},
        {"read-only edit", [](ProbeForm& f) { f.amount.read_only = true; },
         [](auto& sc) { sc.type("ed_JFJEQR", "1"); }, "read-only"},
        {"item not in the list", [](ProbeForm&) {}, [](auto& sc) { sc.choose("cbZFCJ", "丙"); },
         "no item"},
        {"greyed close command", [](ProbeForm& f) { f.close_command_enabled = false; },
         [](auto& sc) { sc.close(); }, "greyed"},
        {"unknown control", [](ProbeForm&) {}, [](auto& sc) { sc.click("Bt_None"); },
         "no component named"},
    };
    // Each case uses a fresh scenario and form. The refused step makes `ShowModal` throw
    // `ui::Error`, records one problem giving the reason, and leaves the form out of its modal
    // loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TestScenario s;
        ProbeForm form;
        c.setup(form);
        c.step(s.op().when_shown("TProbe"));
        EXPECT_THROW(form.ShowModal(), ui::Error);
        EXPECT_THAT(s.op().problems(), ElementsAre(HasSubstr(c.reason)));
        EXPECT_FALSE(form.in_modal_loop());
    }
}

TEST(ScriptedOperator, ReportsWhatTheScriptDidNotUse) {
    ui::TestScenario s;
    ProbeForm form;
    // Clicking `btnOK` closes the form with `mrOk`, so the later click, the step for a form never
    // shown, and the unused answer and file choice all stay in `remaining()`.
    s.op().when_shown("TProbe").click("btnOK").click("bt_qx");
    s.op().when_shown("TNeverShown").click("Bt_X");
    s.op().answer(ui::mrYes, "取消等待");
    s.op().choose_file("/tmp/a.xml");

    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_THAT(s.op().remaining(),
                ElementsAre("TProbe: after 0 ms: click bt_qx (form closed first)",
                            "TNeverShown: after 0 ms: click Bt_X (form never shown)",
                            "answer Yes to \"取消等待\"", "choose file \"/tmp/a.xml\""));
}

TEST(MessagePort, UnattendedRunsTakeTheDefaultAnswerAndReportIt) {
    std::vector<std::string> sink;
    ui::set_message_sink([&](const std::string& line) { sink.push_back(line); });
    // The transcript is process-wide, so entries from earlier tests are cleared first.
    ui::transcript().clear();

    EXPECT_EQ(ui::message_box("已保存", "提示", ui::Icon::information), ui::mrOk);
    EXPECT_EQ(ui::ask("是否冲正?", "冲正提示", ui::Buttons::yes_no, ui::mrNo, ui::Icon::warning),
              ui::mrNo);
    EXPECT_EQ(ui::ask("继续?", "", ui::Buttons::yes_no_cancel, ui::mrCancel), ui::mrCancel);
    // With no operator, a file dialog returns no path, and its transcript entry records
    // `mrCancel`.
    EXPECT_EQ(ui::file_dialog({ui::FileDialogKind::save, "导出厂家支付信息", "xml文件(*.xml)|*.xml",
                               ".xml", "", ""}),
              std::nullopt);
    ui::set_message_sink(nullptr);

    ASSERT_EQ(sink.size(), 4u);
    EXPECT_THAT(sink[1], HasSubstr("是否冲正?"));
    EXPECT_THAT(sink[1], HasSubstr("No (default answer)"));
    const auto& entries = ui::transcript().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, ui::EntryKind::message);
    EXPECT_EQ(entries[1].kind, ui::EntryKind::question);
    EXPECT_EQ(entries[1].source, ui::AnswerSource::default_answer);
    // An empty caption is recorded as the host's title.
    EXPECT_EQ(entries[2].caption, platform::host_title());  // untitled: the host's title
    EXPECT_EQ(entries[3].kind, ui::EntryKind::file_dialog);
    EXPECT_EQ(entries[3].answer, ui::mrCancel);
}

TEST(MessagePort, ScriptedAnswersAreCheckedAgainstTheMessage) {
    ui::TestScenario s;
    // Scripted answers are used in order. One that does not fit a box is noted as a problem and is
    // still used up, so `remaining()` ends empty.
    s.op().answer(ui::mrYes, "取消等待").answer(ui::mrOk).choose_file("/tmp/厂家.xml");

    // Not the message the script waits for: default answer, noted.
    EXPECT_EQ(ui::ask("其他问题", "提示"), ui::mrNo);
    // This question is the one the first answer waits for, so it gets `mrYes` from the script.
    EXPECT_EQ(ui::ask("是否取消等待?", "取消等待确认", ui::Buttons::yes_no, ui::mrNo), ui::mrYes);
    // An answer the box does not offer: default answer, noted.
    EXPECT_EQ(ui::ask("再问一次", "提示"), ui::mrNo);
    // Nothing scripted any more: the default answer, recorded as such.
    EXPECT_EQ(ui::message_box("完成"), ui::mrOk);
    EXPECT_EQ(ui::file_dialog({}), "/tmp/厂家.xml");

    EXPECT_THAT(s.op().problems(), ElementsAre(HasSubstr("其他问题"), HasSubstr("no such button")));
    EXPECT_THAT(s.op().remaining(), IsEmpty());
    const auto questions = s.transcript().of_kind(ui::EntryKind::question);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[1].source, ui::AnswerSource::script);
    EXPECT_EQ(s.transcript().of_kind(ui::EntryKind::message)[0].source,
              ui::AnswerSource::default_answer);
}

TEST(MessagePort, TranscriptRecordsFormsOverTheOwnerWindow) {
    ui::TestScenario s;
    // The owner handle is process-wide; it is stored in the form's transcript entry and reset to 0
    // afterwards.
    ui::set_owner_window(0x4200007);
    ProbeForm form;
    form.caption = "预交金确认";
    form.on_show = [&] { form.amount.set_text("10.00"); };
    s.op().when_shown("TProbe").type("ed_JFJEQR", "5").click("bt_qx");

    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    ui::set_owner_window(0);

    ASSERT_EQ(s.transcript().size(), 1u);
    const ui::TranscriptEntry& e = s.transcript().entries()[0];
    EXPECT_EQ(e.form, "TProbe");
    EXPECT_EQ(e.caption, "预交金确认");
    // The entry captures texts when the form is shown, after `on_show` set "10.00" but before the
    // operator typed "5".
    EXPECT_EQ(e.texts.at("ed_JFJEQR"), "10.00");  // as shown, not as left
    EXPECT_EQ(e.answer, ui::mrCancel);
    EXPECT_EQ(e.window, 0x4200007u);
}

}  // namespace
