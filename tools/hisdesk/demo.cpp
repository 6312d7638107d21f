#include "demo.h"

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "db/query.h"
#include "demo_platform.h"
#include "export_table.h"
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

    // A key of the platform dictionary, added when the seed lacks it.
    void setting(const std::string& key, const std::string& value) {
        db::Query q(db_);
        q.set_sql("select count(*) as N from BM_TYZD00 where ZDMC00=:ZDMC00 and BH0000=:BH0000");
        q.param("ZDMC00", kPlatformDictionary);
        q.param("BH0000", key);
        q.open();
        const bool present = q.field("N").as_string() != "0";
        q.close();
        q.set_sql(present ? "update BM_TYZD00 set MC0000=:MC0000 where ZDMC00=:ZDMC00 and "
                            "BH0000=:BH0000"
                          : "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00, BZ0000) "
                            "values (:ZDMC00, :BH0000, :MC0000, 99, 'hisdesk demo')");
        q.param("ZDMC00", kPlatformDictionary);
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

}  // namespace

int run_demo(const HostLibrary& lib, hisdb* db) {
    std::cout << "Reference HIS ready; payment library " << lib.path() << "\n"
              << "Forms are shown by the headless renderer (real time, no window).\n\n";
    Desk desk(lib, db);
    bool ok = platform_client_steps(desk);
    ok = jkzldmf_step(desk) && ok;
    ok = vm_step(desk) && ok;
    ok = yjpay_step(desk) && ok;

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
