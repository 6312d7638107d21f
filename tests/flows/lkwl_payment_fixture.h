// The LKWL platform of a cashier's day: its hospital web service on
// loopback, answering each operation as the test scripts it, with the
// hospital's settings pointing at it.
#pragma once

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "soap_platform_fixture.h"

namespace flows {
namespace lkwl_platform {

inline constexpr const char* kNamespace = "http://tempuri.org/";

// A reply document of the platform. "$OutTradeNo" and "$TotalAmount" stand
// for what the request sent under those names.
inline std::string lkwl(const std::string& flag, const std::string& message,
                        const std::string& trade_no = "", const std::string& open_user = "",
                        const std::string& out_trade_no = "$OutTradeNo",
                        const std::string& amount = "$TotalAmount") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><xml><body><ResponseResult><IsSuccess>" +
           flag + "</IsSuccess><Message>" + message +
           "</Message><SubCode></SubCode><SubMessage></SubMessage></ResponseResult>"
           "<BarcodeTradeResult><TradeNo>" +
           trade_no + "</TradeNo><OutTradeNo>" + out_trade_no + "</OutTradeNo><OpenUserID>" +
           open_user + "</OpenUserID><TotalAmount>" + amount +
           "</TotalAmount><PaymentDateTime>20240305101500</PaymentDateTime>"
           "</BarcodeTradeResult></body><sign></sign></xml>";
}

// The text of the first element `name` of a request document.
inline std::string sent(const std::string& document, const std::string& name) {
    pugi::xml_document doc;
    if (!doc.load_string(document.c_str())) return {};
    return doc.find_node([&](pugi::xml_node n) { return name == n.name(); }).text().get();
}

}  // namespace lkwl_platform

// The LKWL platform on loopback, its WSDL and its hospital web service,
// which answers from the test's script (a call without a script finds no
// order).
class LkwlDay : public SoapPlatformDay {
  protected:
    void SetUp() override {
        VendorDay::SetUp();
        route("LKWL");
        setting("PAY_Virtual_Open", "N");
        setting("serveraddr", peer_.url("/lkwl?wsdl"));
        setting("serveraddr_tk", peer_.url("/lkwl?wsdl"));
        setting("appid", "LKWL-HOSP-01");
        peer_.serve_wsdl("/lkwl", "WSFromHospital", "WSFromHospitalSoap",
                         lkwl_platform::kNamespace);
        peer_.soap_service("/lkwl", [this](const std::string& op, const std::string& arg) {
            std::lock_guard lock(mutex_);
            SoapAnswer answer = scripted(op, SoapAnswer{lkwl_platform::lkwl("0", "订单不存在")});
            for (const char* name : {"OutTradeNo", "TotalAmount"}) {
                const std::string mark = std::string("$") + name;
                for (auto at = answer.result.find(mark); at != std::string::npos;
                     at = answer.result.find(mark)) {
                    answer.result.replace(at, mark.size(), lkwl_platform::sent(arg, name));
                }
            }
            return answer;
        });
    }
};

}  // namespace flows
