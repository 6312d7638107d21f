// A day's statement of 100 000 lines reconciled through His_Tessel_JYMXDZ
// (regional platform, balance downloads), next to its floor: the same rows
// inserted through hisdb with one prepared statement in one transaction. The
// export's time includes the hospital's matching procedure, which is timed
// apart on the same rows, so that the export's own work can be set against
// the floor. A last benchmark reports the peak of the heap while the export
// stores the statement.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_host.h"
#include "common/gbk.h"
#include "db/query.h"
#include "fake_vendor.h"
#include "heap_counter.h"
#include "spent_time.h"
#include "paxtide/hospital/statement_line.h"

namespace bench {
namespace {

constexpr int kLines = 100000;
constexpr const char* kDay = "20240305";
const std::string kClient = "libFZ_PreAmtClient.so";

// Line i of the platform's statement; the hospital booked every line but
// each 1000th (a top-up only the platform has), and each 997th with 1 yuan
// less.
std::string statement_line(int i) {
    const std::string n = std::to_string(i);
    return std::string(kDay) + "\t093001\t350100.IC" + std::string(8 - n.size(), '0') + n +
           "\t病人" + n + "\t收费员张三\t898350100001\tT01\t" + std::to_string(400000 + i) +
           "\tPT" + n + "\t" + std::to_string(10 + i % 90) + ".50\t01";
}
double hospital_amount(int i) {
    return 10 + i % 90 + 0.5 - (i % 997 == 0 ? 1 : 0);
}

// The client's reply, GBK, with the statement in reserve1.
std::string client_reply() {
    std::string lines;
    for (int i = 0; i < kLines; ++i) {
        for (const char c : statement_line(i)) {
            if (c == '\t') {
                lines += "\\t";
            } else {
                lines += c;
            }
        }
        lines += "\\n";
    }
    return text::utf8_to_gbk(R"({"errorcode":"00","message":"下载成功","reserve1":")" + lines +
                             R"(","entity":"{\"fileTotal\":\")" + std::to_string(kLines) +
                             R"(\"}"})");
}


void check(hisdb* db, int status) {
    if (status != HISDB_OK) throw std::runtime_error(hisdb_errmsg(db));
}

