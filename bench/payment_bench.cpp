// The cost of a complete simulated payment through an export next to its
// floor: the same database statements, with the same values, replayed
// through hisdb without the library. Every iteration is a real payment (a new
// order, its payment log, its documents); between iterations, untimed, the
// rows it added are deleted and the sequences put back, so each payment meets
// the same database and gets the same order number.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bench_host.h"
#include "db_trace.h"
#include "heap_counter.h"
#include "physical_floor.h"
#include "spent_time.h"

namespace bench {
namespace {

using Args = std::map<std::string, std::string>;

// The cashier's outpatient payment of 12.50 through the unified payment
// platform, booked on the prepaid account: with WeChat among the methods the
// hospital simulates there (MZMLZFFS) no platform client is involved.
const Args kOutpatientPayment = {
    {"PXTDM00", "9.0"},
    {"PJKLXBH", "3"},
    {"PCZY000", "1001"},
    {"PCZYXM0", "收费员张三"},
    {"pCZYKS0", "12"},
    {"PBRID00", "100001"},
    {"PGHID00", "5001"},
    {"PGHH000", "MZ20261214001"},
    {"PJFBZ00", "0"},
    {"PZFFS00", "24"},
    {"PZFFSMC", "微信扫码"},
    {"PJFJE00", "12.5"},
    {"PFKTM00", "134567890123456789"},
    {"PCOMMIT", "Y"},
};

// The same payment through the general vendor dispatch, routed to the
// JKZLPAY channel in simulation mode.
const Args kDispatchPayment = {
    {"PXTDM00", "9.0"},
    {"PMZZYBZ", "0"},
    {"PJKLXBH", "4"},
    {"PCZY000", "1001"},
    {"PCZYXM0", "收费员张三"},
    {"pCZYKS0", "12"},
    {"PBRID00", "100001"},
    {"PZYGHID", "5001"},
    {"PZYHGHH", "MZ20261214001"},
    {"PJFBZ00", "0"},
    {"PZFFS00", "24"},
    {"PZFFSMC", "微信扫码"},
    {"PJFJE00", "12.5"},
    {"PFKTM00", "134567890123456789"},
    {"PCOMMIT", "Y"},
};

// The fewest round trips each paid path can make, from its traced statements
// (PAX_BENCH_DUMP_TRACE=1): every statement reads or writes something the
// payment needs, and a COMMIT ends each stretch of writes that must be kept
// before the next wait or step that may fail.
//
// His_QroPayPublic_MZ: 10 statements (settings, operator, patient, the
// type's name twice for two kinds, the order's request fields twice, the
// request, the reply, the card number), 2 procedures (registration, top-up)
// and 4 COMMITs: the registration, the request before the platform is asked,
// its reply, the top-up.
constexpr RoundTrips MINIMUM_QRO_PAY_PUBLIC_MZ{10, 2, 4, 0};
// His_DLL_PayPublic through JKZLPAY: 13 statements (settings, the payment
// type, its name, operator, patient, the hospital's id, the order's fields,
// request, reply, answer, the two returned fields, the paid state), 2
// procedures (registration, confirmation) and 3 COMMITs: the registration
// before the channel is asked, the channel's rows, the confirmation. The
// paid-state query only reads: no COMMIT after it.
constexpr RoundTrips MINIMUM_DLL_PAY_PUBLIC{13, 2, 3, 0};
// The VM channel's payment has not been worked through: no minimum, and the
// round-trip table leaves it out.
constexpr RoundTrips MINIMUM_DLL_PAY_PUBLIC_VM{0, 0, 0, 0};

struct Payment {
    const char* export_name;
    const Args* args;
    const char* channel = nullptr;  // the dispatcher's route, in simulation mode
    // The fewest round trips the flow's paid path can make (see MINIMUM_*).
    RoundTrips minimum;
};

const Payment kOutpatient{"His_QroPayPublic_MZ", &kOutpatientPayment, nullptr,
                          MINIMUM_QRO_PAY_PUBLIC_MZ};
const Payment kDispatch{"His_DLL_PayPublic", &kDispatchPayment, "JKZLPAY",
                        MINIMUM_DLL_PAY_PUBLIC};
// The same payment routed to the VM channel.
const Payment kVmDispatch{"His_DLL_PayPublic", &kDispatchPayment, "VMPAY",
                          MINIMUM_DLL_PAY_PUBLIC_VM};

void configure(Host& host, const Payment& payment, const std::string& log_open) {
    host.setting("MZMLZFFS", "24");
    host.setting("Log_Open", log_open);
    if (payment.channel != nullptr) {
        host.setting("PAY_Virtual_Open", "Y");
        host.exec(
            "insert into BM_ZFQDPZ (MZZYBZ, JKLXBH, ZFFS00, JFBZ00, ZFQDBM) values ('0', 4, 24, "
            "NULL, '" + std::string(payment.channel) + "')");
    }
}

// Pays once; throws with the export's own answer when it refuses.
void pay(Host& host, const Payment& payment) {
    const hisdesk::CallOutput out = host.call(payment.export_name, *payment.args);
    if (out.result != 0) {
        throw std::runtime_error(std::string(payment.export_name) + " returned " +
                                 std::to_string(out.result) + " [" + Host::output(out, "PReCode") +
                                 "] " + Host::output(out, "PERRMSG"));
    }
}

// The recorded database work of a payment, for a reader who wants to see
// what the round trips are (PAX_BENCH_DUMP_TRACE=1).
void dump(const std::string& name, const std::vector<TracedEvent>& events) {
    std::fprintf(stderr, "-- %s\n", name.c_str());
    for (const TracedEvent& e : events) {
        std::fprintf(stderr, "%s%d %s", e.kind & HISDB_TRACE_NESTED ? "    " : "", e.kind & 0xff,
                     e.text.c_str());
        for (const TracedValue& v : e.values) {
            std::fprintf(stderr, " [%s=%s]", v.name.c_str(), v.null ? "NULL" : v.text.c_str());
        }
        std::fprintf(stderr, "\n");
    }
}

// Lines of every day log under the host folder.
std::size_t log_lines(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file() || e.path().extension() != ".log") continue;
        std::ifstream in(e.path(), std::ios::binary);
        n += static_cast<std::size_t>(
            std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    }
    return n;
}

enum class Mode { library, floor, paired };

// The statements through the database's own client API where the benchmark
// has the connection (SQLite, libpq); through ODBC the replay goes through
// hisdb.
std::unique_ptr<StatementRunner> physical_floor(const Host& host) {
    if (host.sqlite() != nullptr) return sqlite_floor(host.sqlite());
    if (host.pg() != nullptr) return libpq_floor(host.pg());
    return nullptr;
}


// One benchmark: the library's payment or its floor, on one backend.
void run(benchmark::State& state, Backend backend, const Payment& payment, Mode mode,
         const std::string& log_open = "Y") {
    std::unique_ptr<Host> host;
    std::vector<TracedEvent> events;
    std::unique_ptr<StateSnapshot> snapshot;
    std::unique_ptr<StatementRunner> runner;
    try {
        host = std::make_unique<Host>(backend);
        runner = physical_floor(*host);
        configure(*host, payment, log_open);
        snapshot = std::make_unique<StateSnapshot>(host->db());
        {
            TraceRecorder recorder(host->db());
            pay(*host, payment);
            events = recorder.events();
        }
        if (std::getenv("PAX_BENCH_DUMP_TRACE")) dump(payment.export_name, events);
        snapshot->learn_changes();
        snapshot->restore();
        // Learning the changes ran a hundred statements of its own through
        // the same connection, which push the payment's kept statements out;
        // a host's payments, one after another, find them kept. One more
        // payment, untimed, compiles them again.
        if (mode != Mode::floor) {
            pay(*host, payment);
            snapshot->restore();
        }
        // The floor must reproduce the payment before it is timed.
        if (mode != Mode::library) {
            replay(host->db(), events, runner.get());
            snapshot->restore();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Spent library;
    Spent floor;
    std::size_t library_allocations = 0;
    std::size_t floor_allocations = 0;
    try {
        for (auto _ : state) {
            if (mode == Mode::paired) {
                // The library's payment and its floor in turn, so that both
                // meet the same load of a busy machine.
                std::size_t before = heap::allocations();
                const Spent a = measure([&] { pay(*host, payment); });
                library_allocations += heap::allocations() - before;
                snapshot->restore();
                before = heap::allocations();
                const Spent b = measure([&] { replay(host->db(), events, runner.get()); });
                floor_allocations += heap::allocations() - before;
                snapshot->restore();
                library.wall += a.wall;
                library.cpu += a.cpu;
                floor.wall += b.wall;
                floor.cpu += b.cpu;
                state.SetIterationTime((a.wall + b.wall) / 1e6);
                continue;
            }
            const std::size_t before = heap::allocations();
            if (mode == Mode::library) {
                pay(*host, payment);
                library_allocations += heap::allocations() - before;
            } else {
                replay(host->db(), events, runner.get());
                floor_allocations += heap::allocations() - before;
            }
            state.PauseTiming();
            snapshot->restore();
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (mode == Mode::paired && floor.wall > 0 && floor.cpu > 0) {
        const auto n = static_cast<double>(state.iterations());
        state.counters["library_us"] = library.wall / n;
        state.counters["floor_us"] = floor.wall / n;
        state.counters["overhead_pct"] = 100 * (library.wall / floor.wall - 1);
        state.counters["library_cpu_us"] = library.cpu / n;
        state.counters["floor_cpu_us"] = floor.cpu / n;
        state.counters["overhead_cpu_pct"] = 100 * (library.cpu / floor.cpu - 1);
        state.counters["ratio"] = library.wall / floor.wall;
        state.counters["ratio_cpu"] = library.cpu / floor.cpu;
    }
    // Every malloc, calloc, realloc and operator new of the process.
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (mode != Mode::floor) state.counters["allocations"] = library_allocations / n;
    if (mode != Mode::library) state.counters["floor_allocations"] = floor_allocations / n;
    if (mode == Mode::library && log_open == "Y") {
        // The recording payment wrote its lines too.
        state.counters["log_lines"] =
            static_cast<double>(log_lines(host->folder())) / (state.iterations() + 1.0);
    }
    const RoundTrips trips = count_round_trips(events);
    state.counters["round_trips"] = trips.total();
    state.counters["statements"] = trips.statements;
    state.counters["procedures"] = trips.procedures;
    state.counters["commits_rollbacks"] = trips.transaction_ends;
    state.counters["min_round_trips"] = payment.minimum.total();
    state.counters["min_statements"] = payment.minimum.statements;
    state.counters["min_procedures"] = payment.minimum.procedures;
    state.counters["min_commits_rollbacks"] = payment.minimum.transaction_ends;
    if (backend == Backend::sqlite) state.counters["in_procedures"] = trips.nested_statements;
    state.counters["changed_tables"] = snapshot->changed_tables();
}

// The same payment through libpq and through the PostgreSQL ODBC driver in
// turn inside one loop (logging off), each on a database of its own cloned
// from the same template: both meet the same load of a busy machine.
// Counters: libpq_us, odbc_us, odbc_ratio (wall), the CPU of each, and the
// round trips each issued (they must be equal).
void run_odbc_paired(benchmark::State& state, const Payment& payment) {
    std::unique_ptr<Host> native;
    std::unique_ptr<Host> odbc;
    std::unique_ptr<StateSnapshot> native_snapshot;
    std::unique_ptr<StateSnapshot> odbc_snapshot;
    RoundTrips native_trips;
    RoundTrips odbc_trips;
    try {
        native = std::make_unique<Host>(Backend::postgresql);
        odbc = std::make_unique<Host>(Backend::odbc_postgresql);
        for (Host* host : {native.get(), odbc.get()}) configure(*host, payment, "N");
        native_snapshot = std::make_unique<StateSnapshot>(native->db());
        odbc_snapshot = std::make_unique<StateSnapshot>(odbc->db());
        for (auto [host, snapshot, trips] :
             {std::tuple{native.get(), native_snapshot.get(), &native_trips},
              std::tuple{odbc.get(), odbc_snapshot.get(), &odbc_trips}}) {
            TraceRecorder recorder(host->db());
            pay(*host, payment);
            *trips = count_round_trips(recorder.events());
            snapshot->learn_changes();
            snapshot->restore();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Spent through_libpq;
    Spent through_odbc;
    try {
        for (auto _ : state) {
            const Spent a = measure([&] { pay(*native, payment); });
            native_snapshot->restore();
            const Spent b = measure([&] { pay(*odbc, payment); });
            odbc_snapshot->restore();
            through_libpq.wall += a.wall;
            through_libpq.cpu += a.cpu;
            through_odbc.wall += b.wall;
            through_odbc.cpu += b.cpu;
            state.SetIterationTime((a.wall + b.wall) / 1e6);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const auto n = static_cast<double>(state.iterations());
    if (n > 0 && through_libpq.wall > 0 && through_libpq.cpu > 0) {
        state.counters["libpq_us"] = through_libpq.wall / n;
        state.counters["odbc_us"] = through_odbc.wall / n;
        state.counters["odbc_ratio"] = through_odbc.wall / through_libpq.wall;
        state.counters["libpq_cpu_us"] = through_libpq.cpu / n;
        state.counters["odbc_cpu_us"] = through_odbc.cpu / n;
        state.counters["odbc_cpu_ratio"] = through_odbc.cpu / through_libpq.cpu;
    }
    state.counters["round_trips_libpq"] = native_trips.total();
    state.counters["round_trips_odbc"] = odbc_trips.total();
}

void register_payment(const std::string& name, Backend backend, const Payment& payment) {
    benchmark::RegisterBenchmark((name + "/library").c_str(), [=](benchmark::State& s) {
        run(s, backend, payment, Mode::library);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/floor").c_str(), [=](benchmark::State& s) {
        run(s, backend, payment, Mode::floor);
    })->Unit(benchmark::kMicrosecond);
    // Library payment then floor, measured side by side, with the text log
    // off and on.
    for (const char* log_open : {"N", "Y"}) {
        benchmark::RegisterBenchmark(
            (name + "/paired/Log_Open:" + log_open).c_str(),
            [=](benchmark::State& s) { run(s, backend, payment, Mode::paired, log_open); })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

// The same outpatient payment with the payment library's text log switched
// off and on (Log_Open).
void register_logging_payments() {
    for (const char* log_open : {"N", "Y"}) {
        const std::string name = std::string("BM_QroPayPublic_MZ/sqlite/Log_Open:") + log_open;
        benchmark::RegisterBenchmark(name.c_str(), [log_open](benchmark::State& s) {
            run(s, Backend::sqlite, kOutpatient, Mode::library, log_open);
        })->Unit(benchmark::kMicrosecond);
    }
}

void register_payments() {
    register_payment("BM_QroPayPublic_MZ/sqlite", Backend::sqlite, kOutpatient);
    register_payment("BM_DLL_PayPublic/sqlite", Backend::sqlite, kDispatch);
    register_payment("BM_QroPayPublic_MZ/postgresql", Backend::postgresql, kOutpatient);
    register_payment("BM_DLL_PayPublic/postgresql", Backend::postgresql, kDispatch);
    register_payment("BM_QroPayPublic_MZ/odbc_postgresql", Backend::odbc_postgresql, kOutpatient);
    register_payment("BM_DLL_PayPublic/odbc_postgresql", Backend::odbc_postgresql, kDispatch);
    for (const Payment* payment : {&kOutpatient, &kDispatch}) {
        const std::string name = std::string("BM_") + (payment == &kOutpatient
                                                           ? "QroPayPublic_MZ"
                                                           : "DLL_PayPublic") +
                                 "/odbc_vs_libpq/Log_Open:N";
        benchmark::RegisterBenchmark(name.c_str(), [payment](benchmark::State& s) {
            run_odbc_paired(s, *payment);
        })->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    // The VM channel's payment.
    register_payment("BM_DLL_PayPublic_VM/sqlite", Backend::sqlite, kVmDispatch);
    register_payment("BM_DLL_PayPublic_VM/postgresql", Backend::postgresql, kVmDispatch);
}

}  // namespace bench
