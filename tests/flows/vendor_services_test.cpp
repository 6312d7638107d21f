// The transaction query export and the side services: querying a JKZLDMF
// or RB order by letter, the mobile-insurance messages and the wristband
// bedside-card payments of the three vendors.
#include <string>
#include <vector>

#include "platform_peer.h"
#include "side_services_fixture.h"
#include "vendor_dispatch_fixture.h"

namespace flows {
namespace {

using paxtide::testing::PlatformPeer;

// Runs the transaction query export against orders paid through the fixture's pay(), and reads its
// answer from the F-prefixed outputs (FDDLSH0, FReCode, FERRMSG) rather than pay's P-prefixed
// ones.
class QueryDay : public VendorDay {
  protected:
    // The letter goes into PXTCSZ0 and the queried order into PCXDDH0, beside fixed platform and
    // channel serials (PT9, QD9) and a JSON pInData naming the payment method.
    hisdesk::CallOutput query(const std::string& letter, const std::string& order,
                              std::map<std::string, std::string> changes = {}) {
        std::map<std::string, std::string> args = {
            {"PXTDM00", "9.0"},       {"PMZZYBZ", "0"},          {"PJKLXBH", "4"},
            {"PCZY000", "1001"},      {"PCZYXM0", "收费员张三"}, {"pCZYKS0", "12"},
            {"PBRID00", "100001"},    {"PZYGHID", "5001"},       {"PZYHGHH", "MZ20240305001"},
            {"PJFBZ00", "0"},         {"PZFFS00", "24"},         {"PJFJE00", "12.5"},
            {"PCXDDH0", order},       {"PPTLSH0", "PT9"},        {"PQDLSH0", "QD9"},
            {"PXTCSZ0", letter},      {"pInData", R"({"ZFFSMC":"微信扫码","JFDJH0":"0"})"},
            {"PBYRC00", ""},          {"PCOMMIT", "Y"},
        };
        // Changes are applied after the defaults, so a named key replaces its default and an
        // unknown key is added to the call.
        for (auto& [name, value] : changes) args[name] = value;
        return call("His_DLL_PayPublic_JYCX", args);
    }
};

TEST_F(QueryDay, LetterRQueriesTheOrderThroughARegisteredQuery) {
    // The order is paid while SetUp's simulation is still on, so only the query that follows
    // reaches the peer.
    route("JKZLPAY");
    const auto paid = pay();
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
    const std::string order = output(paid, "PDDLSH0");

    // The query goes to the real platform.
    paxtide::testing::PlatformPeer platform;
    // The peer reports code 10000 and TRADE_SUCCESS for PT9/QD9, and FReCode is expected to carry
    // that 10000 back.
    platform.reply("GET /Hos-faceToface/pay/ping.do", "SUCCESS");
    platform.reply("POST /Hos-faceToface/pay/orderDetail.do",
                   "<Resp><RespCode>10000</RespCode><RespMessage>查询成功</RespMessage>"
                   "<OrderId>PT9</OrderId><TransactionId>QD9</TransactionId>"
                   "<TradeResult>1</TradeResult><TradeState>TRADE_SUCCESS</TradeState></Resp>");
    // Simulation is switched off only after the payment, so the payment never touches the peer.
    setting("PAY_Virtual_Open", "N");
    setting("serveraddr", platform.url(""));

    const auto out = query("R", order);
    // A successful query ends with result 1, not the 0 a successful payment returns.
    EXPECT_EQ(out.result, 1) << output(out, "FERRMSG");
    const std::string serial = output(out, "FDDLSH0");
    EXPECT_FALSE(serial.empty());
    EXPECT_NE(serial, order);
    EXPECT_EQ(output(out, "FReCode"), "10000");
    // The query is an order of its own, pointing at the order queried.
    db::exec(db_, "Rollback");
    // Read after the rollback, the row shows what the query itself committed: its own serial, with
    // the queried order in TKDDH0.
    EXPECT_EQ(order_value(serial, "TKDDH0"), order);
}

// Without a platform the query answers from the simulation catalogue, with
// the state a query is read for: a simulated payment queries as paid, a
// simulated refund as refunded.
TEST_F(QueryDay, SimulatedQueryAnswersWithTheStateItIsReadFor) {
    route("JKZLPAY");
    const auto paid = pay();
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
    const std::string order = output(paid, "PDDLSH0");
    // Direction 0 reads the order as a payment and 1 as a refund; both expect the catalogue's
    // 10000 for the same paid order.
    for (const char* direction : {"0", "1"}) {
        SCOPED_TRACE(direction);
        const auto out = query("R", order, {{"PJFBZ00", direction}});
        EXPECT_EQ(out.result, 1) << output(out, "FERRMSG");
        EXPECT_EQ(output(out, "FReCode"), "10000");
    }
}

TEST_F(QueryDay, OtherLettersQueryNothingOrOnlyAnswerInTheirOutputs) {
    route("JKZLPAY");
    struct Case {
        std::string letter;
        std::string message;  // a part of FERRMSG
    };
    // All three letters expect result 0, no serial and an empty FERRMSG; the substring branch
    // below only serves cases that carry a message.
    const std::vector<Case> cases = {
        {"r", ""},  // compared exactly here
        {"", ""},
        {"X", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        const auto out = query(c.letter, "20240305100001");
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(output(out, "FDDLSH0"), "");
        const std::string message = output(out, "FERRMSG");
        if (c.message.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
    // None of these letters left a committed order behind.
    EXPECT_EQ(committed_orders(), 0);
}

// Letter B calls a SOAP service that the peer publishes at /ws through its WSDL.
TEST_F(QueryDay, LetterBAsksTheHospitalServiceWithAnUnsignedDocument) {
    PlatformPeer platform;
    platform.serve_wsdl("/ws", "WSFromHospital", "WSFromHospitalSoap", "http://tempuri.org/");
    platform.soap_reply("/ws", "FWC_IF_Barcode_Pay_Query",
                        "<xml><result>SUCCESS</result><Message>交易成功</Message></xml>");
    setting("serveraddr", platform.url("/ws?wsdl"));
    // Both appid and PPTLSH0 contain <, > and &, so the expected document shows them escaped
    // inside hospital_id and trade_no.
    setting("appid", "HOSP<01>&");
    const auto out = query("B", "20240305100001", {{"PPTLSH0", "RB<9>"}});
    // Result is 0 even on SUCCESS, because the service's own code and message are copied into
    // FReCode and FERRMSG.
    EXPECT_EQ(out.result, 0) << "the outcome is in the outputs";
    EXPECT_EQ(output(out, "FReCode"), "SUCCESS");
    EXPECT_EQ(output(out, "FERRMSG"), "交易成功");
    const auto calls = platform.calls("FWC_IF_Barcode_Pay_Query");
    ASSERT_EQ(calls.size(), 1u);
    // The SOAPAction header is the namespace followed by the operation name, written in quotes.
    EXPECT_EQ(calls[0].soap_action, "\"http://tempuri.org/FWC_IF_Barcode_Pay_Query\"");
    // The caller's texts cannot change the document.
    EXPECT_EQ(calls[0].argument,
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?><request>  <hospital_id>HOSP&lt;01&gt;"
              "&amp;</hospital_id>  <trade_no>RB&lt;9&gt;</trade_no>  <biz_id></biz_id>  "
              "<sign></sign></request>");

    // A service that faults, or answers what is not its document.
    platform.soap_service("/ws", [](const std::string&, const std::string&) {
        // An empty body with a fault text comes back as a soap:Server fault: FReCode 99, and the
        // fault prefixed with the call's failure message.
        return PlatformPeer::SoapAnswer{"", "服务器内部错误"};
    });
    auto failed = query("B", "20240305100001");
    EXPECT_EQ(output(failed, "FReCode"), "99");
    EXPECT_EQ(output(failed, "FERRMSG"),
              "调用订单查询服务失败:FWC_IF_Barcode_Pay_Query: SOAP fault [soap:Server]: "
              "服务器内部错误");
    platform.soap_service("/ws", [](const std::string&, const std::string&) {
        // A body that is not XML also gives FReCode 99, with the parse-failure message instead of
        // the fault.
        return PlatformPeer::SoapAnswer{"no xml"};
    });
    failed = query("B", "20240305100001");
    EXPECT_EQ(output(failed, "FReCode"), "99");
    EXPECT_EQ(output(failed, "FERRMSG"), "解析返回xml异常");
    EXPECT_EQ(committed_orders(), 0);
}

// While switched off, code 1000 answers 1 with FReCode "true" and 1001 answers 0; after Open_ZY,
// the unknown 4711 still answers 0, and calls() stays 0 throughout.
TEST_F(ServiceDay, MobileInsuranceSwitchedOffOrUnknown) {
    // Switched off for the side: the pushes are done without any exchange,
    // the e-card is not.
    auto out = service("1000");
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(output(out, "FReCode"), "true");
    EXPECT_EQ(service("1001").result, 0);
    setting("Open_ZY", "Y", "移动医保结算参数");
    EXPECT_EQ(service("4711").result, 0);
    EXPECT_EQ(calls(), 0);
}

// Code 2000 answers 0 until both Open_ZY and MLJKFH are set; it then commits a wristband number
// for admission 6002, which is still there after the rollback.
TEST_F(ServiceDay, WristbandNumberOnly) {
    EXPECT_EQ(service("2000").result, 0) << "switched off";
    wristband("Open_ZY", "Y");
    wristband("MLJKFH", "Y");
    const auto out = service("2000");
    EXPECT_EQ(out.result, 1) << output(out, "FERRMSG");
    db::exec(db_, "Rollback");
    EXPECT_NE(scalar("select WDH000 from ZY_BRWDH0 where ZYID00=6002"), "");
}

// With vendor JKZL and the unknown admission 999999, the call ends with result 0 and no serial,
// shows one dialog, and commits nothing.
TEST_F(ServiceDay, WristbandRegistrationRefusedForAnUnknownAdmission) {
    wristband("Open_ZY", "Y");
    wristband("WDFCTK_CJBM", "JKZL");
    close_next_message();
    const auto out = service("2000", {{"PZYGHID", "999999"}});
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(output(out, "FDDLSH0"), "");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].message.rfind("腕带付床头卡业务处理错误:错误码：0 错误信息:", 0), 0u);
    EXPECT_EQ(committed_orders(), 0);
}

}  // namespace
}  // namespace flows
