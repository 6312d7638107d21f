// Many cashier desks at once against one hospital database: N desk
// processes, each loading the payment library by file name as a host does,
// pay and refund through His_DLL_PayPublic on the JKZLDMF platform (a peer
// process on loopback that keeps its own log of what it booked) and, for a
// share of the payments, on the YJPAY object channel (its vendor library
// loaded by the desk's library, scripted by the desk; desk_object_channel.h),
// for a bounded number of payments. Faults on request: desks killed with SIGKILL at
// random points, the platform dropping connections or answering slowly,
// PostgreSQL backends terminated in the middle of a payment. At the end every
// order is accounted for (desk_accounts.h); any difference fails the run and
// is printed with the orders concerned.
//
//   paxtide_desks --backend=sqlite|postgresql --desks=N --payments=M
//                 [--refunds=0.3] [--queries=0.2] [--prepaid=0.2] [--object=0.3]
//                 [--object-slow-nth=n] [--object-drop-after-nth=n]
//                 [--kills=K] [--kills-in-slow=J] [--terminations=T]
//                 [--drop-before=p] [--drop-after=p] [--slow=p] [--slow-ms=ms]
//                 [--drop-before-nth=n] [--drop-after-nth=n] [--slow-nth=n]
//                 [--timeout-ms=ms] [--fault-every-ms=ms] [--seed=s] [--keep]
//                 [--require-faults]
//
// --kills-in-slow=J: J desks are killed while they wait for a late answer
// to a payment the platform or the object channel has booked (the run
// watches both logs). --object: the share of payments (and their refunds)
// made on the object channel; --object-slow-nth: its n-th payment answers
// late; --object-drop-after-nth: its n-th payment is booked, then the vendor
// library fails (throws) without an answer.
// --require-faults fails the run when a fault it asked for did not happen
// (a desk not killed, no backend terminated, a numbered fault not met): the
// short run of the test suite must meet each of them.
//
// PostgreSQL runs need PAXTIDE_PG_URL (scripts/pg-server.sh); without it
// they exit with 77, "skipped".
#include <dlfcn.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_host.h"
#include "db/query.h"
#include "desk_accounts.h"
#include "desk_object_channel.h"
#include "desk_peer.h"
#include "reference_his.h"
#if PAX_BENCH_HAS_PG
#include "pg_server.h"
#endif

namespace desks {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string backend = "sqlite";
    int desks = 1;
    int payments = 20;  // per desk
    double refunds = 0.3;
    double queries = 0.2;
    double prepaid = 0.2;
    double object = 0.3;
    int object_slow_nth = 0;
    int object_drop_after_nth = 0;
    int kills = 0;
    int kills_in_slow = 0;
    int terminations = 0;
    PeerFaults peer;
    int timeout_ms = 2000;
    int fault_every_ms = 300;
    unsigned seed = 20261215;
    bool keep = false;
    bool require_faults = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto eq = a.find('=');
        const std::string key = a.substr(0, eq);
        const std::string v = eq == std::string::npos ? "" : a.substr(eq + 1);
        if (key == "--backend") o.backend = v;
        else if (key == "--desks") o.desks = std::stoi(v);
        else if (key == "--payments") o.payments = std::stoi(v);
        else if (key == "--refunds") o.refunds = std::stod(v);
        else if (key == "--queries") o.queries = std::stod(v);
        else if (key == "--prepaid") o.prepaid = std::stod(v);
        else if (key == "--object") o.object = std::stod(v);
        else if (key == "--object-slow-nth") o.object_slow_nth = std::stoi(v);
        else if (key == "--object-drop-after-nth") o.object_drop_after_nth = std::stoi(v);
        else if (key == "--kills") o.kills = std::stoi(v);
        else if (key == "--kills-in-slow") o.kills_in_slow = std::stoi(v);
        else if (key == "--terminations") o.terminations = std::stoi(v);
        else if (key == "--drop-before") o.peer.drop_before = std::stod(v);
        else if (key == "--drop-after") o.peer.drop_after = std::stod(v);
        else if (key == "--slow") o.peer.slow = std::stod(v);
        else if (key == "--slow-ms") o.peer.slow_ms = std::stoi(v);
        else if (key == "--timeout-ms") o.timeout_ms = std::stoi(v);
        else if (key == "--fault-every-ms") o.fault_every_ms = std::stoi(v);
        else if (key == "--seed") o.seed = static_cast<unsigned>(std::stoul(v));
        else if (key == "--drop-before-nth") o.peer.drop_before_nth = std::stoi(v);
        else if (key == "--drop-after-nth") o.peer.drop_after_nth = std::stoi(v);
        else if (key == "--slow-nth") o.peer.slow_nth = std::stoi(v);
        else if (key == "--require-faults") o.require_faults = true;
        else if (key == "--keep") o.keep = true;
        else {
            std::cerr << "unknown option " << a << "\n";
            return false;
        }
    }
    if (o.backend != "sqlite" && o.backend != "postgresql") {
        std::cerr << "--backend is sqlite or postgresql\n";
        return false;
    }
    // When --slow-ms is left at zero, a slow answer is delayed past the desk's own time-out: with
    // the default 2000 ms time-out the late answer comes after 2500 ms, so the desk gives up
    // before it arrives.
    if (o.peer.slow_ms == 0) o.peer.slow_ms = o.timeout_ms + 500;
    // FAKE_YJPAY_LIBRARY is a build-time string. When it is empty and an object share was asked
    // for, the share is set to zero, so every payment goes to the platform instead of failing each
    // desk at start.
    if (std::string(FAKE_YJPAY_LIBRARY).empty() && o.object > 0) {
        std::cerr << "the fake vendor libraries are not built: no payment on the object channel\n";
        o.object = 0;
    }
    // Desks are limited to 1..99 because the desk id is printed with two digits into each barcode,
    // and drive reads it back from characters 2 and 3 of the barcode to find which desk to kill.
    return o.desks > 0 && o.desks <= 99 && o.payments > 0;
}

