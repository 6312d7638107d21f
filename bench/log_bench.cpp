// The text log: lines per second written to the day files of a host folder
// in a temp directory, through the common writer and through the payment
// library's WriteNonTaxLog with Log_Open "Y". Each line is opened, appended
// and closed, as the writer promises, so this is mostly file-system work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/day_log.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// A host folder of its own for one benchmark.
class LogFolder {
  public:
    LogFolder() {
        folder_ = fs::temp_directory_path() / ("paxtide-bench-log-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        setenv("PAXTIDE_HOST_DIR", folder_.c_str(), 1);
    }
    ~LogFolder() {
        unsetenv("PAXTIDE_HOST_DIR");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Bytes written under the folder.
    std::uintmax_t bytes() const {
        std::uintmax_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder_)) {
            if (e.is_regular_file()) n += e.file_size();
        }
        return n;
    }

  private:
    fs::path folder_;
};

// A typical line: a request of the platform with its fields.
const std::string kLine =
    "请求参数:{\"appid\":\"HOSP0001\",\"orderId\":\"20261214100001\",\"payType\":\"24\","
    "\"amount\":\"12.50\",\"patientId\":\"100001\",\"operator\":\"1001\"}";

void BM_append_day_log(benchmark::State& state) {
    LogFolder folder;
    for (auto _ : state) common::append_day_log("医院统一支付平台日志", "", kLine, true);
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = static_cast<double>(folder.bytes());
}

void BM_WriteNonTaxLog(benchmark::State& state) {
    LogFolder folder;
    const bool on = state.range(0) != 0;
    paxtide::TJyxx.Log_Open = on ? "Y" : "N";
    for (auto _ : state) paxtide::WriteNonTaxLog(kLine, "医院统一支付平台日志");
    state.SetLabel(on ? "Log_Open=Y" : "Log_Open=N");
    state.counters["lines_per_s"] = benchmark::Counter(
        on ? static_cast<double>(state.iterations()) : 0, benchmark::Counter::kIsRate);
}

}  // namespace

// Wall time: most of a line is the file system's work, on the kernel's clock.
BENCHMARK(BM_append_day_log)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteNonTaxLog)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace bench
