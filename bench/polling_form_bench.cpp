// The order-status polling form while the payer takes their time: shown on
// the real-time clock, its two 100 ms timers ticking and a query every three
// seconds to a channel that keeps answering "waiting". What the process
// spends in CPU over that wall time must stay near idle: a desk PC runs the
// host program beside it. Shown by the headless renderer for 30 s, and by the
// Qt renderer on an X server (scripts/bench.sh starts Xvfb when DISPLAY is
// unset).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "paxtide/context/pay_interface.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/polling_form.h"
#include "ui/headless_renderer.h"
#include "ui/loop_clock.h"
#include "ui/prompts.h"
#include "ui/renderer.h"
#include "ui/renderer_choice.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using paxtide::channels::kStatusWaiting;

// A channel whose every order-status query says the payer has not finished.
class WaitingChannel : public paxtide::channels::IPayInterface {
  public:
    bool pay(std::string_view, text::Counted&, std::string&, text::Counted&) override {
        return false;
    }
    int payQuery(std::string_view, int n, std::vector<std::string>& lines) override {
        ++queries;
        lines.push_back("查询" + std::to_string(n) + ":等待支付");
        return kStatusWaiting;
    }
    int payQueryLast(std::string_view) override { return kStatusWaiting; }
    void get_AnalogData(int, std::string&) override {}
    void test() override {}
    bool SignIn(std::string&) override { return false; }
    int queries = 0;
};

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The form as a YJPAY payment opens it, in a direction without a query
// limit: only the wait ends it.
void fill(paxtide::forms::TFrmPayWaiting& form, std::shared_ptr<WaitingChannel> channel) {
    form.set_Pay_JYCX_XTDM00("5.0");
    form.set_Pay_JYCX_ZFQDBM("YJPAY");
    form.set_Pay_JYCX_MZZYBZ("0");
    form.set_Pay_JYCX_JFBZ00("2");
    form.set_Pay_JYCX_ZFFSMC("微信扫码");
    form.set_Pay_JYCX_BRXM00("陈明");
    form.set_Pay_JYCX_BRID00("100001");
    form.set_Pay_JYCX_JYJE00("12.50");
    form.set_Pay_JYCX_FKTM00("134567890123456789");
    form.FPayInterface = std::move(channel);
    form.set_Pay_JYCX_DDLSH0("PW0001");
}

// A host folder of its own for the day log, which the form writes to.
class HostFolder {
  public:
    HostFolder()
        : folder_(fs::temp_directory_path() /
                  ("paxtide-bench-poll-" + std::to_string(::getpid()))) {
        fs::create_directories(folder_);
        setenv("PAXTIDE_HOST_DIR", folder_.c_str(), 1);
        paxtide::TJyxx.Log_Open = "Y";
        paxtide::TJyxx.Log_Title = "医院统一支付平台日志";
        paxtide::TJyxx.DDCXQXDDSJ = "30";
    }
    ~HostFolder() {
        unsetenv("PAXTIDE_HOST_DIR");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

  private:
    fs::path folder_;
};

void BM_PollingFormWaiting(benchmark::State& state) {
    const auto seconds = state.range(0);
    HostFolder host;

    // The unattended renderer on the real-time clock; it closes the form with
    // its default result (Cancel) once the wait is over, as an operator
    // giving up would.
    ui::RealTimeClock clock;
    ui::HeadlessRenderer renderer(clock);
    renderer.set_time_limit(seconds * 1000);
    ui::Renderer* previous = ui::set_renderer(&renderer);

    double cpu = 0;
    double wall = 0;
    int queries = 0;
    for (auto _ : state) {
        auto channel = std::make_shared<WaitingChannel>();
        paxtide::forms::TFrmPayWaiting form;
        fill(form, channel);

        const double cpu_before = process_cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        form.ShowModal();
        wall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        cpu += process_cpu_seconds() - cpu_before;
        queries += channel->queries;
        form.FPayInterface.reset();
    }
    ui::set_renderer(previous);

    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["wall_s"] = wall;
    state.counters["queries"] = queries;
}

// The same form in real Qt widgets on the X server of DISPLAY. The wait is
// measured from the countdown's first second (the window is up and painted,
// Qt's start-up is behind) until the form is closed after `seconds`, as the
// cashier would close it; `call_cpu_percent` is the whole call, the
// application's start-up and tear-down included.
void BM_PollingFormWaitingQt(benchmark::State& state) {
    const auto seconds = state.range(0);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no DISPLAY: scripts/bench.sh starts Xvfb for this one");
        return;
    }
    // The plug-in's own platform choice (xcb on an X server), whatever the
    // environment says otherwise.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string saved_platform = platform != nullptr ? platform : "";
    unsetenv("QT_QPA_PLATFORM");
    std::string why;
    ui::Renderer* qt = ui::load_qt_renderer(why);
    if (qt == nullptr) {
        if (platform != nullptr) setenv("QT_QPA_PLATFORM", saved_platform.c_str(), 1);
        state.SkipWithError(("Qt renderer not loaded: " + why).c_str());
        return;
    }
    HostFolder host;
    ui::Renderer* previous = ui::set_renderer(qt);
    // The renderer says here when it cannot show widgets and runs the form
    // unattended instead.
    std::string fallback;
    ui::MessageSink previous_sink = ui::set_message_sink([&fallback](const std::string& line) {
        if (fallback.empty() && line.rfind("Qt dialogs unavailable", 0) == 0) fallback = line;
    });