// A prepared statement run once per row.
class Prepared {
  public:
    Prepared(hisdb* db, const char* sql) : db_(db) { check(db, hisdb_prepare(db, sql, &st_)); }
    ~Prepared() { hisdb_finalize(st_); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    void text(const char* name, const std::string& v) {
        check(db_, hisdb_bind_text(st_, name, v.c_str()));
    }
    void number(const char* name, double v) { check(db_, hisdb_bind_double(st_, name, v)); }
    void run() {
        if (hisdb_step(st_) != HISDB_DONE) throw std::runtime_error(hisdb_errmsg(db_));
    }

  private:
    hisdb* db_;
    hisdb_stmt* st_ = nullptr;
};

// The desk with the statement client, the hospital's journal of the day and
// the statement's rows as the floor inserts them.
class StatementDay {
  public:
    explicit StatementDay(Backend backend) : host_(backend) {
        const std::string client = std::string(FAKE_VENDOR_DIR) + "/" + kClient;
        if (!std::filesystem::exists(client)) {
            throw std::runtime_error("no fake statement client (built with the tests)");
        }
        std::filesystem::copy_file(client, host_.folder() / kClient,
                                   std::filesystem::copy_options::overwrite_existing);
        client_ = std::make_unique<fake::FakeVendor>((host_.folder() / kClient).string());
        reply_ = client_reply();
        client_->otherwise("PreAmtTrans", reply_, 0);
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"Open_MZ", "Y"}, {"DzUrl", "https://dz.example/bill"}, {"token", "T"},
                 {"desKey", "D"}, {"deptId", "H0001"}, {"deptKey", "K"}, {"termId_MZ", "M1"}}) {
            host_.setting(key, value, "福建预交金统一平台");
        }
        Prepared journal(host_.db(),
                         "insert into BM_YJJLS0 (JYLSH0, JYLX00, ZHLX00, KH0000, BRID00, QDLX00, "
                         "JYJE00, WBDDH0, JYSJ00) values (:JYLSH0, 'CZ', '01', :KH0000, 100001, "
                         "'TS', :JYJE00, :WBDDH0, '2024-03-05 09:30:01')");
        for (int i = 0; i < kLines; ++i) {
            if (i % 1000 == 0) continue;
            journal.text("JYLSH0", std::to_string(400000 + i));
            journal.text("KH0000", "IC" + std::to_string(i));
            journal.number("JYJE00", hospital_amount(i));
            journal.text("WBDDH0", "PT" + std::to_string(i));
            journal.run();
        }
        db::exec(host_.db(), "COMMIT");
        rows_.resize(kLines);
        for (int i = 0; i < kLines; ++i) {
            paxtide::read_statement_line(paxtide::StatementLayout::regional, statement_line(i),
                                         "02", rows_[static_cast<std::size_t>(i)]);
        }
    }

    Host& host() { return host_; }
    std::size_t reply_bytes() const { return reply_.size(); }
    // The reply of the next call, made now (the fake keeps the queued copy).
    void queue_reply() { client_->reply("PreAmtTrans", reply_, 0); }

    // The export, which must reconcile.
    void reconcile() {
        const hisdesk::CallOutput out = host_.call("His_Tessel_JYMXDZ", {{"PXTDM00", "9.0"},
                                                                        {"PMZZYBZ", "0"},
                                                                        {"PDZLX00", "02"},
                                                                        {"PDZLB00", "0"},
                                                                        {"PCZY000", "1001"},
                                                                        {"PCZYXM0", "收费员"},
                                                                        {"PCZYKS0", "12"},
                                                                        {"PDZKSRQ", kDay},
                                                                        {"PDZJSRQ", kDay}});
        if (out.result != 1) {
            throw std::runtime_error("His_Tessel_JYMXDZ returned " + std::to_string(out.result) +
                                     ": " + Host::output(out, "FERRMSG"));
        }
        serial_ = Host::output(out, "FDDLSH0");
    }

    // The floor: the same rows, inserted raw, then committed. The statement
    // lines' ids come from the same sequence as the export's.
    void insert_rows() {
        serial_ = "F" + std::to_string(++floor_runs_);
        Prepared insert(
            host_.db(),
            "insert into SF_SSTMX0 (DZLSH0,ID0000,DZRQ00,YDWJM0,WJLX00,YHMC00,JFRQ00,JFSJ00,"
            "CARDNO,BRXM00,CZYXM0,SHH000,ZDH000,DDLSH0,PTLSH0,JYJE00,JYZL00,WJNR00,JZLSH0,"
            "DQBH00,DZLX00,DZLXMC,MZZYBZ,XFTJ00,XFZL00) values (:DZLSH0,"
            "SQ_SF_SSTMX0_ID0000.NextVal,:DZRQ00,:YDWJM0,:WJLX00,:YHMC00,:JFRQ00,:JFSJ00,:CARDNO,"
            ":BRXM00,:CZYXM0,:SHH000,:ZDH000,:DDLSH0,:PTLSH0,:JYJE00,:JYZL00,:WJNR00,:JZLSH0,"
            ":DQBH00,:DZLX00,:DZLXMC,:MZZYBZ,:XFTJ00,:XFZL00)");
        for (const paxtide::StatementLine& l : rows_) {
            insert.text("DZLSH0", serial_);
            insert.text("DZRQ00", kDay);
            insert.text("YDWJM0", "0_20240305_02.txt");
            insert.text("WJLX00", "28");
            insert.text("YHMC00", "平台支付");
            insert.text("JFRQ00", l.JFRQ00);
            insert.text("JFSJ00", l.JFSJ00);
            insert.text("CARDNO", l.CARDNO);
            insert.text("BRXM00", l.BRXM00);
            insert.text("CZYXM0", l.CZYXM0);
            insert.text("SHH000", l.SHH000);
            insert.text("ZDH000", l.ZDH000);
            insert.text("DDLSH0", l.DDLSH0);
            insert.text("PTLSH0", l.PTLSH0);
            insert.number("JYJE00", l.JYJE00);
            insert.text("JYZL00", l.JYZL00);
            insert.text("WJNR00", l.WJNR00);
            insert.text("JZLSH0", serial_);
            insert.text("DQBH00", l.DQBH00);
            insert.text("DZLX00", "02");
            insert.text("DZLXMC", "余额下载");
            insert.text("MZZYBZ", "0");
            insert.text("XFTJ00", "平台数据");
            insert.text("XFZL00", l.XFZL00);
            insert.run();
        }
        db::exec(host_.db(), "COMMIT");
    }

    // The hospital's matching of the rows the floor inserted, with the
    // header row the export would have added.
    void add_header() {
        Prepared header(host_.db(),
                        "insert into SF_SSTDZ0 (DZLSH0,DZRQ00,DZLX00,DZLXMC,DZLB00,DZLBMC,JYLSH0,"
                        "CARDNO,CZJE00,JYLX00,ZDBH00,CLJGDM,DZJYZS,DZMC00,MZZYBZ) values ("
                        ":DZLSH0,'20240305','02','余额下载','0','自动对账','无','无',0,'28','无',"
                        "'0',100000,'区域预交金','0')");
        header.text("DZLSH0", serial_);
        header.run();
        db::exec(host_.db(), "COMMIT");
    }
    void match() {
        hisdb_params* p = hisdb_params_new();
        hisdb_params_set_text(p, "PDZLSH0", HISDB_IN, serial_.c_str());
        hisdb_params_set_text(p, "PDZLX00", HISDB_IN, "02");
        hisdb_params_set_text(p, "PDZRQ00", HISDB_IN, kDay);
        hisdb_params_set_double(p, "PZFFS00", HISDB_IN, 28);
        hisdb_params_set_text(p, "PMZZYBZ", HISDB_IN, "0");
        hisdb_params_declare(p, "PZXZT00", HISDB_OUT, HISDB_FLOAT);
        hisdb_params_declare(p, "PERRMSG", HISDB_OUT, HISDB_TEXT);
        const int status = hisdb_call(host_.db(), "SP_SF_TESSEL_DZ", p);
        const double state = hisdb_params_double(p, "PZXZT00");
        const std::string message = hisdb_params_text(p, "PERRMSG");
        hisdb_params_free(p);
        check(host_.db(), status);
        if (state != 1) throw std::runtime_error("SP_SF_TESSEL_DZ refused: " + message);
        db::exec(host_.db(), "COMMIT");
    }

    // Every reconciliation's rows away again.
    void clear() {
        db::exec(host_.db(), "delete from SF_SSTMX0");
        db::exec(host_.db(), "delete from SF_SSTDZ0");
        db::exec(host_.db(), "COMMIT");
    }

  private:
    Host host_;
    std::unique_ptr<fake::FakeVendor> client_;
    std::string reply_;
    std::vector<paxtide::StatementLine> rows_;
    std::string serial_;
    int floor_runs_ = 0;
};

