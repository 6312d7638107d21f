// The benchmark program: the payment benchmarks are registered at run time
// (one per backend and mode), and after the run each payment's library time
// is set next to its floor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {
void register_payments();
void register_logging_payments();
void register_statement_benchmarks();
}  // namespace bench

namespace {

// The console report, keeping the time per iteration of each run.
class Collector : public benchmark::ConsoleReporter {
  public:
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark.
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const std::string name = r.run_name.str();
            if (name.find("/paired/") != std::string::npos &&
                (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")) {
                auto counter = [&](const char* key) {
                    const auto it = r.counters.find(key);
                    return it == r.counters.end() ? 0.0 : it->second.value;
                };
                paired[name] = {counter("library_us"),   counter("floor_us"),
                                counter("overhead_pct"), counter("library_cpu_us"),
                                counter("floor_cpu_us"), counter("overhead_cpu_pct")};
            }
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times[name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
                medians.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
                times[name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> times;  // in the run's unit
    std::set<std::string> medians;
    // Library payment and floor measured in turn: wall us, wall us, %, cpu
    // us, cpu us, %.
    std::map<std::string, std::vector<double>> paired;
};

// "<payment>/library" next to "<payment>/floor", from separate runs (logging
// as the benchmark sets it): the library's overhead over the database work
// alone, in wall time and in CPU time.
void print_ratios(const std::map<std::string, Collector::Times>& times) {
    bool header = false;
    for (const auto& [name, library] : times) {
        const std::string suffix = "/library";
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const std::string payment = name.substr(0, name.size() - suffix.size());
        const auto floor = times.find(payment + "/floor");
        if (floor == times.end() || floor->second.real <= 0 || floor->second.cpu <= 0) continue;
        if (!header) {
            std::printf("\n%-36s %10s %10s %9s %10s %10s %9s\n", "payment (us)", "library", "floor",
                        "overhead", "lib cpu", "floor cpu", "overhead");
            header = true;
        }
        const double real = library.real / floor->second.real - 1;
        const double cpu = library.cpu / floor->second.cpu - 1;
        std::printf("%-36s %10.1f %10.1f %8.1f%% %10.1f %10.1f %8.1f%%%s\n", payment.c_str(),
                    library.real, floor->second.real, 100 * real, library.cpu, floor->second.cpu,
                    100 * cpu, real > 0.25 || cpu > 0.25 ? "  over the 25% goal" : "");
    }
}

// The side-by-side measurements, the figure to judge the overhead by.
void print_paired(const std::map<std::string, std::vector<double>>& paired) {
    if (paired.empty()) return;
    std::printf("\n%-56s %10s %10s %9s %10s %10s %9s\n", "paired, Log_Open N (us)", "library",
                "floor", "overhead", "lib cpu", "floor cpu", "overhead");
    for (const auto& [name, v] : paired) {
        std::printf("%-56s %10.1f %10.1f %8.1f%% %10.1f %10.1f %8.1f%%%s\n", name.c_str(), v[0],
                    v[1], v[2], v[3], v[4], v[5],
                    v[2] > 25 || v[5] > 25 ? "  over the 25% goal" : "");
    }
}

// PostgreSQL through the ODBC driver next to the native backend, each run
// of one (library, floor) against the same run of the other.
void print_odbc(const std::map<std::string, Collector::Times>& times) {
    const std::string odbc = "/odbc_postgresql/";
    bool header = false;
    for (const auto& [name, through_odbc] : times) {
        const auto at = name.find(odbc);
        if (at == std::string::npos) continue;
        const std::string native = name.substr(0, at) + "/postgresql/" + name.substr(at + odbc.size());
        const auto it = times.find(native);
        if (it == times.end() || it->second.real <= 0) continue;
        if (!header) {
            std::printf("\n%-56s %10s %10s %7s\n", "ODBC next to libpq (us)", "odbc", "libpq",
                        "ratio");
            header = true;
        }
        const double ratio = through_odbc.real / it->second.real;
        std::printf("%-56s %10.1f %10.1f %6.2fx%s\n", name.c_str(), through_odbc.real,
                    it->second.real, ratio, ratio > 1.5 ? "  over the 1.5x goal" : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Forms are shown by the headless renderer, never by a Qt plug-in.
    setenv("PAXTIDE_UI", "headless", 0);
    bench::register_payments();
    bench::register_logging_payments();
    bench::register_statement_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter.times);
    print_paired(reporter.paired);
    print_odbc(reporter.times);
    benchmark::Shutdown();
    return 0;
}
