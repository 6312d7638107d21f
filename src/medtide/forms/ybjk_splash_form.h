// TfrmYBJK_Splash: the small borderless window every file exchange shows
// while the insurance front end answers a request.txt. The caller writes the
// request, switches on exactly one polling timer and shows the form modally;
// the timer looks for the reply every 100 ms and closes the form with OK when
// it has read it (or Cancel when a legacy reply reports a failure). There is
// no time limit: only a reply or the operator's close button ends the wait.
#pragma once

#include <string>
#include <string_view>

#include "ui/form.h"

namespace medtide::forms {

// The reply checks and readers of the file exchange, which the form polls.
// The exchange implements them; a test may give the form its own.
class ReplyChecks {
  public:
    virtual ~ReplyChecks();
    // Notes the state of the reply file the checks would look at (in ADir,
    // or the configured exchange folders when empty), so that the first
    // check can tell whether it is still being written.
    virtual void watch_reply(std::string_view ADir) = 0;
    // New-style replies: true when the flag says "TRUE" in any case.
    virtual bool Check_ReplyFlag(std::string_view ADir) = 0;
    virtual void Read_ReplyFile(std::string_view ACode, std::string_view AName) = 0;
    // Legacy replies: true when the flag says exactly "TRUE".
    virtual bool Check_ReplyFlag_Old(std::string_view ATitle, std::string_view ASelector,
                                     std::string_view ADir) = 0;
    virtual void Read_ReplyFile_Old(std::string_view ATitle, std::string_view ASelector,
                                    std::string_view ADir) = 0;
};

class TfrmYBJK_Splash : public ui::Form {
  public:
    explicit TfrmYBJK_Splash(ReplyChecks& checks);

    ui::Picture& Image1;
    ui::Label& LabelHint;
    ui::Label& Label3;
    ui::Label& lb_time;
    ui::Button& bt_Close;
    ui::Timer& Timer_ReadReply;
    ui::Timer& Timer_zybasy;
    ui::Timer& Timer_zybasycx;
    ui::Timer& Timer_zycdrg;
    ui::Timer& Timer_zycdrgcx;
    ui::Timer& Timer_zycdrg_Upload;
    ui::Timer& Timer_YJJZSF;
    ui::Timer& Timer_SYJK_NEW;
    ui::Timer& Timer_rqdsc;

    // Set by the caller of a new-style exchange before showing the form.
    std::string interface_code;
    std::string display_name;
    // Empty unless a caller sets it; handed to the legacy reader.
    std::string exchange_selector;
    // The last check's result, and the 100 ms ticks since creation.
    bool check_result = false;
    int ticks = 0;

    void FormCreate();
    void FormShow();
    void bt_CloseClick();
    void Timer_ReadReplyTimer();
    void Timer_zybasyTimer();
    void Timer_zybasycxTimer();
    void Timer_zycdrgTimer();
    void Timer_zycdrgcxTimer();
    void Timer_zycdrg_UploadTimer();
    void Timer_YJJZSFTimer();
    void Timer_SYJK_NEWTimer();
    void Timer_rqdscTimer();

  private:
    // How a legacy timer reports a failed reply.
    enum class Failure { none, message_dialog, message_box };
    struct LegacyPoll {
        std::string_view caption;
        std::string_view check_title;
        std::string_view check_selector;
        std::string_view read_title;
        std::string_view read_selector;
        std::string directory;
        Failure failure;
        std::string_view failure_text;
    };
    void poll_legacy(ui::Timer& timer, const LegacyPoll& poll);
    void poll_new_style(ui::Timer& timer);
    // The folder the enabled timer polls: empty for the configured folders.
    std::string polled_directory() const;

    ReplyChecks& checks_;
};

}  // namespace medtide::forms