// Run is filled once in run_load and reaches every desk and both peers through fork. database is
// the bare SQLite path or the PostgreSQL URI, and port is where the platform peer listens.
struct Run {
    Options options;
    fs::path dir;
    std::string database;  // the SQLite file, or the PostgreSQL URI
    int port = 0;
    bool postgres() const { return options.backend == "postgresql"; }
};

// ---- a desk ----

long g_lock_waits = 0;

// SQLite's own busy time-out (5 s), counting each wait for another desk's
// lock once.
int count_busy(void*, int tries) {
    // A try count of zero starts a fresh wait, so each wait is counted once however long it lasts.
    // g_lock_waits lives in each forked desk separately, and timed reads it before and after every
    // call.
    if (tries == 0) ++g_lock_waits;
    // After 5000 retries of about 1 ms each (the 5 s of the comment above), returning 0 makes
    // SQLite give up and report the database as busy.
    if (tries >= 5000) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// The desk's connection, opened by the desk and lent to the library as a
// host lends its own.
class Connection {
  public:
    // Opening happens in the constructor. Every failure ends the desk process with its own exit
    // code (5 to 8) instead of throwing, and drive prints that status.
    explicit Connection(const Run& run) : run_(run) { open(); }
    ~Connection() { close(); }
    hisdb* db() const { return db_; }
    // Only a PostgreSQL connection can be reported lost, for example after drive terminated its
    // backend. With SQLite, pg_ stays null, so this is false.
    bool lost() const { return pg_ != nullptr && PQstatus(pg_) != CONNECTION_OK; }
    // timed calls this after a lost connection. It builds a new hisdb handle, so db() returns a
    // different pointer from then on.
    void reopen() {
        close();
        open();
    }

  private:
    void open() {
        if (!run_.postgres()) {
            // The file is opened without SQLITE_OPEN_CREATE, so it must already exist; run_load
            // creates and fills it before any desk is forked.
            if (sqlite3_open_v2(run_.database.c_str(), &lite_, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK) {
                std::_Exit(5);
            }
            sqlite3_extended_result_codes(lite_, 1);
            sqlite3_busy_handler(lite_, count_busy, nullptr);
            // In WAL mode readers and the one writer do not block each other, so desks wait on one
            // another only writer against writer.
            sqlite3_exec(lite_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (hisdb_adopt_sqlite(lite_, &db_) != HISDB_OK) std::_Exit(6);
            // The reference routines are registered on every SQLite connection; run_load does the
            // same on its own connection before checking the accounts.
            refhis::register_routines(db_);
            return;
        }
        // The third argument of PQconnectdbParams (expand_dbname = 1) makes libpq parse the
        // "dbname" value as a full connection URI. application_name is the tag that
        // terminate_backend and waiting_backends filter on.
        const char* keys[] = {"dbname", "application_name", nullptr};
        const char* values[] = {run_.database.c_str(), "paxtide_desk", nullptr};
        // The server may be busy ending a terminated backend: try a while.
        for (int i = 0; i < 50; ++i) {
            pg_ = PQconnectdbParams(keys, values, 1);
            if (PQstatus(pg_) == CONNECTION_OK) break;
            PQfinish(pg_);
            pg_ = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (pg_ == nullptr) std::_Exit(7);
        if (hisdb_adopt_pg(pg_, &db_) != HISDB_OK) std::_Exit(8);
    }
    void close() {
        if (db_) hisdb_close(db_);
        if (lite_) sqlite3_close(lite_);
        if (pg_) PQfinish(pg_);
        // The pointers are reset so that a later close, such as the destructor's after a reopen,
        // touches only the handles opened since.
        db_ = nullptr;
        lite_ = nullptr;
        pg_ = nullptr;
    }

    // run_ is a reference: the Run must outlive the connection. It does, because a desk process
    // ends with _Exit without leaving run_load's scope.
    const Run& run_;
    hisdb* db_ = nullptr;
    sqlite3* lite_ = nullptr;
    pg_conn* pg_ = nullptr;
};

// Splits cents into units and two-digit cents: 1234 gives "12.34", 5 gives "0.05". Callers pass
// positive amounts; a refund puts its own minus sign in front.
std::string amount_text(long cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%02ld", cents / 100, cents % 100);
    return text;
}

// The cashier's lookup of a JKZLDMF order (letter "R") through the
// transaction query export.
std::map<std::string, std::string> lookup_args(const std::string& order, long cents) {
    // The patient and registration values match those that call sends, so the lookup names the
    // same order the payment created. The platform and channel serials are built from the order
    // serial with the prefixes "PT" and "QD".
    return {
        {"PXTDM00", "9.0"},    {"PMZZYBZ", "0"},          {"PJKLXBH", "4"},
        {"PCZY000", "1001"},   {"PCZYXM0", "收费员张三"},   {"pCZYKS0", "12"},
        {"PBRID00", "100001"}, {"PZYGHID", "5001"},       {"PZYHGHH", "MZ20261215001"},
        {"PJFBZ00", "0"},      {"PZFFS00", "24"},         {"PJFJE00", amount_text(cents)},
        {"PCXDDH0", order},    {"PPTLSH0", "PT" + order}, {"PQDLSH0", "QD" + order},
        {"PXTCSZ0", "R"},      {"pInData", R"({"ZFFSMC":"微信扫码","JFDJH0":"0"})"},
        {"PBYRC00", ""},       {"PCOMMIT", "Y"},
    };
}

// A database too busy to let the call finish its own bookkeeping.
bool busy_failure(const std::string& message) {
    // Substrings of SQLite's ("database is locked", "database is busy") and PostgreSQL's error
    // texts. A match makes timed mark the answer cut with code 2.
    for (const char* word : {"database is locked", "database is busy", "deadlock detected",
                             "could not serialize", "lock timeout"}) {
        if (message.find(word) != std::string::npos) return true;
    }
    return false;
}

// A desk lives in its own forked process: the constructor prepares the environment, the journal,
// the library, the object channel and the connection, in that order. work writes a journal line
// before each call and another after its answer, so after a SIGKILL the run can tell started calls
// from answered ones.
class Desk {
  public:
    Desk(const Run& run, int id) : run_(run), id_(id) {
        const fs::path folder = run.dir / ("desk-" + std::to_string(id));
        fs::create_directories(folder);
        // setenv changes only this desk's process, since each desk is forked separately. The
        // variables are set before the library is loaded and before any call.
        setenv("PAXTIDE_HOST_DIR", folder.c_str(), 1);
        setenv("PAXTIDE_UI", "headless", 1);
        setenv("PAXTIDE_JKZLDMF_TIMEOUT_MS", std::to_string(run.options.timeout_ms).c_str(), 1);
        // The journal is opened for appending: a desk respawned after a kill goes on in the same
        // file, and started_payments counts the S lines of all its earlier lives.
        journal_ = std::fopen((run.dir / ("desk-" + std::to_string(id) + ".journal")).c_str(), "a");
        // RTLD_NOW resolves every symbol at load, so a library that cannot be fully bound ends the
        // desk with 9 here rather than during a payment.
        library_ = dlopen(PAXTIDE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!journal_ || !library_) std::_Exit(9);
        if (run.options.object > 0) {
            std::string why;
            // The object channel gets the vendor library, this desk's folder, the object.log
            // shared by all desks, and its fault numbers: slow nth, delay in ms and drop-after
            // nth. The delay reuses the platform's slow_ms.
            if (!install_object_channel(
                    FAKE_YJPAY_LIBRARY, folder.string(), (run.dir / "object.log").string(),
                    {run.options.object_slow_nth, run.options.peer.slow_ms,
                     run.options.object_drop_after_nth},
                    why)) {
                std::cerr << "desk " << id << ": " << why << "\n";
                std::_Exit(10);
            }
        }
        connection_ = std::make_unique<Connection>(run);
    }

    // Attempts run from first to first+count-1. spawn_desk passes first as id*1000000 plus the
    // payments already started, so attempt numbers, and the barcodes built from them, do not
    // repeat across the lives of a desk.
    void work(int first, int count) {
        // The seed mixes the run seed, the desk id and the first attempt, so a desk respawned at a
        // later attempt draws a different sequence from the one its earlier life drew.
        std::mt19937 random(run_.options.seed * 7919u + static_cast<unsigned>(id_ * 104729 + first));
        std::uniform_real_distribution<double> chance(0, 1);
        for (int attempt = first; attempt < first + count; ++attempt) {
            char barcode[32];
            // The barcode is "13", the two-digit desk id and a 14-digit attempt: 18 characters.
            // For example, desk 3 at attempt 3000007 gives 130300000003000007. drive depends on
            // that length and on characters 2 and 3.
            std::snprintf(barcode, sizeof barcode, "13%02d%014d", id_, attempt);
            // Amounts range from 100 to 9999 cents, that is 1.00 to 99.99.
            const long cents = 100 + static_cast<long>(random() % 9900);
            // Alipay scans go to the object channel, WeChat's to the platform.
            const bool object = chance(random) < run_.options.object;
            const std::map<std::string, std::string> method =
                object
                    ? std::map<std::string, std::string>{{"PZFFS00", "25"}, {"PZFFSMC", "支付宝"}}
                    : std::map<std::string, std::string>{};
            // The S line is written before the call and is what started_payments counts. " YJPAY"
            // marks a payment sent on the object channel.
            note("S " + std::string(barcode) + " " + std::to_string(cents) +
                 (object ? " YJPAY" : ""));
            // A payment: flag "0", the scanned barcode and no order to refund. method then
            // replaces the payment method for the object channel.
            const Answer paid = call({{"PJFBZ00", "0"},
                                      {"PFKTM00", barcode},
                                      {"PTKDDH0", ""},
                                      {"PJFJE00", amount_text(cents)}},
                                     method);
            // Written only once the call returns: a desk killed during the call leaves an S line
            // with no P line for that barcode.
            note("P " + std::string(barcode) + " " + paid.line());
            if (chance(random) < run_.options.prepaid) {
                // Another patient tops up the prepaid account at this desk
                // (every desk tops up the same account).
                char top_up[32];
                // Top-up barcodes start with "14" instead of "13"; otherwise they have the same
                // desk and attempt fields, so they are never mistaken for payments.
                std::snprintf(top_up, sizeof top_up, "14%02d%014d", id_, attempt);
                const long amount = 100 + static_cast<long>(random() % 9900);
                note("TS " + std::string(top_up) + " " + std::to_string(amount));
                // A top-up uses a different export and its own arguments, so it goes to timed
                // directly and not through call.
                const Answer booked = timed("His_QroPayPublic_MZ",
                                            {{"PXTDM00", "9.0"},
                                             {"PJKLXBH", "3"},
                                             {"PCZY000", "1001"},
                                             {"PCZYXM0", "收费员张三"},
                                             {"pCZYKS0", "12"},
                                             {"PBRID00", "100002"},
                                             {"PGHID00", "5002"},
                                             {"PGHH000", "MZ20261215002"},
                                             {"PJFBZ00", "0"},
                                             {"PZFFS00", "24"},
                                             {"PZFFSMC", "微信扫码"},
                                             {"PJFJE00", amount_text(amount)},
                                             {"PFKTM00", top_up},
                                             {"PCOMMIT", "Y"}},
                                            "PDDLSH0");
                note("T " + std::string(top_up) + " " + booked.line());
            }
            // The lookup export reads the platform's orders only.
            if (paid.result == 0 && !object && chance(random) < run_.options.queries) {
                // The cashier looks the paid order up again.
                note("QS " + paid.serial);
                const Answer looked = query(paid.serial, cents);
                note("Q " + paid.serial + " " + looked.line());
            }
            // Because of short-circuiting, the refund draw is made only for a paid order, so
            // unpaid orders leave the random sequence one draw shorter.
            if (paid.result != 0 || chance(random) >= run_.options.refunds) continue;
            // A refund of the whole payment, and now and then the same
            // refund asked again, which must be refused.
            const int tries = chance(random) < 0.3 ? 2 : 1;
            for (int t = 0; t < tries; ++t) {
                note("RS " + paid.serial + " " + std::to_string(cents));
                // A refund: flag "1", no barcode, the paid order's serial and the negative amount;
                // 1234 cents gives "-12.34". The same method as the payment keeps it on the same
                // channel.
                const Answer refunded = call({{"PJFBZ00", "1"},
                                              {"PFKTM00", ""},
                                              {"PTKDDH0", paid.serial},
                                              {"PJFJE00", "-" + amount_text(cents)}},
                                             method);
                note("R " + paid.serial + " " + refunded.line());
            }
        }
    }

  private:
    // result and serial come from the export, us is the call's wall time in microseconds, and cut
    // is 0 for none, 1 for a lost connection and 2 for a busy failure. line() writes "-" for an
    // empty serial so that run_load can read the four fields by position.
    struct Answer {
        int result = 0;
        std::string serial;
        long us = 0;
        int cut = 0;
        std::string line() const {
            return std::to_string(result) + " " + (serial.empty() ? "-" : serial) + " " +
                   std::to_string(us) + " " + std::to_string(cut);
        }
    };

    // The output name starts with 'F', so timed reads the error message from FERRMSG.
    Answer query(const std::string& order, long cents) {
        return timed("His_DLL_PayPublic_JYCX", lookup_args(order, cents), "FDDLSH0");
    }

    // The base arguments are overridden first by the changes and then by the method. On the object
    // channel, the method's PZFFS00 "25" therefore replaces the base "24".
    Answer call(const std::map<std::string, std::string>& changes,
                const std::map<std::string, std::string>& method) {
        std::map<std::string, std::string> args = {
            {"PXTDM00", "9.0"},          {"PMZZYBZ", "0"},      {"PJKLXBH", "4"},
            {"PCZY000", "1001"},         {"PCZYXM0", "收费员张三"}, {"pCZYKS0", "12"},
            {"PBRID00", "100001"},       {"PZYGHID", "5001"},   {"PZYHGHH", "MZ20261215001"},
            {"PZFFS00", "24"},           {"PZFFSMC", "微信扫码"}, {"PJZDH00", "0"},
            {"PYJDH00", "0"},            {"PPJXH00", ""},       {"PZPKHYH", ""},
            {"PZPDWMC", ""},             {"PZPH000", ""},       {"PXTCSZ0", ""},
            {"pInData", ""},             {"PCOMMIT", "Y"},
        };
        for (const auto& [k, v] : changes) args[k] = v;
        for (const auto& [k, v] : method) args[k] = v;
        return timed("His_DLL_PayPublic", args, "PDDLSH0");
    }

    Answer timed(const std::string& name, const std::map<std::string, std::string>& args,
                 const std::string& serial_output) {
        // The counter is taken before the call; the growth during the call is written as a W line,
        // which run_load adds up for SQLite only.
        const long waits = g_lock_waits;
        const auto start = Clock::now();
        const hisdesk::CallOutput out = bench::call_export(library_, connection_->db(), name, args);
        Answer a;
        a.us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        a.result = out.result;
        a.serial = bench::Host::output(out, serial_output);
        // The output names used start with 'F' for the lookup export and 'P' otherwise, and the
        // error message is chosen by that first character; serial_output must not be empty.
        const std::string message =
            bench::Host::output(out, serial_output[0] == 'F' ? "FERRMSG" : "PERRMSG");
        // A lost connection takes precedence: its answer is marked 1 even when the message also
        // matches a busy failure.
        if (connection_->lost()) {
            a.cut = 1;
        } else if (busy_failure(message)) {
            a.cut = 2;
        }
        if (g_lock_waits > waits) note("W " + std::to_string(g_lock_waits - waits));
        // The reopen comes after the W line, and the next call uses the fresh connection.
        if (a.cut == 1) connection_->reopen();
        return a;
    }

    // Each line is flushed at once, so a desk killed with SIGKILL leaves every completed line in
    // the file for started_payments and the account check.
    void note(const std::string& line) {
        std::fputs((line + "\n").c_str(), journal_);
        std::fflush(journal_);
    }

    const Run& run_;
    int id_;
    std::FILE* journal_ = nullptr;
    void* library_ = nullptr;
    std::unique_ptr<Connection> connection_;
};

// PR_SET_PDEATHSIG kills the desk if the driving process dies. An exception ends the desk with 2,
// which drive prints; only a SIGKILL death leads to a respawn.
[[noreturn]] void desk_process(const Run& run, int id, int first, int count) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        Desk desk(run, id);
        desk.work(first, count);
    } catch (const std::exception& e) {
        std::cerr << "desk " << id << ": " << e.what() << "\n";
        std::_Exit(2);
    }
    // No destructors: a host that ends does not unload its libraries either.
    std::_Exit(0);
}

// ---- the run ----

int started_payments(const Run& run, int id) {
    // Only lines beginning with "S " count; for example, "TS ", "QS " and "RS " lines do not match
    // the prefix.
    std::ifstream in(run.dir / ("desk-" + std::to_string(id) + ".journal"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.rfind("S ", 0) == 0;
    return n;
}

// pid 0 means no process was started because the desk had no payments left; drive then marks the
// slot done.
struct Slot {
    pid_t pid = 0;
    bool done = false;
};

// A desk resumes where its journal ends. For example, with 20 payments and 7 S lines it is started
// with first = id*1000000+7 and count 13. A payment that was started but never answered counts as
// started and is not made again.
pid_t spawn_desk(const Run& run, int id) {
    const int started = started_payments(run, id);
    const int first = id * 1000000 + started;
    const int count = run.options.payments - started;
    if (count <= 0) return 0;
    const pid_t pid = fork();
    // The child never returns from desk_process, so only the parent reaches the return with the
    // child's pid.
    if (pid == 0) desk_process(run, id, first, count);
    return pid;
}

struct Figures {
    double wall_s = 0;
    long lock_waits = 0;  // SQLite: waits for a lock; PostgreSQL: samples of waiting backends
    int kills = 0, terminations = 0, kills_in_slow = 0;
};

// New lines of the platform's log since `offset`.
std::vector<std::string> new_lines(const fs::path& log, std::streamoff& offset) {
    // Reads from offset and moves offset past each complete line, so that each line is returned
    // once over repeated calls. A file that does not exist yet gives no lines.
    std::vector<std::string> lines;
    std::ifstream in(log);
    if (!in) return lines;
    in.seekg(offset);
    std::string line;
    while (std::getline(in, line)) {
        // Hitting end of file means the last line had no newline yet. It is not returned and
        // offset stays before it, so the next call reads it whole.
        if (in.eof()) break;  // a line still being written
        lines.push_back(line);
        offset = in.tellg();
    }
    return lines;
}

// Backends of the desks in the middle of a statement or a transaction.
int terminate_backend(PGconn* admin) {
    // Picks one random desk backend of this database that is running a statement or holding an
    // open transaction. It returns the rows found (0 or 1), and a failed query counts as 0.
    PGresult* r = PQexec(admin,
                         "select pg_terminate_backend(pid) from pg_stat_activity where "
                         "application_name='paxtide_desk' and datname=current_database() and "
                         "state in ('active', 'idle in transaction') order by random() limit 1");
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : 0;
    PQclear(r);
    return n;
}

// A sample at this moment of ungranted lock requests by desk backends; drive adds one sample per
// loop to lock_waits.
long waiting_backends(PGconn* admin) {
    PGresult* r = PQexec(admin,
                         "select count(*) from pg_locks l join pg_stat_activity a on a.pid=l.pid "
                         "where not l.granted and a.application_name='paxtide_desk'");
    const long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atol(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    return n;
}

// Spawns every desk, then loops every 20 ms until no desk runs. Each loop reaps ended desks and
// respawns those killed, samples PostgreSQL lock waits, watches both logs for a slow answer to
// kill its waiting desk, and applies kills and backend terminations on a random schedule.
Figures drive(const Run& run) {
    const Options& o = run.options;
    Figures f;
    PGconn* admin = nullptr;
    if (run.postgres()) {
        // The admin connection sets no application_name, so terminate_backend and waiting_backends
        // never pick its own backend.
        admin = PQconnectdb(run.database.c_str());
        if (PQstatus(admin) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(admin));
    }
    // The fault times and victims are drawn from the run seed, although what a fault hits also
    // depends on timing.
    std::mt19937 random(o.seed);
    std::vector<Slot> slots(static_cast<std::size_t>(o.desks));
    const auto start = Clock::now();
    for (int id = 0; id < o.desks; ++id) slots[static_cast<std::size_t>(id)].pid = spawn_desk(run, id);
    int kills_left = o.kills, terminations_left = o.terminations;
    std::map<std::string, std::streamoff> log_offsets;  // by log file
    // The first fault comes 50 ms to fault_every_ms after the start; the distribution needs
    // fault_every_ms to be at least 50.
    auto next_fault = start + std::chrono::milliseconds(
                                  std::uniform_int_distribution<int>(50, o.fault_every_ms)(random));
    for (;;) {
        bool running = false;
        for (std::size_t id = 0; id < slots.size(); ++id) {
            Slot& s = slots[id];
            if (s.done || s.pid == 0) {
                s.done = true;
                continue;
            }
            int status = 0;
            if (waitpid(s.pid, &status, WNOHANG) == s.pid) {
                // Only a death by SIGKILL, from drive or from anything else, starts the desk
                // again; any other end is final and is reported unless the exit status is 0.
                if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
                    // A desk killed: the cashier starts the host again and
                    // goes on with the payments left.
                    s.pid = spawn_desk(run, static_cast<int>(id));
                    // spawn_desk returns 0 when the journal shows every payment started, and the
                    // slot is then finished.
                    if (s.pid == 0) s.done = true;
                } else {
                    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                        std::cerr << "desk " << id << " ended with status " << status << "\n";
                    }
                    s.done = true;
                }
            }
            running = running || !s.done;
        }
        if (!running) break;
        if (admin) f.lock_waits += waiting_backends(admin);
        // The logs are scanned only while kills in slow answers remain; log_offsets keeps each
        // file's position between loops, so each line is looked at once.
        if (f.kills_in_slow < o.kills_in_slow) {
            // A desk waiting for the late answer to a payment the platform
            // or the object channel has booked: its barcode names it.
            std::vector<std::string> lines =
                new_lines(run.dir / "platform.log", log_offsets["platform"]);
            for (std::string& line : new_lines(run.dir / "object.log", log_offsets["object"])) {
                lines.push_back(std::move(line));
            }
            for (const std::string& line : lines) {
                std::istringstream w(line);
                std::string kind, what, serial, barcode;
                w >> kind >> what >> serial >> barcode;
                // A line such as "FAULT slow <serial> 130200000002000005" names desk 02 through
                // characters 2 and 3 of its barcode. Lines without an 18-character barcode are
                // skipped.
                if (kind != "FAULT" || what != "slow" || barcode.size() != 18) continue;
                const auto id = static_cast<std::size_t>(std::stoi(barcode.substr(2, 2)));
                // The slot must still be running, so that a finished desk's stale pid is never
                // signalled.
                if (id < slots.size() && !slots[id].done && f.kills_in_slow < o.kills_in_slow) {
                    ::kill(slots[id].pid, SIGKILL);
                    ++f.kills_in_slow;
                }
            }
        }
        if (Clock::now() >= next_fault && (kills_left > 0 || terminations_left > 0)) {
            // With both kinds left, a coin flip chooses between them; once one kind is used up,
            // only the other is applied.
            const bool kill_now = kills_left > 0 && (terminations_left == 0 || random() % 2 == 0);
            bool struck = false;
            if (kill_now) {
                std::vector<std::size_t> live;
                for (std::size_t id = 0; id < slots.size(); ++id)
                    if (!slots[id].done) live.push_back(id);
                // With no live desk the kill is not spent and struck stays false, so it is tried
                // again at the next loop.
                if (!live.empty()) {
                    ::kill(slots[live[random() % live.size()]].pid, SIGKILL);
                    --kills_left;
                    ++f.kills;
                    struck = true;
                }
            } else if (!admin) {
                // A SQLite run has no server; dropping the terminations stops the schedule from
                // choosing them again.
                terminations_left = 0;  // no server to terminate a backend of
            } else if (terminate_backend(admin) > 0) {
                --terminations_left;
                ++f.terminations;
                struck = true;
            }
            // A termination that found no desk in a payment tries again at
            // the next look.
            if (struck) {
                // The next fault comes half to all of fault_every_ms after this one: 150 to 300 ms
                // with the default 300.
                next_fault = Clock::now() + std::chrono::milliseconds(std::uniform_int_distribution<int>(
                                                 o.fault_every_ms / 2, o.fault_every_ms)(random));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Wall time from the first spawn until the last desk ended, including respawns.
    f.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    if (admin) PQfinish(admin);
    return f;
}

// Writes settings into the hospital database. Both platform addresses point to the loopback port
// of the current peer, so it is called again with the new port for the recovery lookups.
void settle(hisdb* db, int port) {
    // Prepaid top-ups through the unified platform are booked without a
    // platform client for WeChat.
    bench::set_setting(db, "MZMLZFFS", "24");
    bench::set_setting(db, "PAY_Virtual_Open", "N");
    const std::string platform = "http://127.0.0.1:" + std::to_string(port);
    bench::set_setting(db, "serveraddr", platform);
    bench::set_setting(db, "serveraddr_tk", platform);
}

// The address is left with port 0, so the kernel chooses a free port; getsockname reads the chosen
// port back into port.
int listen_on_loopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 256) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// The copy is sorted and the value at index p*n (rounded down, at most n-1) is taken. For example,
// with 200 samples p = 0.99 takes index 198 and p = 0.5 takes index 100. The result is in
// milliseconds.
double percentile(std::vector<long> us, double p) {
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    const std::size_t at = std::min(us.size() - 1, static_cast<std::size_t>(p * static_cast<double>(us.size())));
    return static_cast<double>(us[at]) / 1000.0;
}

// Makes the work folder and the database, starts the platform peer, drives the desks, then stops
// the peer. It reads figures from the journals, checks every order against both peer logs, and
// looks up unresolved platform orders through a fault-free peer. It returns 0 when all is well, 1
// on differences or missed faults, and 77 when PostgreSQL is unavailable.
int run_load(Options o) {
    Run run;
    run.options = o;
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder's name.
    char pattern[] = "/tmp/paxtide-desks-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a work folder");
    run.dir = pattern;

    hisdb* db = nullptr;
    // Holds the scratch PostgreSQL database, whatever its type, until run_load returns; a
    // shared_ptr<void> keeps the right deleter.
    std::shared_ptr<void> scratch;
    if (run.postgres()) {
#if PAX_BENCH_HAS_PG
        std::string why_not = bench::postgres_unavailable();
        std::shared_ptr<pg_testing::ScratchDatabase> database;
        if (why_not.empty()) database = pg_testing::reference_database(why_not);
        if (!database) {
            std::cout << "skipped: " << why_not << "\n";
            fs::remove_all(run.dir);
            return 77;
        }
        scratch = database;
        run.database = database->uri();
        if (hisdb_open(run.database.c_str(), &db) != HISDB_OK) throw std::runtime_error(hisdb_open_errmsg());
#else
        std::cout << "skipped: " << bench::postgres_unavailable() << "\n";
        fs::remove_all(run.dir);
        return 77;
#endif
    } else {
        // The SQLite file lies in the work folder; hisdb_open takes it with a "sqlite:" prefix,
        // while desks open the bare path with sqlite3_open_v2.
        run.database = (run.dir / "his.db").string();
        if (hisdb_open(("sqlite:" + run.database).c_str(), &db) != HISDB_OK) {
            throw std::runtime_error(hisdb_open_errmsg());
        }
        refhis::install(db);
    }
    // The socket is bound before the peer is forked, so the peer inherits it and its port is known
    // before settle writes the platform address.
    const int listen_fd = listen_on_loopback(run.port);
    settle(db, run.port);
    // The prepaid drift before any desk runs; check_accounts compares the end state against it.
    const std::map<std::string, long> drift_before = prepaid_drift(db);
    // The parent's handle is closed before forking: a SQLite connection must not be carried across
    // fork into the children.
    hisdb_close(db);
    db = nullptr;

    // The peer reads control[0] until end of file; the parent keeps the write end and closes it
    // after drive to stop the peer.
    int control[2];
    if (pipe(control) != 0) throw std::runtime_error("cannot make a pipe");
    // Flushed before fork so that buffered output is not written a second time by the child.
    std::cout.flush();
    const pid_t peer = fork();
    if (peer == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(control[1]);
        // The peer's draws follow the run seed rather than the seed in the options.
        PeerFaults faults = o.peer;
        faults.seed = o.seed;
        run_peer(listen_fd, control[0], (run.dir / "platform.log").string(), faults);
    }
    ::close(control[0]);
    ::close(listen_fd);

    const Figures f = drive(run);
    ::close(control[1]);  // the platform stops
    // The peer has exited before its log is read, so every booking is in the file.
    waitpid(peer, nullptr, 0);

    // The figures, from the desks' journals.
    std::vector<long> latencies;
    // For PostgreSQL this already holds the backend samples; for SQLite the W lines of the
    // journals are added.
    long waits = f.lock_waits;
    int busy = 0, cut = 0;
    for (int id = 0; id < o.desks; ++id) {
        std::ifstream in(run.dir / ("desk-" + std::to_string(id) + ".journal"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::string kind, key, serial;
            int result = 0, why = 0;
            long us = 0;
            // In every line kind, the second field is the barcode or order serial, and for W it is
            // the count of waits.
            w >> kind >> key;
            if (kind == "W" && !run.postgres()) waits += std::atol(key.c_str());
            // Start lines (S, TS, QS, RS) and W lines carry no answer fields and are skipped.
            if (kind != "P" && kind != "R" && kind != "Q" && kind != "T") continue;
            w >> result >> serial >> us >> why;
            // Latencies, and so the throughput, cover payments only, including those of earlier
            // lives of killed desks.
            if (kind == "P") latencies.push_back(us);
            busy += why == 2;
            cut += why == 1;
        }
    }

    if (hisdb_open(run.postgres() ? run.database.c_str() : ("sqlite:" + run.database).c_str(), &db) !=
        HISDB_OK) {
        throw std::runtime_error(hisdb_open_errmsg());
    }
    // A fresh SQLite connection needs the reference routines again, as each desk's connection did.
    if (!run.postgres()) refhis::register_routines(db);
    const Journal journal = read_journals(run.dir.string());
    const PeerRecord platform = read_peer_log((run.dir / "platform.log").string());
    const PeerRecord object = read_peer_log((run.dir / "object.log").string());
    Accounts a =
        check_accounts(db, journal, {{"JKZLPAY", platform}, {"YJPAY", object}}, drift_before);
    int object_unresolved = 0;
    // An order cut short must be one the hospital can recover: looked up
    // again through the export, the platform's payment is found.
    if (!a.unresolved_orders.empty()) {
        // The recovery lookups run in this process with their own host folder and the library
        // loaded here.
        const fs::path folder = run.dir / "recovery";
        fs::create_directories(folder);
        setenv("PAXTIDE_HOST_DIR", folder.c_str(), 1);
        setenv("PAXTIDE_UI", "headless", 1);
        void* library = dlopen(PAXTIDE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
        // The platform again, on the same log, fault-free, for the lookups.
        int port = 0;
        // A new port, and settle points the platform addresses at this peer instead of the stopped
        // one.
        const int fd = listen_on_loopback(port);
        settle(db, port);
        int stop[2];
        if (pipe(stop) != 0) throw std::runtime_error("cannot make a pipe");
        const pid_t again = fork();
        if (again == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(stop[1]);
            // PeerFaults{} leaves every share and every nth at zero, so the lookups meet no drop
            // and no delay; the peer answers from the same log it wrote during the run.
            run_peer(fd, stop[0], (run.dir / "platform.log").string(), PeerFaults{});
        }
        ::close(stop[0]);
        ::close(fd);
        for (const auto& [serial, cents, channel] : a.unresolved_orders) {
            // The object channel's orders have no lookup export: registered
            // with their request, they are left to the channel's own query.
            if (channel != "JKZLPAY") {
                ++object_unresolved;
                continue;
            }
            const hisdesk::CallOutput out =
                bench::call_export(library, db, "His_DLL_PayPublic_JYCX", lookup_args(serial, cents));
            // The lookup export answers 1 when it finds the payment; any other result makes the
            // unresolved order a difference.
            if (out.result != 1) {
                a.differences.push_back("order " + serial + ": unresolved, and its lookup found no payment (" +
                                        std::to_string(out.result) + " " +
                                        bench::Host::output(out, "FERRMSG") + ")");
            }
        }
        ::close(stop[1]);
        waitpid(again, nullptr, 0);
        // Counts the platform orders that were looked up, leaving out the object channel's.
        std::printf("unresolved orders looked up again: %zu\n",
                    a.unresolved_orders.size() - static_cast<std::size_t>(object_unresolved));
    }
    hisdb_close(db);

    // Payments per second over the whole wall time.
    const double per_s = static_cast<double>(latencies.size()) / f.wall_s;
    std::printf(
        "backend=%s desks=%d payments=%zu wall_s=%.2f payments_per_s=%.1f p50_ms=%.1f "
        "p99_ms=%.1f lock_waits=%ld busy_failures=%d connections_lost=%d kills=%d "
        "kills_in_slow=%d terminations=%d\n",
        o.backend.c_str(), o.desks, latencies.size(), f.wall_s, per_s, percentile(latencies, 0.5),
        percentile(latencies, 0.99), waits, busy, cut, f.kills, f.kills_in_slow, f.terminations);
    std::printf(
        "accounts: started=%zu confirmed=%d refunded=%d rolled_back=%d unresolved=%d "
        "refunds_confirmed=%d refunds_refused=%d refunds_unresolved=%d lookups_paid=%d "
        "top_ups_started=%zu top_ups_booked=%d "
        "platform_payments=%zu platform_refunds=%zu object_payments=%zu object_refunds=%zu "
        "object_unresolved=%d differences=%zu\n",
        journal.payments.size(), a.confirmed, a.refunded, a.rolled_back, a.unresolved,
        a.refunds_confirmed, a.refunds_refused, a.refunds_unresolved, a.queries_answered_paid,
        journal.top_ups.size(), a.top_ups_booked, platform.payments.size(), platform.refunds.size(),
        object.payments.size(), object.refunds.size(), object_unresolved, a.differences.size());
    // A platform fault count by kind, 0 when the log has no line of that kind.
    const auto faults = [&](const char* kind) {
        const auto it = platform.faults.find(kind);
        return it == platform.faults.end() ? 0 : it->second;
    };
    const int object_slow = object.faults.count("slow") ? object.faults.at("slow") : 0;
    const int object_drop = object.faults.count("drop-after") ? object.faults.at("drop-after") : 0;
    std::printf(
        "platform faults: drop-before=%d drop-after=%d slow=%d; object channel: slow=%d "
        "drop-after=%d\n",
        faults("drop-before"), faults("drop-after"), faults("slow"), object_slow, object_drop);
    for (const std::string& d : a.differences) std::printf("DIFFERENCE %s\n", d.c_str());
    std::vector<std::string> missed;
    // A kill or termination count below the one asked for, or a numbered fault asked for and never
    // logged, is listed and makes the run fail.
    if (o.require_faults) {
        if (f.kills < o.kills) missed.push_back("desks killed " + std::to_string(f.kills));
        if (f.kills_in_slow < o.kills_in_slow) {
            missed.push_back("desks killed waiting for a late answer " + std::to_string(f.kills_in_slow));
        }
        if (f.terminations < o.terminations) {
            missed.push_back("backends terminated " + std::to_string(f.terminations));
        }
        if (o.peer.drop_before_nth > 0 && faults("drop-before") == 0) missed.push_back("no drop before booking");
        if (o.peer.drop_after_nth > 0 && faults("drop-after") == 0) missed.push_back("no drop after booking");
        if (o.peer.slow_nth > 0 && faults("slow") == 0) missed.push_back("no slow answer");
        if (o.object_slow_nth > 0 && object_slow == 0) {
            missed.push_back("no slow answer of the object channel");
        }
        if (o.object_drop_after_nth > 0 && object_drop == 0) {
            missed.push_back("no failure of the object channel after booking");
        }
    }
    for (const std::string& m : missed) std::printf("FAULT NOT MET %s\n", m.c_str());
    // The folder is kept for inspection whenever the accounts differ, or on --keep.
    if (!a.differences.empty() || o.keep) {
        std::printf("work folder kept: %s\n", run.dir.c_str());
    } else {
        std::error_code ignored;
        fs::remove_all(run.dir, ignored);
    }
    return a.differences.empty() && missed.empty() ? 0 : 1;
}

}  // namespace
}  // namespace desks

// Returns 2 for bad options or an exception from the run, otherwise run_load's 0, 1 or 77.
int main(int argc, char** argv) {
    desks::Options o;
    if (!desks::parse(argc, argv, o)) return 2;
    try {
        return desks::run_load(o);
    } catch (const std::exception& e) {
        std::cerr << "paxtide_desks: " << e.what() << "\n";
        return 2;
    }
}
