// TFrmYBJK_ShowQyxx: where the patient collects the drugs after paying: the
// totals of the settlement and one row per pharmacy window. It counts the
// seconds in its corner and closes itself after twenty; "退出" closes it at
// once.
#pragma once

#include <string>
#include <string_view>

#include "hisdb.h"
#include "ui/form.h"

namespace medtide::forms {

class TFrmYBJK_ShowQyxx : public ui::Form {
  public:
    static constexpr int kCloseAfterSeconds = 20;

    explicit TFrmYBJK_ShowQyxx(hisdb* db);

    ui::Label& lb_XM;
    ui::Label& lb_KH;
    ui::Label& lb_RQ;
    ui::Label& lb_FYZE;
    ui::Label& lb_ZHZF;
    ui::Label& lb_TCZF;
    ui::Label& lb_XJZF;
    ui::Grid& DBGrid1;
    ui::Label& lb_time;
    ui::Button& bt_Exit;
    ui::Timer& Timer1;

    void SetPatient(double ABRID00, std::string_view ABRXM00, std::string_view ACARDNO);

  private:
    void FormShow();
    void Timer1Timer();

    hisdb* db_;
    double brid00_ = 0;
    int ticks_ = 0;
};

}  // namespace medtide::forms