    using Clock = std::chrono::steady_clock;
    double wait_cpu = 0;
    double wait_wall = 0;
    double call_cpu = 0;
    double call_wall = 0;
    int queries = 0;
    int countdown_updates = 0;
    for (auto _ : state) {
        auto channel = std::make_shared<WaitingChannel>();
        paxtide::forms::TFrmPayWaiting form;
        fill(form, channel);

        const double cpu_before = process_cpu_seconds();
        const auto wall_before = Clock::now();
        double cpu_from = 0;
        Clock::time_point wall_from{};
        std::string shown = form.lb_time.caption;
        const auto tick = form.Waiting_Timer.on_timer;
        form.Waiting_Timer.on_timer = [&] {
            tick();
            if (form.lb_time.caption == shown) return;
            shown = form.lb_time.caption;
            ++countdown_updates;
            const auto now = Clock::now();
            if (countdown_updates == 1) {
                cpu_from = process_cpu_seconds();
                wall_from = now;
            } else if (now - wall_from >= std::chrono::seconds(seconds)) {
                wait_cpu += process_cpu_seconds() - cpu_from;
                wait_wall += std::chrono::duration<double>(now - wall_from).count();
                form.set_modal_result(ui::mrCancel);
            }
        };
        form.ShowModal();
        call_wall += std::chrono::duration<double>(Clock::now() - wall_before).count();
        call_cpu += process_cpu_seconds() - cpu_before;
        queries += channel->queries;
        form.FPayInterface.reset();
    }
    ui::set_message_sink(std::move(previous_sink));
    ui::set_renderer(previous);
    if (platform != nullptr) setenv("QT_QPA_PLATFORM", saved_platform.c_str(), 1);
    if (!fallback.empty() || wait_wall <= 0) {
        state.SkipWithError(fallback.empty() ? "the form did not wait in Qt widgets"
                                             : fallback.c_str());
        return;
    }

    state.counters["cpu_percent"] = wait_wall > 0 ? 100.0 * wait_cpu / wait_wall : 0;
    state.counters["cpu_ms"] = wait_cpu * 1000;
    state.counters["wall_s"] = wait_wall;
    state.counters["call_cpu_percent"] = call_wall > 0 ? 100.0 * call_cpu / call_wall : 0;
    state.counters["call_cpu_ms"] = call_cpu * 1000;
    state.counters["countdown_updates"] = countdown_updates;
    state.counters["queries"] = queries;
}

}  // namespace

BENCHMARK(BM_PollingFormWaiting)
    ->Arg(30)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_PollingFormWaitingQt)
    ->Arg(10)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace bench
