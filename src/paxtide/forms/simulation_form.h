// TfrmPay_virtual: the simulation form of the object channels. Instead of
// calling the vendor the channel shows the operator its request and lets him
// pick a canned reply of the channel (or write one) and send it back.
#pragma once

#include <string>
#include <string_view>

#include "paxtide/context/pay_interface.h"
#include "ui/form.h"

namespace paxtide::forms {

// The reply the operator sent back with OK; it stays until the next OK.
extern std::string Virtual_OutParams;

class TfrmPay_virtual : public ui::Form {
  public:
    TfrmPay_virtual();

    ui::Panel& pnl_top;
    ui::Label& lb_hint;
    ui::Label& lb_time;
    ui::Panel& grp_request;
    ui::Memo& M_YBQQXX;
    ui::Panel& pnl_right;
    ui::ComboBox& cbb1;
    ui::Button& bt_ok;
    ui::Button& bt_gb;
    ui::Button& bt_qc;
    ui::Panel& grp_reply;
    ui::Memo& M_JKFHXX;
    ui::Timer& Timer_ReadReply;

    // The request's name and code (shown in the hint) and its text; set the
    // text last, it fills the display.
    void set_YBJK_JKCJMC(std::string_view value) { FYBJK_JKCJMC = std::string(value); }
    void set_YBJK_YBJKBM(std::string_view value) { FYBJK_YBJKBM = std::string(value); }
    void set_YBJK_JsonChar(std::string_view value);

    std::string FYBJK_JKCJMC;
    std::string FYBJK_YBJKBM;
    std::string FYBJK_JsonChar;
    bool FShowFHBW = true;
    int SecondTime = 0;
    channels::PayInterfacePtr FPayInterface;

    void FormShow();
    void Timer_ReadReplyTimer();
    void cbb1Change();
    void bt_qcClick();
    void bt_okClick();
    void bt_gbClick();
};

}  // namespace paxtide::forms
