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
#include <utility>
#include <vector>

namespace bench {
void write_log_lines(long lines, bool in_call);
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
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && !medians.count(name))) {
                times[name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
                auto& kept = counters[name];
                for (const auto& [key, c] : r.counters) kept[key] = c.value;
                if (median) medians.insert(name);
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
    std::map<std::string, std::map<std::string, double>> counters;  // by benchmark
};

double counter(const std::map<std::string, double>& counters, const char* key) {
    const auto it = counters.find(key);
    return it == counters.end() ? 0.0 : it->second;
}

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

// The side-by-side measurements, the figure to judge the overhead by: the
// library's time over its floor's in the same loop, with the log off and on,
// and the heap allocations of each per payment.
void print_paired(const std::map<std::string, std::map<std::string, double>>& counters) {
    bool header = false;
    for (const auto& [name, c] : counters) {
        if (name.find("/paired/") == std::string::npos || counter(c, "floor_us") <= 0) continue;
        if (!header) {
            std::printf("\n%-48s %9s %9s %6s %9s %9s %6s %8s %8s\n", "paired (us)", "library",
                        "floor", "ratio", "lib cpu", "flr cpu", "ratio", "allocs", "flr allc");
            header = true;
        }
        const double ratio = counter(c, "library_us") / counter(c, "floor_us");
        const double ratio_cpu = counter(c, "library_cpu_us") / counter(c, "floor_cpu_us");
        std::printf("%-48s %9.1f %9.1f %5.2fx %9.1f %9.1f %5.2fx %8.0f %8.0f%s\n", name.c_str(),
                    counter(c, "library_us"), counter(c, "floor_us"), ratio,
                    counter(c, "library_cpu_us"), counter(c, "floor_cpu_us"), ratio_cpu,
                    counter(c, "allocations"), counter(c, "floor_allocations"),
                    ratio > 1.25 || ratio_cpu > 1.25 ? "  over the 1.25x goal" : "");
    }
}

// Round trips each benchmarked export made per payment next to the fewest
// its paid path can make.
void print_round_trips(const std::map<std::string, std::map<std::string, double>>& counters) {
    bool header = false;
    for (const auto& [name, c] : counters) {
        const std::string suffix = "/library";
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            counter(c, "min_round_trips") <= 0) {
            continue;
        }
        if (!header) {
            std::printf("\n%-40s %22s %22s\n", "round trips per payment",
                        "made (stmt+proc+end)", "minimum (stmt+proc+end)");
            header = true;
        }
        const auto trips = [&](const char* total, const char* stmt, const char* proc,
                               const char* end) {
            char text[64];
            std::snprintf(text, sizeof text, "%.0f (%.0f+%.0f+%.0f)", counter(c, total),
                          counter(c, stmt), counter(c, proc), counter(c, end));
            return std::string(text);
        };
        const double made = counter(c, "round_trips");
        const double minimum = counter(c, "min_round_trips");
        std::printf("%-40s %22s %22s%s\n", name.substr(0, name.size() - suffix.size()).c_str(),
                    trips("round_trips", "statements", "procedures", "commits_rollbacks").c_str(),
                    trips("min_round_trips", "min_statements", "min_procedures",
                          "min_commits_rollbacks")
                        .c_str(),
                    made > minimum ? "  over the minimum" : "");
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
    // --log-lines=N or --log-lines-in-call=N: writes N day-log lines and
    // stops, for strace to count the system calls (scripts/bench.sh
    // --log-syscalls).
    if (argc == 2) {
        const std::string arg = argv[1];
        for (const auto& [option, in_call] :
             {std::pair{std::string("--log-lines="), false},
              std::pair{std::string("--log-lines-in-call="), true}}) {
            if (arg.rfind(option, 0) == 0) {
                bench::write_log_lines(std::stol(arg.substr(option.size())), in_call);
                return 0;
            }
        }
    }
    bench::register_payments();
    bench::register_logging_payments();
    bench::register_statement_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter.times);
    print_paired(reporter.counters);
    print_round_trips(reporter.counters);
    print_odbc(reporter.times);
    benchmark::Shutdown();
    return 0;
}
