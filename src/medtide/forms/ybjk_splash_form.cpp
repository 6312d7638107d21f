/*
 * Builds the wait window shown while an insurance exchange runs: a seconds counter on
 * Timer_ReadReply and eight poll timers, each tied to one kind of exchange. A poll tick goes
 * through poll_legacy or poll_new_style, which ask ReplyChecks whether the reply is flagged. Once
 * it is, the timer is stopped, the reply read and the form closed with OK. For a failed legacy
 * reply, the error is reported instead and the form closes with Cancel. The close button cancels
 * at any time.
 */
#include "medtide/forms/ybjk_splash_form.h"

#include "common/text_helpers.h"
#include "medtide/context/insurance_context.h"
#include "medtide/forms/ybjk_dialogs.h"
#include "ui/prompts.h"

namespace medtide::forms {
namespace {

// Each timer ticks every 100 ms, so ten ticks make a second. lb_time changes to "1" at tick 10 and
// to "3" at tick 30, and stays as it was at tick 25.
constexpr int kTickMs = 100;
constexpr int kTicksPerSecond = 10;
constexpr std::string_view kExchanging = "正在与医保接口交换数据";

// Unlike placed_label, it sets no caption.
ui::Label& label(ui::Form& form, std::string name, int left, int top) {
    auto& l = form.add<ui::Label>(std::move(name));
    l.left = left, l.top = top;
    l.transparent = true;
    return l;
}

}  // namespace

ReplyChecks::~ReplyChecks() = default;

TfrmYBJK_Splash::TfrmYBJK_Splash(ReplyChecks& checks)
    : ui::Form("TfrmYBJK_Splash"),
      Image1(add<ui::Picture>("Image1")),
      LabelHint(label(*this, "LabelHint", 13, 11)),
      Label3(label(*this, "Label3", 65, 44)),
      lb_time(label(*this, "lb_time", 168, 43)),
      bt_Close(add<ui::Button>("bt_Close")),
      Timer_ReadReply(add_timer("Timer_ReadReply", kTickMs, true)),
      Timer_zybasy(add_timer("Timer_zybasy", kTickMs, false)),
      Timer_zybasycx(add_timer("Timer_zybasycx", kTickMs, false)),
      Timer_zycdrg(add_timer("Timer_zycdrg", kTickMs, false)),
      Timer_zycdrgcx(add_timer("Timer_zycdrgcx", kTickMs, false)),
      Timer_zycdrg_Upload(add_timer("Timer_zycdrg_Upload", kTickMs, false)),
      Timer_YJJZSF(add_timer("Timer_YJJZSF", kTickMs, false)),
      Timer_SYJK_NEW(add_timer("Timer_SYJK_NEW", kTickMs, false)),
      Timer_rqdsc(add_timer("Timer_rqdsc", kTickMs, false)),
      checks_(checks) {
    caption = std::string(kExchanging);
    width = 435;
    height = 74;
    border_style = ui::BorderStyle::none;
    stay_on_top = true;
    position = ui::Position::main_form_center;
    font.name = "宋体";

    Image1.align = ui::Align::client;
    Image1.picture = "ybjk_splash";
    Image1.stretch = true;
    // The background bitmap is not shipped with the library, and a stand-in
    // picture would lie under the texts: the form shows its plain colour.
    Image1.visible = false;
    // Sizes in points: 16, 14 and 19 pixels at 96 dots per inch.
    LabelHint.width = 404, LabelHint.height = 19;
    LabelHint.alignment = ui::TextAlign::center;
    LabelHint.auto_size = false;
    LabelHint.font = {"宋体", 12, false, ui::colors::teal};
    LabelHint.caption = std::string(kExchanging);
    Label3.font = {"", 10, false, ui::colors::blue};
    Label3.caption = "请稍侯......";
    lb_time.width = 40, lb_time.height = 18;
    lb_time.font = {"", 14, true, ui::colors::red};
    bt_Close.left = 400, bt_Close.top = 41, bt_Close.width = 34, bt_Close.height = 32;
    // Its bitmap is not shipped either: the button says what it does.
    bt_Close.caption = "×";

    bt_Close.on_click = [this] { bt_CloseClick(); };
    on_show = [this] { FormShow(); };
    Timer_ReadReply.on_timer = [this] { Timer_ReadReplyTimer(); };
    Timer_zybasy.on_timer = [this] { Timer_zybasyTimer(); };
    Timer_zybasycx.on_timer = [this] { Timer_zybasycxTimer(); };
    Timer_zycdrg.on_timer = [this] { Timer_zycdrgTimer(); };
    Timer_zycdrgcx.on_timer = [this] { Timer_zycdrgcxTimer(); };
    Timer_zycdrg_Upload.on_timer = [this] { Timer_zycdrg_UploadTimer(); };
    Timer_YJJZSF.on_timer = [this] { Timer_YJJZSFTimer(); };
    Timer_SYJK_NEW.on_timer = [this] { Timer_SYJK_NEWTimer(); };
    Timer_rqdsc.on_timer = [this] { Timer_rqdscTimer(); };
    // Resets the seconds counter once all the controls are wired.
    FormCreate();
}

void TfrmYBJK_Splash::FormCreate() {
    ticks = 0;
}

void TfrmYBJK_Splash::FormShow() {
    // The reply may already lie there, complete: seen now and unchanged at
    // the first tick, it is taken at once.
    checks_.watch_reply(polled_directory());
}

std::string TfrmYBJK_Splash::polled_directory() const {
    // Returns the C-DRG service directory only while the upload timer is enabled. For every other
    // exchange it returns the empty string, the same directory their polls pass.
    return Timer_zycdrg_Upload.enabled() ? TYbjk.CDRG_ServiceDir : std::string();
}

void TfrmYBJK_Splash::bt_CloseClick() {
    set_modal_result(ui::mrCancel);
}

void TfrmYBJK_Splash::Timer_ReadReplyTimer() {
    ++ticks;
    if (ticks % kTicksPerSecond == 0) lb_time.caption = std::to_string(ticks / kTicksPerSecond);
}

void TfrmYBJK_Splash::poll_legacy(ui::Timer& timer, const LegacyPoll& poll) {
    // The hint is rewritten on every tick, whether or not the reply has come.
    LabelHint.caption = std::string(poll.caption);
    check_result =
        checks_.Check_ReplyFlag_Old(poll.check_title, poll.check_selector, poll.directory);
    // Not flagged yet: the timer stays enabled and tries again at the next tick.
    if (!check_result) return;
    // Stopped before reading, so the reply is read only once.
    timer.set_enabled(false);
    checks_.Read_ReplyFile_Old(poll.read_title, poll.read_selector, poll.directory);
    // Success is the text TRUE in any letter case with blanks around it, such as " true ".
    // Anything else counts as a failure.
    if (text::UpperCase(text::Trim(TYbjk.legacy.success)) == "TRUE") {
        set_modal_result(ui::mrOk);
        return;
    }
    const std::string& error = TYbjk.legacy.error;
    const std::string message = std::string(poll.failure_text) + error;
    // The dialog shows the prefixed message with the raw error as its detail, and the message box
    // shows only the prefixed message. Failure::none closes without a word, as the first-page send
    // does.
    if (poll.failure == Failure::message_dialog) {
        ShowMsgBox("医保操作失败", message, error);
    } else if (poll.failure == Failure::message_box) {
        ui::message_box(message);
    }
    set_modal_result(ui::mrCancel);
}

void TfrmYBJK_Splash::Timer_zybasyTimer() {
    poll_legacy(Timer_zybasy,
                {"正在与医保接口交换数据（住院病案首页发送）", "住院病案首页", exchange_selector,
                 "住院病案首页", exchange_selector, "", Failure::none, ""});
}

void TfrmYBJK_Splash::Timer_zybasycxTimer() {
    poll_legacy(Timer_zybasycx,
                {"正在与医保接口交换数据（住院病案首页撤销）", "住院病案首页撤销",
                 exchange_selector, "住院病案首页撤销", exchange_selector, "",
                 Failure::message_dialog, "医保病人病案首页传送撤销操作失败,原因:接口操作失败,"});
}

void TfrmYBJK_Splash::Timer_zycdrgTimer() {
    poll_legacy(Timer_zycdrg,
                {"正在与医保接口交换数据（住院C-DRG病案信息）", "住院C-DRG病案信息",
                 exchange_selector, "住院C-DRG病案信息", exchange_selector, "",
                 Failure::message_box, "医保病人住院C-DRG病案信息传送操作失败,原因:接口操作失败,"});
}

void TfrmYBJK_Splash::Timer_zycdrgcxTimer() {
    poll_legacy(Timer_zycdrgcx,
                {"正在与医保接口交换数据（住院C-DRG病案信息撤销）", "住院C-DRG病案信息撤销",
                 exchange_selector, "住院C-DRG病案信息撤销", exchange_selector, "",
                 Failure::message_box, "医保病人住院C-DRG病案信息撤销操作失败,原因:接口操作失败,"});
}

void TfrmYBJK_Splash::Timer_zycdrg_UploadTimer() {
    poll_legacy(Timer_zycdrg_Upload,
                {"正在与前置服务交换数据(住院CDRG数据上传)", "住院C-DRG病案信息", exchange_selector,
                 "住院C-DRG病案信息", exchange_selector, TYbjk.CDRG_ServiceDir,
                 Failure::message_box, "医保病人住院C-DRG病案数据上传失败,原因:接口操作失败,"});
}

void TfrmYBJK_Splash::Timer_YJJZSFTimer() {
    // The hint names the interface code. The flag check passes "0" as its selector, where the
    // other exchanges pass exchange_selector.
    const std::string hint = "[" + TYbjk.interface_code + "]" + std::string(kExchanging);
    poll_legacy(Timer_YJJZSF,
                {hint, TYbjk.interface_code, "0", TYbjk.interface_code, exchange_selector, "",
                 Failure::message_box, "病人应急救助收费操作失败,原因:应急救助收费接口操作失败,"});
}

// The new-style check keeps its result in TYbjk.YBJKResult as well as in check_result. Once
// flagged, the reply is read with interface_code and display_name and the form closes with OK. No
// success text is checked here, unlike poll_legacy.
void TfrmYBJK_Splash::poll_new_style(ui::Timer& timer) {
    LabelHint.caption = "[" + display_name + "]" + std::string(kExchanging);
    TYbjk.YBJKResult = checks_.Check_ReplyFlag("");
    check_result = TYbjk.YBJKResult;
    if (!check_result) return;
    timer.set_enabled(false);
    checks_.Read_ReplyFile(interface_code, display_name);
    set_modal_result(ui::mrOk);
}

// Timer_SYJK_NEW and Timer_rqdsc share this poll and differ only in which timer is stopped.
void TfrmYBJK_Splash::Timer_SYJK_NEWTimer() {
    poll_new_style(Timer_SYJK_NEW);
}

void TfrmYBJK_Splash::Timer_rqdscTimer() {
    poll_new_style(Timer_rqdsc);
}

}  // namespace medtide::forms
