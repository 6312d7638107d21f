#include "paxtide/forms/ahlean_waiting_form.h"

#include "paxtide/context/exchange_log.h"
#include "paxtide/forms/host_thread.h"
#include "ui/headless_renderer.h"
#include "ui/prompts.h"

namespace paxtide::forms {
namespace {

constexpr int kSecondMs = 1000;
// A worker that neither finishes nor asks for the host thread within this
// much real time does not hold a virtual-clock test forever.
constexpr std::chrono::milliseconds kVirtualWaitLimit{30000};

ui::Label& label(ui::Form& form, std::string name, std::string caption, int top) {
    auto& l = form.add<ui::Label>(std::move(name));
    l.caption = std::move(caption);
    l.left = 24, l.top = top;
    l.font.size = 12;
    return l;
}

}  // namespace

TFrm_ShowWaiting_new::TFrm_ShowWaiting_new()
    : ui::Form("TFrm_ShowWaiting_new"),
      Label1(label(*this, "Label1", "正在与支付平台交换数据", 16)),
      Label2(label(*this, "Label2", "请 稍 侯.......", 44)),
      lb_time(label(*this, "lb_time", "", 72)),
      Timer1(add_timer("Timer1", kSecondMs, false)),
      Timer_YBJK(add_timer("Timer_YBJK", kSecondMs, false)) {
    caption = "等待";
    width = 300;
    height = 110;
    position = ui::Position::screen_center;
    stay_on_top = true;
    border_icons = ui::BorderIcons{.system_menu = false, .minimize = false, .maximize = false};
    Label1.font.bold = true;

    on_show = [this] { FormShow(); };
    on_close_query = [this](bool& CanClose) { FormCloseQuery(CanClose); };
    Timer1.on_timer = [this] { Timer1Timer(); };
    Timer_YBJK.on_timer = [this] { Timer_YBJKTimer(); };
}

TFrm_ShowWaiting_new::~TFrm_ShowWaiting_new() {
    // The worker joins (serving what it hands over) before the form goes.
    thread_.reset();
}

ui::ModalResult TFrm_ShowWaiting_new::ShowModalAndWait() {
    const ui::ModalResult result = ShowModal();
    if (thread_ && thread_->Started()) thread_->worker().join();
    return result;
}

void TFrm_ShowWaiting_new::FormShow() {
    Timer1.set_enabled(true);
    Timer_YBJK.set_enabled(true);
}

void TFrm_ShowWaiting_new::Timer1Timer() {
    Timer1.set_enabled(false);
    if (channels::beginEndFlag() != "0" || thread_) return;
    thread_ = std::make_unique<channels::TThreadAhLeanPay>(FPayInterface);
    thread_->Start();
}

void TFrm_ShowWaiting_new::Timer_YBJKTimer() {
    ++Seconds;
    lb_time.caption = "计时(秒):" + std::to_string(Seconds);
    if (thread_ && thread_->Started()) thread_->worker().serve(progress_wait());
    if (channels::beginEndFlag() == "2") {
        lb_time.caption = "交互结束";
        Timer_YBJK.set_enabled(false);
        Close();
    }
}

void TFrm_ShowWaiting_new::FormCloseQuery(bool& CanClose) {
    const std::string flag = channels::beginEndFlag();
    // Once the worker has been started the payment is under way: the form
    // may go, and the caller waits for the worker before reading anything.
    const bool started = thread_ && thread_->Started();
    if (started || (flag != "0" && !flag.empty())) return;
    if (ui::ask("支付还未结束，是否强制退出？", "确认", ui::Buttons::yes_no, ui::mrNo) ==
        ui::mrYes) {
        log_step(".等待.强制退出----------------------");
        Timer1.set_enabled(false);
        Timer_YBJK.set_enabled(false);
        return;
    }
    CanClose = false;
}

std::chrono::milliseconds TFrm_ShowWaiting_new::progress_wait() const {
    const auto* headless = dynamic_cast<const ui::HeadlessRenderer*>(&ui::renderer());
    if (headless != nullptr && headless->clock().is_virtual()) return kVirtualWaitLimit;
    return std::chrono::milliseconds{0};
}

}  // namespace paxtide::forms
