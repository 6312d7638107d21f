// The order-status polling form while the payer takes their time: shown by
// the headless renderer on the real-time clock for 30 s, its two 100 ms
// timers ticking and a query every three seconds to a channel that keeps
// answering "waiting". What the process spends in CPU over that wall time
// must stay near idle: a desk PC runs the host program beside it.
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
#include "ui/renderer.h"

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

void BM_PollingFormWaiting(benchmark::State& state) {
    const auto seconds = state.range(0);
    const fs::path folder =
        fs::temp_directory_path() / ("paxtide-bench-poll-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    setenv("PAXTIDE_HOST_DIR", folder.c_str(), 1);
    paxtide::TJyxx.Log_Open = "Y";
    paxtide::TJyxx.Log_Title = "医院统一支付平台日志";
    paxtide::TJyxx.DDCXQXDDSJ = "30";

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
        form.set_Pay_JYCX_XTDM00("5.0");
        form.set_Pay_JYCX_ZFQDBM("YJPAY");
        form.set_Pay_JYCX_MZZYBZ("0");
        // A direction without a query limit: only the wait ends the form.
        form.set_Pay_JYCX_JFBZ00("2");
        form.set_Pay_JYCX_ZFFSMC("微信扫码");
        form.set_Pay_JYCX_BRXM00("陈明");
        form.set_Pay_JYCX_BRID00("100001");
        form.set_Pay_JYCX_JYJE00("12.50");
        form.set_Pay_JYCX_FKTM00("134567890123456789");
        form.FPayInterface = channel;
        form.set_Pay_JYCX_DDLSH0("PW0001");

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
    unsetenv("PAXTIDE_HOST_DIR");
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["wall_s"] = wall;
    state.counters["queries"] = queries;
}

}  // namespace

BENCHMARK(BM_PollingFormWaiting)
    ->Arg(30)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace bench
