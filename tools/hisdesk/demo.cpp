#include "demo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "db/query.h"
#include "demo_platform.h"
#include "export_table.h"
#include "platform/clock.h"
#include "platform/host_folder.h"
#include "ui/form.h"
#include "ui/headless_renderer.h"
#include "ui/loop_clock.h"
#include "ui/prompts.h"
#include "ui/renderer.h"
#include "ui/scripted_operator.h"
#include "ui/transcript.h"

namespace hisdesk {
namespace {

constexpr const char* kPlatformDictionary = "支付统一平台参数";
constexpr const char* kPrepaidDictionary = "福建预交金统一平台";
// The general payment export's interface type for outpatient payments.
constexpr int kOutpatientPayment = 4;
constexpr int kWeChat = 24;
constexpr int kAlipay = 25;
// The polling form queries 3 s of real time after its previous query ended;
// a form still open after this long is closed unattended so the demo ends.
constexpr std::int64_t kFormLimitMs = 20000;

using Arguments = std::map<std::string, std::string>;

// The cashier's desk: the library, the database, and the forms the library
// shows, on a headless renderer whose operator is scripted (never a window,
// whatever display the machine has).
class Desk {
  public:
    Desk(const HostLibrary& lib, hisdb* db) : lib_(lib), db_(db), renderer_(clock_, &operator_) {
        // Also for anything that asks which renderer the environment wants.
        setenv("PAXTIDE_UI", "headless", 1);
        renderer_.set_time_limit(kFormLimitMs);
        previous_renderer_ = ui::set_renderer(&renderer_);
        previous_sink_ = ui::set_message_sink(
            [](const std::string& line) { std::cout << "  [closed unattended] " << line << "\n"; });
    }
    ~Desk() {
        ui::set_message_sink(std::move(previous_sink_));
        ui::set_renderer(previous_renderer_);
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    hisdb* db() const { return db_; }
    ui::ScriptedOperator& op() { return operator_; }
    ui::RealTimeClock& clock() { return clock_; }

    // Calls the export, prints its outputs and what the cashier was shown.
    CallOutput call(const char* name, const Arguments& args) {
        const ExportInfo* info = find_export(name);
        CallInput input;
        input.database = db_;
        input.values = args;
        const std::size_t shown_before = ui::transcript().size();
        const CallOutput out = info->invoke(lib_.symbol(name), *info, input);
        print_call(std::cout, *info, out);
        print_shown(shown_before);
        std::cout << "\n";
        return out;
    }

    // A key of the platform dictionary (or another one), added when the seed
    // lacks it.
    void setting(const std::string& key, const std::string& value,
                 const char* dictionary = kPlatformDictionary) {
        db::Query q(db_);
        q.set_sql("select count(*) as N from BM_TYZD00 where ZDMC00=:ZDMC00 and BH0000=:BH0000");
        q.param("ZDMC00", dictionary);
        q.param("BH0000", key);
        q.open();
        const bool present = q.field("N").as_string() != "0";
        q.close();
        q.set_sql(present ? "update BM_TYZD00 set MC0000=:MC0000 where ZDMC00=:ZDMC00 and "
                            "BH0000=:BH0000"
                          : "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00, BZ0000) "
                            "values (:ZDMC00, :BH0000, :MC0000, 99, 'hisdesk demo')");
        q.param("ZDMC00", dictionary);
        q.param("BH0000", key);
        q.param("MC0000", value);
        q.exec();
        db::exec(db_, "COMMIT");
    }

    // Outpatient payments of the general export by `method` go to `channel`.
    void route(int method, const std::string& channel) {
        db::Query q(db_);
        q.set_sql("delete from BM_ZFQDPZ where MZZYBZ='0' and JKLXBH=:JKLXBH and ZFFS00=:ZFFS00");
        q.param("JKLXBH", kOutpatientPayment);
        q.param("ZFFS00", method);
        q.exec();
        q.set_sql(
            "insert into BM_ZFQDPZ (MZZYBZ, JKLXBH, ZFFS00, JFBZ00, ZFQDBM) values "
            "('0', :JKLXBH, :ZFFS00, NULL, :ZFQDBM)");
        q.param("JKLXBH", kOutpatientPayment);
        q.param("ZFFS00", method);
        q.param("ZFQDBM", channel);
        q.exec();
        db::exec(db_, "COMMIT");
    }

    // The order's log header as it stands in the database.
    void print_order(const std::string& serial) {
        db::Query q(db_);
        q.set_sql(
            "select DDLSH0,ZFQDBM,ZFFS00,JFJE00,ZXZTBZ,JKXYBM,JKXYXX,JYCXBM,ZFZTMC,QDZTMC,BZ0000 "
            "from BM_ZFRZ00 where DDLSH0=:DDLSH0");
        q.param("DDLSH0", serial);
        q.open();
        if (q.eof()) {
            std::cout << "  order " << serial << ": no row in BM_ZFRZ00\n";
            return;
        }
        std::cout << "  order row (BM_ZFRZ00): " << q.field("DDLSH0").as_string() << " channel "
                  << q.field("ZFQDBM").as_string() << " method " << q.field("ZFFS00").as_string()
                  << " amount " << q.field("JFJE00").as_string() << " state(ZXZTBZ) "
                  << q.field("ZXZTBZ").as_string() << "\n    reply "
                  << q.field("JKXYBM").as_string() << " " << q.field("JKXYXX").as_string()
                  << "; query " << q.field("JYCXBM").as_string() << " "
                  << q.field("ZFZTMC").as_string() << " " << q.field("QDZTMC").as_string()
                  << "\n    steps " << q.field("BZ0000").as_string() << "\n";
    }

  private:
    // The forms and message boxes the call showed, from the transcript the
    // renderer keeps (the payment library and this host share it).
    static void print_shown(std::size_t from) {
        const auto& entries = ui::transcript().entries();
        for (std::size_t i = from; i < entries.size(); ++i) {
            const ui::TranscriptEntry& e = entries[i];
            std::cout << "  shown: ";
            if (e.kind == ui::EntryKind::form) {
                std::cout << "form " << e.form << " \"" << e.caption << "\"";
            } else {
                std::cout << (e.kind == ui::EntryKind::question ? "question" : "message") << " \""
                          << e.caption << "\" " << e.text;
            }
            std::cout << " -> " << ui::to_string(e.answer) << " ("
                      << (e.source == ui::AnswerSource::script ? "scripted answer"
                          : e.source == ui::AnswerSource::default_answer
                              ? "default answer, unattended"
                              : "closed through its own controls")
                      << ")\n";
        }
    }

    const HostLibrary& lib_;
    hisdb* db_;
    ui::RealTimeClock clock_;
    ui::ScriptedOperator operator_;
    ui::HeadlessRenderer renderer_;
    ui::Renderer* previous_renderer_ = nullptr;
    ui::MessageSink previous_sink_;
};

std::string output(const CallOutput& out, const std::string& name) {
    for (const auto& [n, value] : out.outputs) {
        if (n == name) return value;
    }
    return {};
}

// Patient 100001's outpatient payment of 12.50 on the general export.
Arguments desk_payment(int method, const std::string& method_name, const std::string& barcode) {
    return {{"PXTDM00", "9.0"},
            {"PMZZYBZ", "0"},
            {"PJKLXBH", std::to_string(kOutpatientPayment)},
            {"PCZY000", "1001"},
            {"PCZYXM0", "收费员张三"},
            {"pCZYKS0", "12"},
            {"PBRID00", "100001"},
            {"PZYGHID", "5001"},
            {"PZYHGHH", "MZ20261214001"},
            {"PJFBZ00", "0"},
            {"PZFFS00", std::to_string(method)},
            {"PZFFSMC", method_name},
            {"PJFJE00", "12.5"},
            {"PFKTM00", barcode},
            {"PCOMMIT", "Y"}};
}

void print_outcome(const char* what, const CallOutput& out) {
    std::cout << what << ": result " << out.result << ", serial " << output(out, "PDDLSH0")
              << ", code " << output(out, "PReCode") << ", message \"" << output(out, "PERRMSG")
              << "\"\n";
}

// A WeChat payment through the platform client and its refund, with WeChat
// listed among the methods the hospital books on the patient's prepaid
// account (so no platform client is needed), then the payment log and the
// account they leave.
bool platform_client_steps(Desk& desk) {
    std::cout << "== 1. Platform client: a WeChat payment and its refund ==\n";
    desk.setting("MZMLZFFS", std::to_string(kWeChat));
    const Arguments base = {{"PXTDM00", "9.0"},           {"PCZY000", "1001"},
                            {"PCZYXM0", "收费员张三"},    {"pCZYKS0", "12"},
                            {"PBRID00", "100001"},        {"PGHID00", "5001"},
                            {"PGHH000", "MZ20261214001"}, {"PZFFS00", "24"},
                            {"PZFFSMC", "微信扫码"},      {"PCOMMIT", "Y"}};
    auto with = [&](Arguments more) {
        more.insert(base.begin(), base.end());
        return more;
    };
    const auto paid = desk.call("His_QroPayPublic_MZ", with({{"PJKLXBH", "3"},
                                                             {"PJFBZ00", "0"},
                                                             {"PJFJE00", "12.5"},
                                                             {"PFKTM00", "134567890123456789"}}));
    const auto refunded =
        desk.call("His_QroPayPublic_MZ", with({{"PJKLXBH", "7"},
                                               {"PJFBZ00", "1"},
                                               {"PJFJE00", "-12.5"},
                                               {"PTKDDH0", output(paid, "PDDLSH0")}}));
    if (paid.result != 0 || refunded.result != 0) return false;

    std::cout << "Payment log (BM_ZFRZ00):\n";
    db::Query q(desk.db());
    q.set_sql(
        "select DDLSH0,JFBZ00,JKLXBH,ZFFS00,JFJE00,TKDDH0,JKXYBM,JKXYXX,INCS00 from BM_ZFRZ00 "
        "order by DDLSH0");
    q.open();
    for (; !q.eof(); q.next()) {
        std::cout << "  " << q.field("DDLSH0").as_string()
                  << (q.field("JFBZ00").as_string() == "0" ? " pay    " : " refund ") << "type "
                  << q.field("JKLXBH").as_string() << " method " << q.field("ZFFS00").as_string()
                  << " amount " << q.field("JFJE00").as_string() << " refunds ["
                  << q.field("TKDDH0").as_string() << "] reply " << q.field("JKXYBM").as_string()
                  << " " << q.field("JKXYXX").as_string() << "\n    request "
                  << q.field("INCS00").as_string() << "\n";
    }
    q.set_sql("select ZHYE00 from SF_BRZHXX where BRID00=100001");
    q.open();
    std::cout << "Prepaid account of patient 100001: balance "
              << (q.eof() ? "?" : q.field("ZHYE00").as_string()) << "\n\n";
    return true;
}

// What the demo's platform was asked and answered, with the time of each.
void print_requests(const DemoPlatform& platform) {
    std::cout << "The platform saw:\n";
    for (const DemoPlatform::Request& r : platform.requests()) {
        std::cout << "  [" << std::fixed << std::setprecision(1) << r.at_seconds << " s] "
                  << r.method << " " << r.path << " -> " << r.answer << "\n";
    }
}

// A WeChat barcode payment routed to the JKZLDMF channel, against the demo's
// own platform on loopback: the payer is still paying, so the library opens
// its polling form, which queries the order until the platform says paid.
bool jkzldmf_step(Desk& desk) {
    std::cout << "== 2. JKZLPAY: a WeChat barcode payment through His_DLL_PayPublic ==\n";
    DemoPlatform platform;
    std::cout << "Demo platform listening on " << platform.url() << " (loopback only)\n";
    desk.setting("PAY_Virtual_Open", "N");
    desk.setting("serveraddr", platform.url());
    // The library picks its address by the direction of the call before,
    // so after a refund a payment goes to the refund address: the demo
    // platform serves both.
    desk.setting("serveraddr_tk", platform.url());
    desk.route(kWeChat, "JKZLPAY");
    std::cout << "The polling form waits 3 s of real time before each order query: this step "
                 "takes about 6 s.\n";

    // Not an operator's action: the polling form's query log, printed as it
    // grows, with the time since the form appeared.
    desk.op()
        .when_shown("TFrmPayWaiting")
        .run("print the query log as it grows", [&desk](ui::Form& form) {
            auto& memo = form.find<ui::Memo>("Memo_CXRZ");
            const std::int64_t shown = desk.clock().now_ms();
            std::cout << "  polling form TFrmPayWaiting \"" << form.caption << "\" is up:\n";
            memo.on_change = [&memo, &desk, shown, printed = std::size_t{0}]() mutable {
                const std::vector<std::string> lines = memo.lines();
                const double at = static_cast<double>(desk.clock().now_ms() - shown) / 1000.0;
                for (; printed < lines.size(); ++printed) {
                    if (lines[printed].empty()) continue;
                    std::cout << "    [+" << std::fixed << std::setprecision(1) << at << " s] "
                              << lines[printed] << "\n";
                }
            };
        });

    const CallOutput out =
        desk.call("His_DLL_PayPublic", desk_payment(kWeChat, "微信扫码", "134567890123456789"));
    print_requests(platform);
    print_outcome("JKZLPAY barcode payment", out);
    desk.print_order(output(out, "PDDLSH0"));
    std::cout << "\n";
    return out.result == 0;
}

// A WeChat barcode payment routed to the VM channel: one GET whose query
// string carries the order's fields, answered in JSON, paid at once.
bool vm_step(Desk& desk) {
    std::cout << "== 3. VMPAY: a WeChat barcode payment through His_DLL_PayPublic ==\n";
    DemoPlatform platform;
    std::cout << "Demo platform listening on " << platform.url() << " (loopback only)\n";
    desk.setting("PAY_Virtual_Open", "N");
    desk.setting("serveraddr", platform.url());
    desk.setting("serveraddr_tk", platform.url());
    desk.route(kWeChat, "VMPAY");
    const CallOutput out =
        desk.call("His_DLL_PayPublic", desk_payment(kWeChat, "微信扫码", "134567890123456790"));
    print_requests(platform);
    print_outcome("VMPAY barcode payment", out);
    desk.print_order(output(out, "PDDLSH0"));
    std::cout << "\n";
    return out.result == 0;
}

// An Alipay payment routed to the YJPAY channel in simulation mode: instead
// of calling the vendor the channel shows its simulation form, where an
// operator picks the reply. The demo's operator is scripted.
bool yjpay_step(Desk& desk) {
    std::cout << "== 4. YJPAY: an Alipay payment through His_DLL_PayPublic, simulation mode ==\n";
    desk.setting("PAY_Virtual_Open", "Y");
    desk.route(kAlipay, "YJPAY");
    std::cout << "The operator's choice on the simulation form is scripted: \"支付成功\" in cbb1, "
                 "then bt_ok.\n";
    desk.op()
        .when_shown("TfrmPay_virtual")
        .run("print the request shown",
             [](ui::Form& form) {
                 std::cout << "  simulation form TfrmPay_virtual \"" << form.caption
                           << "\" shows the request " << form.find<ui::Memo>("M_YBQQXX").text()
                           << "\n";
             })
        .choose("cbb1", "支付成功")
        .run("print the reply chosen",
             [](ui::Form& form) {
                 std::cout << "  scripted operator chose 支付成功; reply to send: "
                           << form.find<ui::Memo>("M_JKFHXX").text() << "\n";
             })
        .click("bt_ok");
    const CallOutput out =
        desk.call("His_DLL_PayPublic", desk_payment(kAlipay, "支付宝扫码", "284567890123456789"));
    print_outcome("YJPAY simulated payment", out);
    desk.print_order(output(out, "PDDLSH0"));
    std::cout << "\n";
    // Put the switch back: the demo database should not stay in simulation.
    desk.setting("PAY_Virtual_Open", "N");
    return out.result == 0;
}

// The desk's own program folder for one step: the folder the payment
// library finds its logs, statement files and outside clients in.
class HostFolderScope {
  public:
    explicit HostFolderScope(const std::string& folder) {
        if (const char* previous = std::getenv(platform::kHostDirVariable)) previous_ = previous;
        setenv(platform::kHostDirVariable, folder.c_str(), 1);
    }
    ~HostFolderScope() {
        if (previous_) {
            setenv(platform::kHostDirVariable, previous_->c_str(), 1);
        } else {
            unsetenv(platform::kHostDirVariable);
        }
    }
    HostFolderScope(const HostFolderScope&) = delete;
    HostFolderScope& operator=(const HostFolderScope&) = delete;

