// TForm_SendInfovirtual: in local simulation with Virtual_Open "Y" the
// insurer adapters show the operator their request and take the reply he
// types instead of calling the insurer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/form.h"

namespace medtide {

class TForm_SendInfovirtual : public ui::Form {
  public:
    TForm_SendInfovirtual();

    ui::Panel& pnl_top;
    ui::Label& lb_title;
    ui::Panel& grp_request;
    ui::Memo& M_QQBW;
    ui::Panel& pnl_right;
    ui::Button& bt_ok;
    ui::Button& bt_cancel;
    ui::Button& bt_clear;
    ui::Panel& grp_reply;
    ui::Memo& M_FHBW;

    // The title of the exchange and the request shown.
    void set_request(std::string_view title, std::string_view request);
    // The trimmed reply, kept by "确定".
    const std::string& reply() const { return reply_; }

  private:
    void bt_okClick();
    void bt_clearClick();

    std::string reply_;
};

// Shows the form with the title and the request; the reply the operator
// confirmed, or nothing when he cancelled.
std::optional<std::string> Show_SendInfovirtual(std::string_view title, std::string_view request);

}  // namespace medtide
