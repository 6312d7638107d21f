// TFrmVirtualYBJSXX: in the test mode of the multi-site settlement, the
// operator types the split the insurer would have returned. The cash share
// and the fund share follow each other from the insurance total; "确定"
// stores the split on the settlement row of the system trace number and
// closes the form. A database error reaches the caller of Execute.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "hisdb.h"
#include "ui/form.h"

namespace medtide::forms {

class TFrmVirtualYBJSXX : public ui::Form {
  public:
    explicit TFrmVirtualYBJSXX(hisdb* db);

    ui::Edit& ed_YNHJZE;  // 院内合计总额
    ui::Edit& ed_YBFHZE;  // 医保返回总额
    ui::Edit& ed_JJZFE0;  // 统筹基金支付
    ui::Edit& ed_ZHZFE0;  // 医保账户支付
    ui::Edit& ed_GRZFE0;  // 个人现金自付
    ui::Edit& ed_GWYBZ0;  // 公务员补助
    ui::Edit& ed_YBGHH0;  // 医保挂号号
    ui::Edit& ed_YBDJH0;  // 医保单据号
    ui::Button& bt_OK;

    // The settlement row and the totals proposed: the hospital's total and
    // the insurance total.
    void SetData(std::string_view AXTGZH0, double AYNHJZE, double AYBFHZE);

    // Shows the form; rethrows the database error of the store, if any.
    ui::ModalResult Execute();

  private:
    void bt_OKClick();
    void shares_changed();
    void cash_changed();

    hisdb* db_;
    std::string xtgzh0_;
    bool following_ = false;
    std::exception_ptr store_error_;
};

}  // namespace medtide::forms
