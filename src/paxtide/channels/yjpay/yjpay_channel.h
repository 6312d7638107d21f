// TYJPay, channel code "YJPAY": JSON messages spoken through the vendor
// library YjPayClient.dll in the host program's "yjclient" folder. A payer
// who has not finished yet is waited for with the order-status polling form,
// which queries through payQuery; an order still open after the waiting is
// closed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "paxtide/channels/pay_object.h"
#include "platform/library.h"

namespace paxtide::channels {

class TYJPay : public TPayObject {
  public:
    // Create the channel with std::make_shared (or Create): the polling and
    // simulation forms hold it by its interface.
    TYJPay(db::Query& AQuery00, std::string_view ADDLSH0, db::Query& AQuery02, db::Query& AQuery01);
    ~TYJPay() override;
    static std::shared_ptr<TYJPay> Create(db::Query& AQuery00, std::string_view ADDLSH0,
                                          db::Query& AQuery02, db::Query& AQuery01);

    bool pay(std::string_view ADDLSH0, text::Counted& PReCode, std::string& PMsgMx0,
             text::Counted& PERRMSG) override;
    int payQuery(std::string_view JFBZ00, int ACXNum, std::vector<std::string>& MsgList) override;
    int payQueryLast(std::string_view JFBZ00) override;
    void get_AnalogData(int Status, std::string& result) override;

    // The vendor entry: a zero-terminated request in, a zero-terminated reply
    // out (owned by the library, copied at once).
    using YjPayEntry = const char* (*)(const char*);

  private:
    std::string Get_JSON_Send();
    std::string get_queryPayOrder_Json();
    std::string get_queryRefundOrder_Json();
    std::string get_closeOrder_Json();
    // The order status of a reply (-2 when there is none), with the returned
    // fields written back to the order's rows.
    int AnalysisBackJson(const std::string& reply);
    void Get_Pay_AnalogData(std::string& result);
    int closeOrder();
    void Save_YJZFLS(std::string_view direction, const std::string& reply);
    int Exe_Pay_Waiting(std::string_view ADDLSH0);
    // 0 with the reply, -1 when the call failed. A library that cannot be
    // loaded or lacks its entry raises.
    int Exe_YJPAY_DLL(const std::string& request, std::string& reply);

    // The reply that last went through AnalysisBackJson: the one whose status
    // decided the outcome, journalled on success.
    std::string FDecidingReply;
    YjPayEntry yj_Pay = nullptr;
    std::unique_ptr<platform::Library> LibHandle;
};

}  // namespace paxtide::channels
