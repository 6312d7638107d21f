// The RB platform of a cashier's day: a SOAP service on loopback that checks
// the signature of every document it gets and answers as the test scripts
// it, with the hospital's settings pointing at it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/md5_digest.h"
#include "soap_platform_fixture.h"

namespace flows {
namespace rb_platform {

inline constexpr const char* kAppId = "RB-HOSP-01";
inline constexpr const char* kKey = "rb-signing-key-01";

// A reply document of the platform.
inline std::string rb(const std::string& code, const std::string& code_message = "",
                      const std::string& trade_no = "", const std::string& wt_trade_no = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><response><result>" +
           std::string(code == "SUCCESS" ? "SUCCESS" : "FAIL") +
           "</result><message>平台说明</message><data><code_message>" + code_message +
           "</code_message><code>" + code + "</code><channel>WX</channel><sign></sign><trade_no>" +
           trade_no + "</trade_no><time_end></time_end><wt_trade_no>" + wt_trade_no +
           "</wt_trade_no></data></response>";
}

// The signature the platform expects of a request document: the elements
// with a value but sign, sorted by name, as name=value&, then key=.
inline bool signed_with(const std::string& document, const std::string& key) {
    pugi::xml_document doc;
    if (!doc.load_string(document.c_str())) return false;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string sign;
    for (pugi::xml_node e : doc.document_element().children()) {
        if (e.type() != pugi::node_element) continue;
        const std::string value = e.text().get();
        if (std::string(e.name()) == "sign") {
            sign = value;
        } else if (!value.empty()) {
            pairs.emplace_back(e.name(), value);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const auto& [n, v] : pairs) text += n + "=" + v + "&";
    return !sign.empty() && sign == crypto::StrToMD5(text + "key=" + key);
}

}  // namespace rb_platform

// The RB platform on loopback, its WSDL and its payment service, which
// checks the signature of every document with the platform's key and then
// answers from the test's script (a call without a script finds no order).
class RbDay : public SoapPlatformDay {
  protected:
    void SetUp() override {
        VendorDay::SetUp();
        configure();
    }

  public:
    // The hospital's settings and the platform's service.
    void configure() {
        route("RBPAY");
        setting("PAY_Virtual_Open", "N");
        setting("serveraddr", peer_.url("/rb?wsdl"));
        setting("serveraddr_tk", peer_.url("/rb?wsdl"));
        setting("appid", rb_platform::kAppId);
        setting("appsecret", rb_platform::kKey);
        peer_.serve_wsdl("/rb", "WindowPayWebServiceImplV2Service", "WindowPayWebServiceImplV2Port",
                         "http://rb.example/");
        peer_.soap_service("/rb", [this](const std::string& op, const std::string& arg) {
            std::lock_guard lock(mutex_);
            if (!rb_platform::signed_with(arg, platform_key_))
                return SoapAnswer{rb_platform::rb("SIGNERROR")};
            return scripted(op, SoapAnswer{rb_platform::rb("ORDERNOTEXIST", "订单不存在")});
        });
    }

    std::string platform_key_ = rb_platform::kKey;
};

}  // namespace flows