  private:
    std::optional<std::string> previous_;
};

// A line of the regional platform's statement: date, time, region.card,
// patient, operator, merchant, terminal, hospital serial, platform serial,
// amount, trade kind.
std::string statement_line(const std::string& day, const std::string& hospital_serial,
                           const std::string& platform_serial, const std::string& amount) {
    return day + "\t093000\t350100.IC0100001\t陈明\t收费员张三\t898350100001\tDEMO01\t" +
           hospital_serial + "\t" + platform_serial + "\t" + amount + "\t01";
}

// The day's reconciliation with the regional deposit platform. The desk
// books three top-ups of patient 100001's card through the platform
// (His_Tessel_Public); the platform's statement of the day lists the first,
// the second with another amount, and one the hospital never booked. The
// demo's platform is its own statement client, which serves the statement
// from a folder (DzUrl file://...), installed in the desk's program folder.
bool reconciliation_step(Desk& desk, const std::string& lib_dir) {
    namespace fs = std::filesystem;
    std::cout << "== 4. The day's reconciliation with the regional deposit platform ==\n";
    const platform::DateTime now = platform::clock().now();
    const std::string day = platform::yyyymmdd(now);
    const fs::path here = fs::current_path();
    const fs::path desk_folder = here / "desk";
    const fs::path platform_folder = here / "platform";
    fs::create_directories(desk_folder);
    fs::create_directories(platform_folder);
    const fs::path client = fs::path(lib_dir) / "demo-platform" / "libFZ_PreAmtClient.so";
    std::error_code copy_error;
    fs::copy_file(client, desk_folder / "libFZ_PreAmtClient.so",
                  fs::copy_options::overwrite_existing, copy_error);
    if (copy_error) {
        std::cout << "cannot install the demo platform's client " << client << ": "
                  << copy_error.message() << "\n";
        return false;
    }
    HostFolderScope folder(desk_folder.string());
    std::cout << "Desk program folder " << desk_folder.string()
              << " (logs, statement files, the platform's client libFZ_PreAmtClient.so); the "
                 "platform keeps its statements in "
              << platform_folder.string() << "\n";
    desk.setting("Open_MZ", "Y", kPrepaidDictionary);
    desk.setting("DzUrl", "file://" + platform_folder.string(), kPrepaidDictionary);
    desk.setting("token", "demo-token", kPrepaidDictionary);
    desk.setting("desKey", "demo-des-key", kPrepaidDictionary);
    desk.setting("deptId", "H0001", kPrepaidDictionary);
    desk.setting("deptKey", "demo-dept-key", kPrepaidDictionary);
    desk.setting("termId_MZ", "DEMO-MZ-01", kPrepaidDictionary);
    desk.setting("termId_ZY", "DEMO-ZY-01", kPrepaidDictionary);

    // Platform serials of this run (a demo database may be run again).
    const std::string stamp = platform::format_datetime(now, "yyyymmddhhnnss");
    struct TopUp {
        std::string amount, platform_serial, hospital_serial;
    };
    std::vector<TopUp> top_ups = {
        {"50", "PT" + stamp + "1", ""}, {"30", "PT" + stamp + "2", ""}, {"20", "PT" + stamp + "3", ""}};
    for (TopUp& t : top_ups) {
        const CallOutput out = desk.call("His_Tessel_Public", {{"PXTDM00", "9.0"},
                                                              {"PJKLXBH", "1"},
                                                              {"PCZY000", "1001"},
                                                              {"PCZYXM0", "收费员张三"},
                                                              {"pCZYKS0", "12"},
                                                              {"PBRID00", "100001"},
                                                              {"PCARDNO", "IC0100001"},
                                                              {"PMZZYBZ", "0"},
                                                              {"pInData", t.amount + "|" +
                                                                              t.platform_serial +
                                                                              "|演示充值"},
                                                              {"PCOMMIT", "Y"}});
        if (out.result != 0) return false;
        t.hospital_serial = output(out, "PDDLSH0");
    }

    const std::string unknown = "PT" + stamp + "9";
    const std::vector<std::string> statement = {
        statement_line(day, top_ups[0].hospital_serial, top_ups[0].platform_serial, "50.00"),
        statement_line(day, top_ups[1].hospital_serial, top_ups[1].platform_serial, "35.00"),
        statement_line(day, "", unknown, "20.00")};
    {
        std::ofstream file(platform_folder / (day + "_02.txt"), std::ios::binary);
        for (const std::string& line : statement) file << text::utf8_to_gbk(line) << "\r\n";
    }
    std::cout << "The platform's statement of " << day << " (balance downloads) lists "
              << top_ups[0].platform_serial << " 50.00, " << top_ups[1].platform_serial
              << " 35.00 (booked 30) and " << unknown << " 20.00 (never booked); "
              << top_ups[2].platform_serial << " 20 is not on it.\n";

    const CallOutput out = desk.call("His_Tessel_JYMXDZ", {{"PXTDM00", "9.0"},
                                                          {"PMZZYBZ", "0"},
                                                          {"PDZLX00", "02"},
                                                          {"PDZLB00", "1"},
                                                          {"PCZY000", "1001"},
                                                          {"PCZYXM0", "收费员张三"},
                                                          {"PCZYKS0", "12"},
                                                          {"PDZKSRQ", day},
                                                          {"PDZJSRQ", day}});
    const std::string serial = output(out, "FDDLSH0");
    std::cout << "Reconciliation " << serial << ", statement lines (SF_SSTMX0):\n";
    db::Query q(desk.db());
    q.set_sql(
        "select PTLSH0, JYJE00, DZZT00, YYLSH0, YYJE00 from SF_SSTMX0 where DZLSH0=:DZLSH0 "
        "order by ID0000");
    q.param("DZLSH0", serial);
    q.open();
    std::map<std::string, int> states;
    for (; !q.eof(); q.next()) {
        const std::string state = q.field("DZZT00").as_string();
        ++states[state];
        std::cout << "  " << q.field("PTLSH0").as_string() << " " << q.field("JYJE00").as_string();
        if (state == "1") {
            std::cout << ": matched, hospital journal " << q.field("YYLSH0").as_string() << " "
                      << q.field("YYJE00").as_string() << "\n";
        } else if (state == "2") {
            std::cout << ": amount differs, hospital journal " << q.field("YYLSH0").as_string()
                      << " has " << q.field("YYJE00").as_string() << "\n";
        } else {
            std::cout << ": not matched, no such top-up in the hospital's journal\n";
        }
    }
    q.close();
    std::cout << "Differences (SF_SSTDZ0):\n";
    q.set_sql(
        "select CLJGDM, CLJGMC, JYLSH0, CZJE00, YYLSH0 from SF_SSTDZ0 where DZLSH0=:DZLSH0 and "
        "CLJGDM<>'0' order by CLJGDM, JYLSH0");
    q.param("DZLSH0", serial);
    q.open();
    bool hospital_only_found = false;
    for (; !q.eof(); q.next()) {
        const std::string code = q.field("CLJGDM").as_string();
        const std::string platform_serial = q.field("JYLSH0").as_string();
        if (code == "2" && platform_serial == top_ups[2].platform_serial) hospital_only_found = true;
        std::cout << "  " << code << " " << q.field("CLJGMC").as_string() << " " << platform_serial
                  << " difference " << q.field("CZJE00").as_string()
                  << (code == "2" ? " (hospital journal " + q.field("YYLSH0").as_string() + ")"
                                  : std::string())
                  << "\n";
    }
    std::cout << "Statement file kept at "
              << (desk_folder / "区域预交金对账查询" / ("0_" + day + "_02.txt")).string() << "\n\n";
    return out.result == 1 && states["1"] == 1 && states["2"] == 1 && states["3"] == 1 &&
           hospital_only_found;
}

}  // namespace

int run_demo(const HostLibrary& lib, hisdb* db) {
    std::cout << "Reference HIS ready; payment library " << lib.path() << "\n"
              << "Forms are shown by the headless renderer (real time, no window).\n\n";
    Desk desk(lib, db);
    bool ok = platform_client_steps(desk);
    ok = jkzldmf_step(desk) && ok;
    ok = vm_step(desk) && ok;
    ok = yjpay_step(desk) && ok;
    ok = reconciliation_step(desk, lib.folder()) && ok;

    // Every scripted step must have found its form, and none was refused.
    for (const std::string& step : desk.op().remaining()) {
        std::cout << "scripted step not used: " << step << "\n";
        ok = false;
    }
    for (const std::string& problem : desk.op().problems()) {
        std::cout << "scripted operator problem: " << problem << "\n";
        ok = false;
    }
    std::cout << (ok ? "Demo finished: every step succeeded.\n" : "Demo finished with failures.\n");
    return ok ? 0 : 1;
}

}  // namespace hisdesk
