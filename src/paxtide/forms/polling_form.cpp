/*
 * Builds the order-status polling form and drives it with two 100 ms timers. Waiting_Timer shows
 * the elapsed seconds in lb_time and enables Bt_QXZF once the wait in DDCXQXDDSJ has passed.
 * Query_Timer counts to three seconds and then runs one query in the channel's style. Each query
 * reports through note into the memo and the pay log. The form ends through stop, or through
 * Bt_QXZF, with OK or Cancel, and Query_TimerTimer cancels it once the query count passes the
 * limit of its pay or refund direction.
 */
#include "paxtide/forms/polling_form.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "ui/prompts.h"

namespace paxtide::forms {

// Definitions of the last parsed query values declared in the header; they live for the whole
// process and nothing here clears them between episodes.
std::string Pay_JYCX_LogStr;
std::string Pay_JYCX_RespCode_Str;
std::string Pay_JYCX_RespCode_MC;
std::string Pay_JYCX_RespMessage_Str;
std::string Pay_JYCX_TradeResult_Str;
std::string Pay_JYCX_TradeResult_MC;
std::string Pay_JYCX_TradeState_Str;
std::string Pay_JYCX_TradeState_MC;
std::string Pay_JYCX_OrderId_Str;
std::string Pay_JYCX_TransactionId_Str;
std::string Pay_JYCX_OutStr_DDCX;
std::string Pay_JYCX_OrderState_Str;
std::string Pay_JYCX_OrderState_MC;

namespace {

constexpr int kClientWidth = 533;
constexpr int kClientHeight = 273;
// Both timers tick every 100 ms, so ten ticks make one displayed second; for example, tick 30
// shows 3.
constexpr int kTickMs = 100;
constexpr int kTicksPerSecond = 10;
// A query runs when the query counter shows this many seconds.
constexpr std::string_view kQueryDue = "3";

ui::Panel& panel(ui::Container& parent, std::string name, ui::Align align, int width, int height) {
    auto& p = parent.add<ui::Panel>(std::move(name));
    p.align = align;
    p.width = width;
    p.height = height;
    return p;
}

// A captioned read-only edit of the left panel, one per row.
ui::Edit& field(ui::Panel& parent, std::string name, std::string caption, int row) {
    // Rows are 25 pixels apart, and each label sits 4 pixels below its edit; row 2, for example,
    // puts the label at 60 and the edit at 56.
    auto& label = parent.add<ui::Label>("");
    label.caption = std::move(caption);
    label.left = 8, label.top = 10 + row * 25;
    auto& edit = parent.add<ui::Edit>(std::move(name));
    edit.read_only = true;
    edit.left = 72, edit.top = 6 + row * 25, edit.width = 160, edit.height = 21;
    return edit;
}

ui::Label& label(ui::Container& parent, std::string name, std::string caption, int left) {
    auto& l = parent.add<ui::Label>(std::move(name));
    l.caption = std::move(caption);
    l.left = left, l.top = 18;
    return l;
}

}  // namespace

// The tests run in this order and the first match wins, with the parameter letter upper-cased; for
// example, ZFQDBM "YLPAY" with letter "r" gives jkzldmf, because the R test comes first. An
// unknown code and letter give none, and run_query then does nothing.
QueryStyle query_style(std::string_view ZFQDBM, std::string_view XTCSZ0) {
    const std::string letter = text::UpperCase(XTCSZ0);
    if (ZFQDBM == "JKZLPAY" || letter == "R") return QueryStyle::jkzldmf;
    if (ZFQDBM == "YLPAY" || letter == "Q") return QueryStyle::yl;
    if (ZFQDBM == "QROF" || ZFQDBM == "VMPAY" || letter == "M") return QueryStyle::vm;
    if (ZFQDBM == "RBZF" || ZFQDBM == "RBPAY" || letter == "B") return QueryStyle::rb;
    if (ZFQDBM == "YJPAY" || letter == "J") return QueryStyle::yjpay;
    return QueryStyle::none;
}

TFrmPayWaiting::TFrmPayWaiting()
    : ui::Form("TFrmPayWaiting"),
      pnl_top(panel(*this, "pnl_top", ui::Align::top, kClientWidth, 57)),
      Image1(pnl_top.add<ui::Picture>("Image1")),
      lb_hint(
          label(pnl_top, "lb_hint", "正在查询订单信息,等待用户支付或平台退款处理,请稍等.....", 60)),
      lb_time(label(pnl_top, "lb_time", "0", 440)),
      lb_Quertime(label(pnl_top, "lb_Quertime", "0", 490)),
      pnl_left(panel(*this, "pnl_left", ui::Align::left, 245, 0)),
      ed_ZHLX00(field(pnl_left, "ed_ZHLX00", "账户类型", 0)),
      ed_CZLX00(field(pnl_left, "ed_CZLX00", "充值类型", 1)),
      ed_ZFFS00(field(pnl_left, "ed_ZFFS00", "支付方式", 2)),
      ed_BRXM00(field(pnl_left, "ed_BRXM00", "病人姓名", 3)),
      ed_DDLSH0(field(pnl_left, "ed_DDLSH0", "院内订单号", 4)),
      ed_PTDDH0(field(pnl_left, "ed_PTDDH0", "平台订单号", 5)),
      ed_FKTM00(field(pnl_left, "ed_FKTM00", "付款条码", 6)),
      ed_JYJE00(field(pnl_left, "ed_JYJE00", "交易金额", 7)),
      pnl_right(panel(*this, "pnl_right", ui::Align::client, 0, 0)),
      Memo_CXRZ(pnl_right.add<ui::Memo>("Memo_CXRZ")),
      Bt_QXZF(pnl_right.add<ui::Button>("Bt_QXZF")),
      Waiting_Timer(add_timer("Waiting_Timer", kTickMs, true)),
      Query_Timer(add_timer("Query_Timer", kTickMs, false)) {
    caption = "等待支付";
    width = kClientWidth;
    height = kClientHeight;
    position = ui::Position::main_form_center;
    border_style = ui::BorderStyle::none;
    // Only the stop rules, the query limit or Bt_QXZF end the waiting.
    close_command_enabled = false;

    Image1.picture = "waiting";
    Image1.left = 8, Image1.top = 4, Image1.width = 48, Image1.height = 48;
    lb_hint.font.color = ui::colors::blue;
    lb_hint.font.bold = true;
    lb_time.font.color = ui::colors::red;
    lb_Quertime.font.color = ui::colors::blue;
    Memo_CXRZ.align = ui::Align::client;
    Memo_CXRZ.read_only = true;
    Bt_QXZF.caption = "取消等待";
    Bt_QXZF.align = ui::Align::bottom;
    Bt_QXZF.height = 30;
    Bt_QXZF.enabled = false;

    Memo_CXRZ.clear();
    // Query_Timer is enabled here, so the first query falls three seconds after the timers begin
    // ticking.
    Query_Timer.set_enabled(true);

    Waiting_Timer.on_timer = [this] { Waiting_TimerTimer(); };
    Query_Timer.on_timer = [this] { Query_TimerTimer(); };
    Bt_QXZF.on_click = [this] { Bt_QXZFClick(); };
}

// Fills all eight display edits from the fields set before it, which is why it must be set last.
// MZZYBZ "0" shows the outpatient deposit and any other value the inpatient one; JFBZ00 "0" shows
// collection and any other value a refund.
void TFrmPayWaiting::set_Pay_JYCX_DDLSH0(std::string_view v) {
    FPay_JYCX_DDLSH0 = std::string(v);
    ed_ZHLX00.set_text(FPay_JYCX_MZZYBZ == "0" ? "门诊预交金" : "住院预交金");
    ed_CZLX00.set_text(FPay_JYCX_JFBZ00 == "0" ? "收预交金" : "退预交金");
    ed_ZFFS00.set_text(FPay_JYCX_ZFFSMC);
    ed_BRXM00.set_text(FPay_JYCX_BRXM00);
    ed_DDLSH0.set_text(FPay_JYCX_DDLSH0);
    ed_PTDDH0.set_text(FPay_JYCX_PTDDH0);
    ed_FKTM00.set_text(FPay_JYCX_FKTM00);
    ed_JYJE00.set_text(FPay_JYCX_JYJE00);
}

// lb_time moves only on every tenth tick, so tick 25 leaves it at 2. The comparison uses that
// whole-second caption, so with DDCXQXDDSJ "5" the button is enabled at tick 50, and nothing here
// disables it again.
void TFrmPayWaiting::Waiting_TimerTimer() {
    ++Waiting_SecondTime;
    if (Waiting_SecondTime % kTicksPerSecond == 0) {
        lb_time.caption = std::to_string(Waiting_SecondTime / kTicksPerSecond);
    }
    // Empty or unreadable means no wait: cancelling is allowed at once.
    if (text::strToFloat_bd(lb_time.caption) >= text::strToFloat_bd(TJyxx.DDCXQXDDSJ)) {
        Bt_QXZF.enabled = true;
    }
}

void TFrmPayWaiting::Query_TimerTimer() {
    ++Query_SecondTime;
    if (Query_SecondTime % kTicksPerSecond == 0) {
        lb_Quertime.caption = std::to_string(Query_SecondTime / kTicksPerSecond);
    }
    // The counter is compared as text with "3", so a query runs on the tick where Query_SecondTime
    // reaches 30.
    if (lb_Quertime.caption == kQueryDue) {
        ++Query_Num;
        lb_Quertime.caption = "0";
        // Off while the query runs: the next one is due three seconds after
        // this one has finished.
        Query_Timer.set_enabled(false);
        run_query(Query_Num);
        Query_SecondTime = 0;
        Query_Timer.set_enabled(true);
    }
    // This test runs on every tick, after any query. With JFBZ00 "0" the form is cancelled right
    // after the 41st query, with "1" after the 9th, and any other value never reaches a limit.
    const bool over = (FPay_JYCX_JFBZ00 == "0" && Query_Num > kPayQueryLimit) ||
                      (FPay_JYCX_JFBZ00 == "1" && Query_Num > kRefundQueryLimit);
    if (over) stop(ui::mrCancel);
}

// The default answer is No, which leaves both timers running. Yes closes the form with Cancel
// directly through set_modal_result.
void TFrmPayWaiting::Bt_QXZFClick() {
    const ui::ModalResult answer =
        ui::ask("该订单支付异常[是][否]取消订单查询或等待病人支付?[是]取消等待,[否]继续等待！",
                "取消等待确认", ui::Buttons::yes_no, ui::mrNo, ui::Icon::warning);
    if (answer == ui::mrYes) set_modal_result(ui::mrCancel);
}

// Zeroes the query counter and its caption before setting the result, so no further query is
// counted; Waiting_Timer is left running.
void TFrmPayWaiting::stop(ui::ModalResult result) {
    Query_Timer.set_enabled(false);
    lb_Quertime.caption = "0";
    Query_SecondTime = 0;
    set_modal_result(result);
}

void TFrmPayWaiting::note(std::string_view line) {
    Memo_CXRZ.add_line(line);
    log_only(line);
}

// Keeps the line in the shared Pay_JYCX_LogStr and writes it under the transaction's log title, so
// the global holds the last line logged here.
void TFrmPayWaiting::log_only(std::string_view line) {
    Pay_JYCX_LogStr = std::string(line);
    WriteNonTaxLog(Pay_JYCX_LogStr, TJyxx.Log_Title);
}

// A none style returns before anything is logged, and yjpay skips the start and end notes because
// its channel supplies its own lines. An exception replaces the end note with an error note, and
// polling carries on with the next interval.
void TFrmPayWaiting::run_query(int n) {
    const QueryStyle style = query_style(FPay_JYCX_ZFQDBM, FPay_JYCX_XTCSZ0);
    if (style == QueryStyle::none) return;
    const std::string number = std::to_string(n);
    // Whatever a query meets (transport, library, reply) stays inside the
    // form: the stop rules judge the values as they are.
    try {
        if (style == QueryStyle::yjpay) {
            query_yjpay(n);
            return;
        }
        note("开始-->循环订单查询:次数[" + number + "]");
        switch (style) {
            case QueryStyle::jkzldmf:
                query_jkzldmf(number);
                break;
            case QueryStyle::yl:
                query_yl(number);
                break;
            case QueryStyle::vm:
                query_vm(number);
                break;
            case QueryStyle::rb:
                query_rb(number);
                break;
            default:
                break;
        }
        note("结束-->循环订单查询:次数[" + number + "]");
    } catch (const std::exception& e) {
        note("订单查询异常:" + std::string(e.what()));
    }
}

// Without a channel interface nothing is queried. The channel's lines go into the memo only, not
// into the log. A failed status cancels, a succeeded status closes with OK, and any other status
// keeps waiting.
void TFrmPayWaiting::query_yjpay(int n) {
    if (FPayInterface == nullptr) return;
    std::vector<std::string> lines;
    const int status = FPayInterface->payQuery(FPay_JYCX_JFBZ00, n, lines);
    for (const std::string& line : lines) Memo_CXRZ.add_line(line);
    if (status == channels::kStatusFailed) stop(ui::mrCancel);
    if (status == channels::kStatusSucceeded) stop(ui::mrOk);
}

}  // namespace paxtide::forms
