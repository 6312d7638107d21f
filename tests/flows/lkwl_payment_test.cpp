// A cashier's day on the LKWL platform: barcode payments and refunds through
// the general payment export and the stand-alone order query through the
// transaction query export, the platform's hospital web service on loopback
// that pays, refuses, answers garbage, late or not at all.
#include <gmock/gmock.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "lkwl_payment_fixture.h"

namespace flows {
namespace {

using lkwl_platform::lkwl;
using paxtide::testing::PlatformPeer;
using ::testing::HasSubstr;
using ::testing::Not;

// The reply's four values come back later as IsSuccess, Message, TradeNo and OpenUserID in the
// payment log and the order row, so this one script drives every check below.
TEST_F(LkwlDay, PaymentTakenAtOnceIsSentRecordedAndConfirmed) {
    then("FWC_IF_Barcode_Pay", lkwl("1", "支付成功", "4200000001", "oUser01"));
    const auto out = pay();
    // Stops here on failure and prints PERRMSG, because every later check needs the serial that
    // only a successful call returns.
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    // PDDLSH0 is the serial the library gives the new order; the expected request and all row
    // lookups are keyed by it, so it cannot be written into the test.
    const std::string serial = output(out, "PDDLSH0");
    EXPECT_EQ(output(out, "PReCode"), "success");

    const auto calls = peer_.calls("FWC_IF_Barcode_Pay");
    ASSERT_EQ(calls.size(), 1u);
    // The SOAP action is the platform namespace plus the operation name, wrapped in literal double
    // quotes.
    EXPECT_EQ(calls[0].soap_action, std::string("\"") + lkwl_platform::kNamespace +
                                        "FWC_IF_Barcode_Pay\"");
    // The order's sent rows in their message order, one per line; the
    // returned ones are not sent.
    EXPECT_EQ(calls[0].argument,
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<xml>\r\n<head>\r\n"
              "<AccessToken></AccessToken>\r\n<OutTradeNo>" +
                  serial +
                  "</OutTradeNo>\r\n<AuthCode>134567890123456789</AuthCode>\r\n"
                  "<TotalAmount>12.50</TotalAmount>\r\n<Subject>门诊缴费</Subject>\r\n"
                  "<OperatorId>1001</OperatorId>\r\n</head>\r\n<body></body>\r\n<sign></sign>\r\n"
                  "</xml>\r\n");
    // A confirmed payment must never start a refund.
    EXPECT_TRUE(peer_.calls("FWC_IF_Barcode_Pay_Refund").empty());

    // Discards whatever is uncommitted on db_, so the reads below pass only on rows the payment
    // really committed.
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "1");
    EXPECT_EQ(order_value(serial, "JKXYXX"), "支付成功");
    // INCS00 keeps the request document and OUTCS0 the reply, each checked by one element it must
    // contain.
    EXPECT_THAT(order_value(serial, "INCS00"), HasSubstr("<OutTradeNo>" + serial));
    EXPECT_THAT(order_value(serial, "OUTCS0"), HasSubstr("<TradeNo>4200000001</TradeNo>"));
    EXPECT_EQ(returned(serial, "TradeNo"), "4200000001");
    EXPECT_EQ(returned(serial, "OpenUserID"), "oUser01");
    // PaymentDateTime is not one of the values passed to lkwl, so this value comes from the reply
    // helper itself.
    EXPECT_EQ(returned(serial, "PaymentDateTime"), "20240305101500");

