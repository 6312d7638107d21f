// The text log: lines per second written to the day files of a host folder
// in a temp directory, through the common writer and through the payment
// library's WriteNonTaxLog with Log_Open "Y". Outside a call every line opens,
// appends and closes its day file; inside one (a DayLogScope, as every export
// call holds) the file is opened once and each line is one append.
//
// write_log_lines() is what scripts/bench.sh --log-syscalls runs under
// strace to count the system calls per line.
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

const char* const kTitle = "医院统一支付平台日志";

// The lines of one payment through His_DLL_PayPublic.
constexpr int kLinesPerCall = 51;

void BM_append_day_log(benchmark::State& state) {
    LogFolder folder;
    for (auto _ : state) common::append_day_log(kTitle, "", kLine, true);
    state.SetLabel("outside a call");
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = static_cast<double>(folder.bytes());
}

// One iteration: a call's scope and its 51 lines.
void BM_append_day_log_in_call(benchmark::State& state) {
    LogFolder folder;
    for (auto _ : state) {
        common::DayLogScope call;
        for (int i = 0; i < kLinesPerCall; ++i) common::append_day_log(kTitle, "", kLine, true);
    }
    state.SetLabel("51 lines per call");
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kLinesPerCall, benchmark::Counter::kIsRate);
    state.counters["us_per_line"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kLinesPerCall,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_WriteNonTaxLog(benchmark::State& state) {
    LogFolder folder;
    const bool on = state.range(0) != 0;
    paxtide::TJyxx.Log_Open = on ? "Y" : "N";
    for (auto _ : state) paxtide::WriteNonTaxLog(kLine, kTitle);
    state.SetLabel(on ? "Log_Open=Y" : "Log_Open=N");
    state.counters["lines_per_s"] = benchmark::Counter(
        on ? static_cast<double>(state.iterations()) : 0, benchmark::Counter::kIsRate);
}

}  // namespace

void write_log_lines(long lines, bool in_call) {
    LogFolder folder;
    if (in_call) {
        // Calls of 51 lines, as a payment writes them.
        for (long done = 0; done < lines;) {
            common::DayLogScope call;
            for (int i = 0; i < kLinesPerCall && done < lines; ++i, ++done) {
                common::append_day_log(kTitle, "", kLine, true);
            }
        }
    } else {
        for (long i = 0; i < lines; ++i) common::append_day_log(kTitle, "", kLine, true);
    }
}

// Wall time: most of a line is the file system's work, on the kernel's clock.
BENCHMARK(BM_append_day_log)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_append_day_log_in_call)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteNonTaxLog)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace bench
