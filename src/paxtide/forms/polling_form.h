// TFrmPayWaiting: the order-status polling form. When a channel's first
// reply says the payer has not finished (or a refund is still being
// processed) the channel shows this form; it queries the order every three
// seconds, in the query style of the channel, until a query shows a definite
// outcome (OK), the query limit is reached or the operator gives up
// (Cancel). The channel makes its own final query after the form has closed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "paxtide/context/pay_interface.h"
#include "ui/form.h"

namespace paxtide::forms {

// The last parsed query, shared by every query style and kept between
// waiting episodes for the life of the process.
extern std::string Pay_JYCX_LogStr;
extern std::string Pay_JYCX_RespCode_Str;
extern std::string Pay_JYCX_RespCode_MC;
extern std::string Pay_JYCX_RespMessage_Str;
extern std::string Pay_JYCX_TradeResult_Str;
extern std::string Pay_JYCX_TradeResult_MC;
extern std::string Pay_JYCX_TradeState_Str;
extern std::string Pay_JYCX_TradeState_MC;
extern std::string Pay_JYCX_OrderId_Str;
extern std::string Pay_JYCX_TransactionId_Str;
extern std::string Pay_JYCX_OutStr_DDCX;
extern std::string Pay_JYCX_OrderState_Str;
extern std::string Pay_JYCX_OrderState_MC;

// How a channel's orders are queried, by channel code or parameter letter.
enum class QueryStyle { none, jkzldmf, yl, vm, rb, yjpay };
QueryStyle query_style(std::string_view ZFQDBM, std::string_view XTCSZ0);

// The most queries of one episode: a pay waits for at most 41, a refund for
// at most 9; other directions have no limit.
inline constexpr int kPayQueryLimit = 40;
inline constexpr int kRefundQueryLimit = 8;

class TFrmPayWaiting : public ui::Form {
  public:
    TFrmPayWaiting();

    ui::Panel& pnl_top;
    ui::Picture& Image1;
    ui::Label& lb_hint;
    ui::Label& lb_time;
    ui::Label& lb_Quertime;
    ui::Panel& pnl_left;
    ui::Edit& ed_ZHLX00;
    ui::Edit& ed_CZLX00;
    ui::Edit& ed_ZFFS00;
    ui::Edit& ed_BRXM00;
    ui::Edit& ed_DDLSH0;
    ui::Edit& ed_PTDDH0;
    ui::Edit& ed_FKTM00;
    ui::Edit& ed_JYJE00;
    ui::Panel& pnl_right;
    ui::Memo& Memo_CXRZ;
    ui::Button& Bt_QXZF;
    ui::Timer& Waiting_Timer;
    ui::Timer& Query_Timer;

    // Set by the opener in this order, the order serial last: it fills the
    // display. UrlStr and DataList (JKZLDMF) or DDCXStr (YL, VM, RB) as the
    // query style needs.
    void set_Pay_JYCX_XTDM00(std::string_view v) { FPay_JYCX_XTDM00 = std::string(v); }
    void set_Pay_JYCX_XTCSZ0(std::string_view v) { FPay_JYCX_XTCSZ0 = std::string(v); }
    void set_Pay_JYCX_ZFQDBM(std::string_view v) { FPay_JYCX_ZFQDBM = std::string(v); }
    void set_Pay_JYCX_UrlStr(std::string_view v) { FPay_JYCX_UrlStr = std::string(v); }
    void set_Pay_JYCX_DataList(std::vector<std::string> v) { FPay_JYCX_DataList = std::move(v); }
    void set_Pay_JYCX_DDCXStr(std::string_view v) { FPay_JYCX_DDCXStr = std::string(v); }
    void set_Pay_JYCX_MZZYBZ(std::string_view v) { FPay_JYCX_MZZYBZ = std::string(v); }
    void set_Pay_JYCX_JFBZ00(std::string_view v) { FPay_JYCX_JFBZ00 = std::string(v); }
    void set_Pay_JYCX_ZFFSMC(std::string_view v) { FPay_JYCX_ZFFSMC = std::string(v); }
    void set_Pay_JYCX_BZ0000(std::string_view v) { FPay_JYCX_BZ0000 = std::string(v); }
    void set_Pay_JYCX_TQCS00(std::string_view v) { FPay_JYCX_TQCS00 = std::string(v); }
    void set_Pay_JYCX_BRXM00(std::string_view v) { FPay_JYCX_BRXM00 = std::string(v); }
    void set_Pay_JYCX_BRID00(std::string_view v) { FPay_JYCX_BRID00 = std::string(v); }
    void set_Pay_JYCX_ZYID00(std::string_view v) { FPay_JYCX_ZYID00 = std::string(v); }
    void set_Pay_JYCX_JYJE00(std::string_view v) { FPay_JYCX_JYJE00 = std::string(v); }
    void set_Pay_JYCX_FKTM00(std::string_view v) { FPay_JYCX_FKTM00 = std::string(v); }
    void set_Pay_JYCX_PTDDH0(std::string_view v) { FPay_JYCX_PTDDH0 = std::string(v); }
    void set_Pay_JYCX_QDDDH0(std::string_view v) { FPay_JYCX_QDDDH0 = std::string(v); }
    void set_Pay_JYCX_DDLSH0(std::string_view v);

    std::string FPay_JYCX_XTDM00, FPay_JYCX_XTCSZ0, FPay_JYCX_ZFQDBM, FPay_JYCX_UrlStr;
    std::vector<std::string> FPay_JYCX_DataList;
    std::string FPay_JYCX_DDCXStr, FPay_JYCX_MZZYBZ, FPay_JYCX_JFBZ00, FPay_JYCX_ZFFSMC,
        FPay_JYCX_BZ0000, FPay_JYCX_TQCS00, FPay_JYCX_BRXM00, FPay_JYCX_BRID00, FPay_JYCX_ZYID00,
        FPay_JYCX_JYJE00, FPay_JYCX_FKTM00, FPay_JYCX_PTDDH0, FPay_JYCX_QDDDH0, FPay_JYCX_DDLSH0;
    // The channel, for the YJPAY style.
    channels::PayInterfacePtr FPayInterface;

    // 100 ms ticks of each timer, and the queries made.
    int Waiting_SecondTime = 0;
    int Query_SecondTime = 0;
    int Query_Num = 0;
    // The last vendor-library query of the YL style.
    int JYCX_Result = 0;
    std::string JYCX_ReCode, JYCX_ErrMsg, JYCX_OutXmlStr;

    void Waiting_TimerTimer();
    void Query_TimerTimer();
    void Bt_QXZFClick();

  private:
    void run_query(int n);
    // One query in the style of the form's channel; defined beside the
    // channels (channels/order_status_queries.cpp), whose transports they use.
    void query_jkzldmf(const std::string& n);
    void query_yl(const std::string& n);
    void query_vm(const std::string& n);
    void query_rb(const std::string& n);
    void query_yjpay(int n);
    // Ends the waiting: the query timer stops and the form closes.
    void stop(ui::ModalResult result);
    // A line into the memo and the log, or into the log only.
    void note(std::string_view line);
    void log_only(std::string_view line);
    bool refund() const { return FPay_JYCX_JFBZ00 == "1"; }
};

}  // namespace paxtide::forms