void paired(benchmark::State& state, Backend backend) {
    std::unique_ptr<StatementDay> day;
    try {
        day = std::make_unique<StatementDay>(backend);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Spent exported, floor, matching;
    try {
        for (auto _ : state) {
            const Spent a = measure([&] { day->reconcile(); });
            day->clear();
            const Spent b = measure([&] { day->insert_rows(); });
            day->add_header();
            const Spent c = measure([&] { day->match(); });
            day->clear();
            exported.wall += a.wall;
            exported.cpu += a.cpu;
            floor.wall += b.wall;
            floor.cpu += b.cpu;
            matching.wall += c.wall;
            matching.cpu += c.cpu;
            state.SetIterationTime(a.wall / 1e6);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["export_ms"] = exported.wall / n / 1e3;
    state.counters["matching_ms"] = matching.wall / n / 1e3;
    state.counters["export_less_matching_ms"] = (exported.wall - matching.wall) / n / 1e3;
    state.counters["floor_ms"] = floor.wall / n / 1e3;
    state.counters["of_floor_pct"] = 100 * (exported.wall - matching.wall) / floor.wall;
    state.counters["of_floor_cpu_pct"] = 100 * (exported.cpu - matching.cpu) / floor.cpu;
    state.counters["matching_cpu_ms"] = matching.cpu / n / 1e3;
    state.counters["lines"] = kLines;
}

// The C++ heap's peak while the export downloads and stores the statement,
// above what was live before the call. The client hands over a reply queued
// before the call (the fake moves it out, so the call allocates nothing of
// the client's), and the hospital's matching is left out: on SQLite the
// reference procedure runs inside this process and loads the journal and the
// lines into memory of its own, which is the database's, not the library's.
// The client's 16 MiB output area is allocated by the library with calloc,
// off the C++ heap, and is reported as it stands.
std::size_t g_stored_peak = 0;
int matching_left_out(hisdb*, hisdb_params* params, void*) {
    g_stored_peak = heap::peak();
    hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
    hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
    return HISDB_OK;
}

void peak_memory(benchmark::State& state) {
    std::unique_ptr<StatementDay> day;
    try {
        day = std::make_unique<StatementDay>(Backend::sqlite);
        check(day->host().db(), hisdb_register_procedure(day->host().db(), "SP_SF_TESSEL_DZ",
                                                         matching_left_out, nullptr));
        day->queue_reply();
        day->reconcile();  // a first run loads what every run needs
        day->clear();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::size_t stored = 0;
    std::size_t whole = 0;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            day->queue_reply();
            state.ResumeTiming();
            const std::size_t before = heap::live();
            heap::reset_peak();
            day->reconcile();
            stored = g_stored_peak - before;
            whole = heap::peak() - before;
            state.PauseTiming();
            day->clear();
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    state.counters["heap_peak_to_stored_MB"] = static_cast<double>(stored) / kMiB;
    state.counters["heap_peak_whole_call_MB"] = static_cast<double>(whole) / kMiB;
    state.counters["reply_MB"] = static_cast<double>(day->reply_bytes()) / kMiB;
    state.counters["output_area_MB"] = 16;
}

}  // namespace

void register_statement_benchmarks() {
    benchmark::RegisterBenchmark("BM_Tessel_JYMXDZ/100000_lines/sqlite/export_floor_matching",
                                 [](benchmark::State& s) { paired(s, Backend::sqlite); })
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Tessel_JYMXDZ/100000_lines/postgresql/export_floor_matching",
                                 [](benchmark::State& s) {
                                     if (const std::string why = postgres_unavailable();
                                         !why.empty()) {
                                         s.SkipWithError(why.c_str());
                                         return;
                                     }
                                     paired(s, Backend::postgresql);
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Tessel_JYMXDZ/100000_lines/sqlite/peak_memory", peak_memory)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