    const std::string log = payment_log();
    // The begin banner must match exactly: the marker, 54 dashes, the label, then 62 dashes.
    EXPECT_THAT(log, HasSubstr("▼" + std::string(54, '-') + "门诊院内begin" +
                               std::string(62, '-')));
    EXPECT_THAT(log, HasSubstr("订单流水号=[" + serial + "]接口名称=[门诊缴费]支付方式=[微信扫码]"
                               "操作员=[收费员张三]病人ID=[100001]"));
    EXPECT_THAT(log, HasSubstr("订单流水号:[" + serial + "] 是否成功(IsSuccess):[1] 结果:[交易成功]"
                               "消息(Message):[支付成功]渠道流水号(TradeNo)=[4200000001]"
                               "平台流水号(OpenUserID)=[oUser01]"));
}

// An answer with IsSuccess "0" is a refusal, and its message must reach the cashier unchanged.
TEST_F(LkwlDay, PaymentThePlatformRefusesIsRolledBackAndTheCashierTold) {
    then("FWC_IF_Barcode_Pay", lkwl("0", "付款码已过期"));
    // Scripts the operator to close the failure dialog; exactly one dialog is expected below.
    close_next_message();
    const auto out = pay();
    // 101 marks an answer that came back but cannot be booked; transport failures give 100, as the
    // cases further down show.
    EXPECT_EQ(out.result, 101);
    EXPECT_THAT(output(out, "PERRMSG"), HasSubstr("付款码已过期"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "[门诊缴费]失败!");
    // No row may keep ZXZTBZ '1', the value a confirmed payment gets.
    EXPECT_EQ(count("BM_ZFRZ00 where ZXZTBZ='1'"), 0);
}

TEST_F(LkwlDay, RefundNamesThePaymentAndItsTrade) {
    then("FWC_IF_Barcode_Pay", lkwl("1", "支付成功", "4200000002"));
    const auto paid = pay();
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
    const std::string payment = output(paid, "PDDLSH0");

    // The fifth and sixth values name the order and amount the platform answers about; here they
    // are the original payment and its 12.50.
    then("FWC_IF_Barcode_Pay_Refund", lkwl("1", "退款成功", "4200000002", "", payment, "12.50"));
    const auto out = refund(payment);
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const std::string serial = output(out, "PDDLSH0");
    EXPECT_EQ(output(out, "PReCode"), "success");

    const auto refunds = peer_.calls("FWC_IF_Barcode_Pay_Refund");
    ASSERT_EQ(refunds.size(), 1u);
    // The refund names the payment as OutTradeNo, its own new serial as OutRefundNo, the channel's
    // TradeNo, and the amount with two decimals.
    EXPECT_THAT(refunds[0].argument,
                HasSubstr("<OutTradeNo>" + payment + "</OutTradeNo>\r\n<OutRefundNo>" + serial +
                          "</OutRefundNo>\r\n<TradeNo>4200000002</TradeNo>\r\n"
                          "<RefundAmount>12.50</RefundAmount>"));
    // The refund must not send a second payment.
    EXPECT_EQ(peer_.calls("FWC_IF_Barcode_Pay").size(), 1u);
    db::exec(db_, "Rollback");
    // It is the refund's own order, not the payment's, that is confirmed.
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
}

// Whatever the platform does wrong, the cashier is told what happened and
// no order is confirmed.
TEST_F(LkwlDay, PlatformThatFailsOrAnswersGarbageIsACashierFacingFailure) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        int result;
        std::string code;     // PReCode
        std::string message;  // a part of PERRMSG
    };
    // "down" points at a closed port, so the WSDL fetch fails; "SOAP fault" answers with a fault
    // text and no body. Both give 100, while answers that cannot be parsed give 101.
    const std::vector<Case> cases = {
        {"down", [this] { setting("serveraddr", PlatformPeer::closed_url("/lkwl?wsdl")); }, 100,
         "", "调用联空网络支付平台服务失败:WSDL http://127.0.0.1:"},
        {"SOAP fault", [this] { then("FWC_IF_Barcode_Pay", SoapAnswer{"", "商户未开通"}); }, 100,
         "", "调用联空网络支付平台服务失败:FWC_IF_Barcode_Pay: SOAP fault"},
        {"garbage", [this] { then("FWC_IF_Barcode_Pay", "busy, try later"); }, 101, "",
         "解析返回xml异常"},
        {"empty", [this] { then("FWC_IF_Barcode_Pay", ""); }, 101, "",
         "联空网络支付平台返回报文为空,交易未成功!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's script and restores the address that "down" changes, so each
        // case starts from the working peer.
        script_.clear();
        setting("serveraddr", peer_.url("/lkwl?wsdl"));
        c.arrange();
        close_next_message();
        const auto out = pay();
        EXPECT_EQ(out.result, c.result);
        EXPECT_THAT(output(out, "PERRMSG"), HasSubstr(c.message));
        // These failures are definite, so none may be reported as UNRESOLVED.
        EXPECT_THAT(output(out, "PReCode"), Not(HasSubstr("UNRESOLVED")));
    }
    db::exec(db_, "Rollback");
    // Checked once after all cases: no order ends up confirmed ('1') or unresolved ('3').
    EXPECT_EQ(count("BM_ZFRZ00 where ZXZTBZ in ('1','3')"), 0);
}

// A request the platform got and never answered may have moved the money:
// the order is marked unresolved for good, with what the transport said,
// and the cashier is told not to take the money again.
TEST_F(LkwlDay, PlatformThatNeverAnswersLeavesTheOrderUnresolved) {
    // The client gives up after 400 ms, while the scripted answer is held back for 1500, so the
    // request arrives but no answer does in time.
    setenv("PAXTIDE_SERVICE_TIMEOUT_MS", "400", 1);
    then("FWC_IF_Barcode_Pay", SoapAnswer{lkwl("1", "支付成功"), "", 1500});
    close_next_message();
    const auto out = pay();
    EXPECT_EQ(out.result, 100);
    const std::string serial = output(out, "PDDLSH0");
    // The result is 100, the same as a transport failure; only PReCode UNRESOLVED tells the caller
    // that the money may have moved.
    EXPECT_EQ(output(out, "PReCode"), "UNRESOLVED");
    EXPECT_THAT(output(out, "PERRMSG"), HasSubstr("联空网络支付平台已收到请求但未应答,交易结果未知"));
    EXPECT_THAT(output(out, "PERRMSG"), HasSubstr("请勿重复收费"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_THAT(messages()[0].message, HasSubstr("交易结果未知"));

    db::exec(db_, "Rollback");
    // ZXZTBZ "3" keeps the order unresolved, and JKXYXX records the operation together with what
    // the transport reported.
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "3");
    EXPECT_THAT(order_value(serial, "JKXYXX"), HasSubstr("交易结果未知(FWC_IF_Barcode_Pay:"));
    EXPECT_THAT(order_value(serial, "INCS00"), HasSubstr("<OutTradeNo>" + serial));
    EXPECT_THAT(payment_log(), HasSubstr("调用联空网络支付平台服务[FWC_IF_Barcode_Pay]异常:"));
}

// The platform's "paid" is booked only for the order and amount it was
// asked about.
TEST_F(LkwlDay, PaidAnswerForAnotherOrderOrAmountIsHeldUnresolved) {
    struct Case {
        std::string what, out_trade_no, amount;
        int result;
        std::string state;
    };
    // "$OutTradeNo" echoes the order that was actually sent. "12.5" still matches the 12.50 sent,
    // so amounts compare as numbers. An answer that names no order or amount is booked as paid.
    const std::vector<Case> cases = {
        {"this order", "$OutTradeNo", "12.5", 0, "1"},
        {"no order named", "", "", 0, "1"},
        {"another order", "20240101100999", "$TotalAmount", 100, "3"},
        {"another amount", "$OutTradeNo", "1.25", 100, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script_.clear();
        then("FWC_IF_Barcode_Pay", lkwl("1", "支付成功", "4200000003", "", c.out_trade_no, c.amount));
        close_next_message();
        const auto out = pay();
        EXPECT_EQ(out.result, c.result) << output(out, "PERRMSG");
        const std::string serial = output(out, "PDDLSH0");
        db::exec(db_, "Rollback");
        EXPECT_EQ(order_value(serial, "ZXZTBZ"), c.state);
        // Only the held cases must explain the mismatch; the booked ones have nothing to check.
        if (c.state == "3") {
            EXPECT_THAT(output(out, "PERRMSG"), HasSubstr("平台应答与本订单不符"));
        }
    }
}

// Methods the platform does not handle, and every method while the
// hospital simulates its platforms, never reach the service.
TEST_F(LkwlDay, SimulatedExchangesMakeNoCall) {
    struct Case {
        std::string what, method, virtual_open, virtual_error;
        int result;
        std::string message;
    };
    // Cash (method "1") is simulated even with PAY_Virtual_Open off. Barcode method "24" is
    // simulated only when it is on, and PAY_Virtual_Error "Y" turns the simulation into a refusal
    // with 101.
    const std::vector<Case> cases = {
        {"cash", "1", "N", "N", 0, "模拟支付成功"},
        {"simulated barcode", "24", "Y", "N", 0, "模拟支付成功"},
        {"simulated failure", "24", "Y", "Y", 101, "模拟支付失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting("PAY_Virtual_Open", c.virtual_open);
        setting("PAY_Virtual_Error", c.virtual_error);
        close_next_message();
        const auto out = pay({{"PZFFS00", c.method}});
        EXPECT_EQ(out.result, c.result) << output(out, "PERRMSG");
        db::exec(db_, "Rollback");
        EXPECT_EQ(order_value(output(out, "PDDLSH0"), "JKXYXX"), c.message);
    }
    // Checked after all three cases together: the peer received no request of any kind.
    EXPECT_TRUE(peer_.requests().empty()) << "the platform was asked";
    EXPECT_THAT(payment_log(), HasSubstr("是否本地模拟交互(Y:是 N:否):[Y]"));
}

class LkwlQueryDay : public LkwlDay {
  protected:
    hisdesk::CallOutput query(const std::string& order,
                              std::map<std::string, std::string> changes = {}) {
        // PQDLSH0 is sent as TradeNo and PCXDDH0 as OutTradeNo; PZFFS00 chooses the PayType.
        std::map<std::string, std::string> args = {
            {"PXTDM00", "9.0"},    {"PMZZYBZ", "0"},          {"PJKLXBH", "4"},
            {"PCZY000", "1001"},   {"PCZYXM0", "收费员张三"}, {"pCZYKS0", "12"},
            {"PBRID00", "100001"}, {"PZYGHID", "5001"},       {"PZYHGHH", "MZ20240305001"},
            {"PJFBZ00", "0"},      {"PZFFS00", "24"},         {"PJFJE00", "12.5"},
            {"PCXDDH0", order},    {"PPTLSH0", "oUser01"},    {"PQDLSH0", "4200000001"},
            {"PXTCSZ0", "P"},      {"pInData", R"({"ZFFSMC":"微信扫码","JFDJH0":"0"})"},
            {"PBYRC00", ""},       {"PCOMMIT", "Y"},
        };
        // A change either replaces a default or adds a new argument, since operator[] inserts
        // missing names.
        for (auto& [name, value] : changes) args[name] = value;
        return call("His_DLL_PayPublic_JYCX", args);
    }
};

TEST_F(LkwlQueryDay, QueryAsksTheServiceWithTheValuesEscaped) {
    // The appid carries <, >, & and a quote: the first three must be escaped in AccessToken, while
    // the quote stays as it is.
    setting("appid", "LK<01>&\"");
    then("FWC_IF_Barcode_Pay_Query", lkwl("1", "已支付", "4200000001", "oUser01", "", ""));
    struct Case {
        std::string method, pay_type;
    };
    // Method "24" maps to PayType WeiXin and "25" to Alipay.
    for (const Case& c : std::vector<Case>{{"24", "WeiXin"}, {"25", "Alipay"}}) {
        SCOPED_TRACE(c.method);
        const auto out = query("20240305<100001>", {{"PZFFS00", c.method}});
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(output(out, "FReCode"), "1");
        EXPECT_EQ(output(out, "FERRMSG"), "已支付");
        // A query creates no order, so it returns no serial.
        EXPECT_EQ(output(out, "FDDLSH0"), "");
        const auto calls = peer_.calls("FWC_IF_Barcode_Pay_Query");
        ASSERT_FALSE(calls.empty());
        // This document has no line breaks, only fixed runs of spaces, unlike the CRLF-separated
        // payment request; back() reads this case's call.
        EXPECT_EQ(calls.back().argument,
                  "<?xml version=\"1.0\" encoding=\"utf-8\" ?><xml>  <head>      "
                  "<AccessToken>LK&lt;01&gt;&amp;\"</AccessToken>      "
                  "<TradeNo>4200000001</TradeNo>      <OutTradeNo>20240305&lt;100001&gt;"
                  "</OutTradeNo>      <PayType>" +
                      c.pay_type + "</PayType>  </head>  <body></body>  <sign></sign></xml>");
    }
    // The export never shows the result: the caller reads the outputs.
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(plain_messages().empty());
    // The query books nothing: no order is committed.
    EXPECT_EQ(committed_orders(), 0);
    EXPECT_THAT(payment_log(), HasSubstr("订单流水号=[20240305<100001>] 是否成功(IsSuccess)=[1] "
                                         "结果:[交易成功] 消息(Message)=[已支付]"));
}

TEST_F(LkwlQueryDay, QueryThatCannotBeAnsweredSaysWhy) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::string code, message;
    };
    const std::vector<Case> cases = {
        {"down", [this] { setting("serveraddr", PlatformPeer::closed_url("/lkwl?wsdl")); }, "99",
         "调用联空网络支付平台订单查询服务失败:WSDL"},
        {"garbage", [this] { then("FWC_IF_Barcode_Pay_Query", "<html>"); }, "99",
         "解析返回xml异常"},
        {"simulated", [this] { setting("PAY_Virtual_Open", "Y"); }, "1", "模拟支付成功"},
        {"simulated failure",
         [this] {
             setting("PAY_Virtual_Open", "Y");
             setting("PAY_Virtual_Query", "Y");
         },
         "0", "模拟支付失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script_.clear();
        setting("serveraddr", peer_.url("/lkwl?wsdl"));
        setting("PAY_Virtual_Open", "N");
        setting("PAY_Virtual_Query", "N");
        c.arrange();
        // Counted before the call, so the simulated cases can prove that no new query reached the
        // peer.
        const std::size_t asked = peer_.calls("FWC_IF_Barcode_Pay_Query").size();
        const auto out = query("20240305100001");
        // The export itself always returns 0; FReCode carries the outcome: "99" when the service
        // could not answer, "1" for simulated success and "0" for simulated failure.
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(output(out, "FReCode"), c.code);
        EXPECT_THAT(output(out, "FERRMSG"), HasSubstr(c.message));
        if (c.what.starts_with("simulated")) {
            EXPECT_EQ(peer_.calls("FWC_IF_Barcode_Pay_Query").size(), asked);
        }
    }
}

}  // namespace
}  // namespace flows
