// A cashier's day on the RB platform: barcode payments and refunds through
// the general payment export, the platform a SOAP service on loopback that
// checks every document's signature, the payer who is still paying, the
// platform that answers late, wrongly or not at all.
#include <gmock/gmock.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "rb_payment_fixture.h"

namespace flows {
namespace {

using paxtide::testing::PlatformPeer;
using rb_platform::kAppId;
using rb_platform::kKey;
using rb_platform::rb;
using ::testing::HasSubstr;
using ::testing::Not;

// The SUCCESS path: one microPay, no status query, and the answer's fields copied into the order
// row and its returned values.
TEST_F(RbDay, PaymentTakenAtOnceIsSignedRecordedAndConfirmed) {
    then("microPay", rb("SUCCESS", "支付成功", "RB20240305001", "4200001"));
    const auto out = pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    // PDDLSH0 is the order's serial; the request's biz_id and every order_value and returned
    // lookup below are keyed on it.
    const std::string serial = output(out, "PDDLSH0");
    EXPECT_EQ(output(out, "PReCode"), "success");

    const auto calls = peer_.calls("microPay");
    ASSERT_EQ(calls.size(), 1u);
    // The expected SOAP action keeps its surrounding double quotes, so they are part of the
    // comparison.
    EXPECT_EQ(calls[0].soap_action, "\"http://rb.example/microPay\"");
    // The order's rows in their message order, one per line, signed.
    const std::string& doc = calls[0].argument;
    // rfind(prefix, 0) returns 0 only when doc starts with prefix, so this pins the XML
    // declaration and the first three rows in this order, each ended by CRLF.
    EXPECT_EQ(
        doc.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<request>\r\n<biz_id>" + serial +
                      "</biz_id>\r\n<hospital_id>450000001</hospital_id>\r\n"
                      "<auth_code>134567890123456789</auth_code>\r\n",
                  0),
        0u)
        << doc;
    // The amount is written with two decimals, and body follows total_fee directly.
    EXPECT_THAT(doc, HasSubstr("<total_fee>12.50</total_fee>\r\n<body>门诊缴费</body>\r\n"));
    // The returned fields are not sent.
    EXPECT_TRUE(doc.ends_with("</sign>\r\n</request>\r\n")) << doc;
    // A definite SUCCESS from microPay needs no status query.
    EXPECT_TRUE(peer_.calls("qryPayStatus").empty());

    // Rolling back the test's own transaction first shows that the order values read below were
    // committed by the payment.
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "SUCCESS");
    EXPECT_EQ(order_value(serial, "OUTCS0"), rb("SUCCESS", "支付成功", "RB20240305001", "4200001"));
    // INCS00 keeps the request document, recognised here by its biz_id row.
    EXPECT_THAT(order_value(serial, "INCS00"), HasSubstr("<biz_id>" + serial + "</biz_id>"));
    EXPECT_EQ(returned(serial, "trade_no"), "RB20240305001");
    EXPECT_EQ(returned(serial, "wt_trade_no"), "4200001");

    const std::string log = payment_log();
    EXPECT_THAT(log, HasSubstr("[5]签名结果:"));
    EXPECT_THAT(log, HasSubstr("内部状态转化(1:成功 <>1:失败):[1]"));
    EXPECT_THAT(log, HasSubstr("<<更新BM_ZFFSMX>>[trade_no]:平台流水号=RB20240305001"));
    // The key signs every document but must never reach the log.
    EXPECT_THAT(log, Not(HasSubstr(kKey)));
}

// microPay and the first query say USERPAYING; only the second queued query answer says SUCCESS.
TEST_F(RbDay, PayerStillPayingIsPolledUntilTheQuerySaysPaid) {
    then("microPay", rb("USERPAYING", "用户支付中"));
    then("qryPayStatus", rb("USERPAYING", "用户支付中"));
    then("qryPayStatus", rb("SUCCESS", "成功", "RB20240305002", "4200002"));
    const auto out = pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const std::string serial = output(out, "PDDLSH0");

    // Two queries by the polling form, the last by the channel.
    const auto queries = peer_.calls("qryPayStatus");
    // The count is exact; index 2 is the channel's own query, whose document is checked next.
    ASSERT_EQ(queries.size(), 3u);
    const std::string& query = queries[2].argument;
    // Unlike microPay's document, the query has no XML declaration and carries only biz_id,
    // hospital_id (kAppId) and sign, in that order.
    EXPECT_EQ(query.rfind("<request>\r\n<biz_id>" + serial + "</biz_id>\r\n<hospital_id>" +
                              std::string(kAppId) + "</hospital_id>\r\n<sign>",
                          0),
              0u)
        << query;
    EXPECT_TRUE(query.ends_with("</sign>\r\n</request>"));
    // A payment confirmed by a query is never reversed.
    EXPECT_TRUE(peer_.calls("reverseOrder").empty());

    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "JYCXBM"), "SUCCESS");
    EXPECT_EQ(order_value(serial, "JYCXMC"), "交易成功");
    EXPECT_EQ(order_value(serial, "ZFZTBM"), "成功");
    // BZ0000 joins the query's code, status text and pay status with "|" after its fixed prefix.
    EXPECT_EQ(order_value(serial, "BZ0000"), "->交款查询:SUCCESS|成功|成功");
    EXPECT_EQ(returned(serial, "trade_no"), "RB20240305002");
    EXPECT_THAT(payment_log(), HasSubstr("弹出订单查询窗体状态:OK"));
}

// The payer stays at USERPAYING for every query, so the order ends in a reversal and a failure
// shown to the operator.
TEST_F(RbDay, PayerWhoNeverFinishesIsReversedAndTheCashierTold) {
    then("microPay", rb("USERPAYING", "用户支付中", "RB20240305003", "4200003"));
    then("qryPayStatus", rb("USERPAYING", "用户支付中"));
    then("reverseOrder", rb("SUCCESS", "撤销成功"));
    close_next_message();
    const auto out = pay();
    // 100 is the failure result in these tests, for platform errors and simulated failures alike.
    EXPECT_EQ(out.result, 100);
    // The message quotes trade_no and wt_trade_no from the first microPay answer and the order's
    // 12.50 amount.
    EXPECT_EQ(output(out, "PERRMSG"),
              "撤销订单成功:平台流水号:[RB20240305003] 渠道流水号:[4200003] 交易金额:[12.50],"
              "请核对该笔金额是否已退回病人实际账户!");
    // 41 queries by the form, the channel's own, then the reversal.
    EXPECT_EQ(peer_.calls("qryPayStatus").size(), 42u);
    ASSERT_EQ(peer_.calls("reverseOrder").size(), 1u);
    // The reversal names the same biz_id as the payment it undoes.
    EXPECT_THAT(peer_.calls("reverseOrder")[0].argument,
                HasSubstr("<biz_id>" + output(out, "PDDLSH0") + "</biz_id>"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "[门诊缴费]支付失败!");
    EXPECT_THAT(payment_log(), HasSubstr("弹出订单查询窗体状态:Cancel"));
}

// A refund of a paid order, checked against its own serial rather than the payment's.
TEST_F(RbDay, RefundOfAPaymentIsQueriedByItsOwnSerial) {
    then("microPay", rb("SUCCESS", "支付成功", "RB20240305004", "4200004"));
    const auto paid = pay();
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
    const std::string payment = output(paid, "PDDLSH0");

    // The refund answers USERPAYING, so its outcome comes from qryRefund.
    then("scanRefund", rb("USERPAYING", "退款处理中"));
    then("qryRefund", rb("SUCCESS", "成功", "RB20240305004"));
    // refund takes the payment's serial; the refund gets a new PDDLSH0 of its own.
    const auto out = refund(payment);
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const std::string serial = output(out, "PDDLSH0");

    const auto refunds = peer_.calls("scanRefund");
    ASSERT_EQ(refunds.size(), 1u);
    // refund_id is the refund's serial and biz_id the original payment's, in that order.
    EXPECT_THAT(refunds[0].argument, HasSubstr("<refund_id>" + serial + "</refund_id>\r\n<biz_id>" +
                                               payment + "</biz_id>"));
    // trade_no is the platform serial taken from the payment's microPay answer.
    EXPECT_THAT(refunds[0].argument, HasSubstr("<trade_no>RB20240305004</trade_no>"));
    const auto queries = peer_.calls("qryRefund");
    ASSERT_EQ(queries.size(), 2u);  // the form's first query showed the refund made
    // The query is keyed by his_id, which is the refund's own serial.
    EXPECT_THAT(queries[1].argument, HasSubstr("<his_id>" + serial + "</his_id>"));
    EXPECT_TRUE(peer_.calls("reverseOrder").empty()) << "a refund is never reversed";
    db::exec(db_, "Rollback");
    // A refund's BZ0000 has the refund-query prefix and an empty third part.
    EXPECT_EQ(order_value(serial, "BZ0000"), "->退款查询:SUCCESS|成功|");
}

// Each case makes the platform fail in one way; the payment must fail with result 100 and a
// cashier message, never falling back to a status query.
TEST_F(RbDay, PlatformThatFailsOrIsUnreachableIsACashierFacingFailure) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::string message;  // a part of PERRMSG
    };
    const std::vector<Case> cases = {
        {"SOAP fault",
         [this] {
             // An empty answer with fault text makes the peer reply with a SOAP fault, as the
             // expected message shows.
             then("microPay", PlatformPeer::SoapAnswer{"", "商户未开通"});
         },
         "调用睿博支付服务失败:microPay: SOAP fault [soap:Server]: 商户未开通"},
        {"HTTP 500",
         [this] {
             // The WSDL is served under /rb-500, so loading it succeeds and only the POST fails
             // with status 500.
             peer_.serve_wsdl("/rb-500", "WindowPayWebServiceImplV2Service",
                              "WindowPayWebServiceImplV2Port", "http://rb.example/");
             peer_.reply("POST /rb-500", "<html>Internal Server Error</html>", 500);
             setting("serveraddr", peer_.url("/rb-500?wsdl"));
         },
         "调用睿博支付服务失败:microPay: HTTP 500"},
        {"down", [this] { setting("serveraddr", PlatformPeer::closed_url("/rb?wsdl")); },
         "调用睿博支付服务失败:WSDL http://127.0.0.1:"},
        {"garbage", [this] { then("microPay", "busy, try later"); }, "解析返回xml异常"},
        {"wrong key", [this] { platform_key_ = "another-key"; }, "平台说明"},
    };
    // Each case first restores an empty script, the real key and the normal address, so no case
    // inherits the previous one's change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script_.clear();
        platform_key_ = kKey;
        setting("serveraddr", peer_.url("/rb?wsdl"));
        c.arrange();
        close_next_message();
        const auto out = pay();
        // Every failure here is definite, so none of them may reach the polling or the reversal.
        EXPECT_EQ(out.result, 100);
        EXPECT_THAT(output(out, "PERRMSG"), HasSubstr(c.message));
        EXPECT_TRUE(peer_.calls("qryPayStatus").empty()) << "the platform's answer was definite";
    }
}

// A microPay that outlasts the client timeout has an unknown outcome, so the order is queried and
// then reversed.
TEST_F(RbDay, PlatformThatNeverAnswersIsQueriedAndReversed) {
    // 400 ms is well under the 1500 ms the microPay answer is held back.
    setenv("PAXTIDE_SERVICE_TIMEOUT_MS", "400", 1);
    then("microPay", PlatformPeer::SoapAnswer{rb("SUCCESS", "支付成功"), "", 1500});
    then("qryPayStatus", rb("NOTPAY", "未支付"));
    then("reverseOrder", rb("SUCCESS", "撤销成功"));
    close_next_message();
    const auto out = pay();
    EXPECT_EQ(out.result, 100);
    EXPECT_THAT(output(out, "PERRMSG"), HasSubstr("撤销订单成功:"));
    // NOTPAY ends the polling after one form query; the channel adds its own.
    EXPECT_EQ(peer_.calls("qryPayStatus").size(), 2u);  // the form's, then the channel's
    EXPECT_EQ(peer_.calls("reverseOrder").size(), 1u);
    EXPECT_THAT(payment_log(), HasSubstr("睿博支付平台未应答,交易结果未知,转订单查询:microPay:"));
}

// Methods not in MZMLZFFS never reach the platform; PAY_Virtual_Error decides whether the
// simulation succeeds.
TEST_F(RbDay, MethodsThePlatformDoesNotHandleAreSimulated) {
    struct Case {
        std::string method, list, virtual_error;
        int result;
    };
    const std::vector<Case> cases = {
        {"1", "0", "N", 0},      // cash: the platform is never asked
        {"1", "0", "Y", 100},    // ... and fails when the simulation is told to
        {"24", "3,24", "N", 0},  // a listed barcode method
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.list + " " + c.virtual_error);
        // MZMLZFFS is a comma-separated list of methods.
        setting("MZMLZFFS", c.list);
        setting("PAY_Virtual_Error", c.virtual_error);
        // Only the failing case shows a message for the operator to close.
        if (c.result != 0) close_next_message();
        const auto out = pay({{"PZFFS00", c.method}});
        EXPECT_EQ(out.result, c.result) << output(out, "PERRMSG");
    }
    // None of the three cases reached the platform.
    EXPECT_TRUE(peer_.calls("microPay").empty());

    // "4" is not "24": the barcode payment reaches the platform.
    setting("MZMLZFFS", "4");
    then("microPay", rb("SUCCESS", "支付成功"));
    EXPECT_EQ(pay().result, 0);
    EXPECT_EQ(peer_.calls("microPay").size(), 1u);
}

// A reply of the platform with a result of its own and what it says of the
// order (the order number and amount it names, if any).
std::string rb_answer(const std::string& result, const std::string& code,
                      const std::string& code_message, const std::string& order = "") {
    // The result goes into <result>, and code and code_message into <data>, with the order
    // fragment placed before the fixed trade_no; <message> is always 平台说明, which the "wrong key"
    // case above also expects in PERRMSG.
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><response><result>" + result +
           "</result><message>平台说明</message><data><code_message>" + code_message +
           "</code_message><code>" + code + "</code><channel>WX</channel>" + order +
           "<trade_no>RB20240305009</trade_no><wt_trade_no>4200009</wt_trade_no></data>"
           "</response>";
}

// A "paid" that is not about this order (another order number or amount),
// or whose own code says otherwise, is neither booked nor reversed: the
// order is left for the hospital to check and the cashier told why. A query
// that failed by its own result says nothing about the order: the payment
// is reversed as for an unpaid one.
TEST_F(RbDay, PaidAnswerIsCheckedAgainstTheOrder) {
    // The query cases start from a microPay that leaves the payer paying, so the query's answer
    // decides.
    const std::string waiting = rb("USERPAYING", "用户支付中");
    struct Case {
        std::string what, payment, query;
        enum { booked, unresolved, reversed } outcome;
        std::string message;  // a part of PERRMSG
    };
    const std::vector<Case> cases = {
        {"same amount, written otherwise",
         rb_answer("SUCCESS", "SUCCESS", "支付成功", "<total_fee>12.5</total_fee>"), "",
         Case::booked, ""},
        {"another order", rb_answer("SUCCESS", "SUCCESS", "支付成功", "<biz_id>MZ-OTHER</biz_id>"),
         "", Case::unresolved, "biz_id应为["},
        {"another amount",
         rb_answer("SUCCESS", "SUCCESS", "支付成功", "<total_fee>1.25</total_fee>"), "",
         Case::unresolved, "total_fee应为[12.50]实为[1.25]"},
        {"query paid, its code closed", waiting, rb_answer("SUCCESS", "CLOSED", "成功"),
         Case::unresolved, "订单查询应答自相矛盾"},
        {"query paid for another order", waiting,
         rb_answer("SUCCESS", "SUCCESS", "成功", "<biz_id>MZ-OTHER</biz_id>"), Case::unresolved,
         "平台应答与本订单不符"},
        {"query failed by its own result", waiting, rb_answer("FAIL", "SUCCESS", "成功"),
         Case::reversed, "撤销订单成功:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(mutex_);
            script_.clear();
        }
        // Calls add up over the cases, so reversals are counted from this baseline.
        const std::size_t reversals = peer_.calls("reverseOrder").size();
        then("microPay", c.payment);
        // The payment cases queue no query answer, since their microPay answer is already SUCCESS.
        if (!c.query.empty()) then("qryPayStatus", c.query);
        // A reversal answer is always available, so only the outcome decides whether it is used.
        then("reverseOrder", rb("SUCCESS", "撤销成功"));
        if (c.outcome != Case::booked) close_next_message();
        const auto out = pay();
        const std::string serial = output(out, "PDDLSH0");
        db::exec(db_, "Rollback");
        if (c.outcome == Case::booked) {
            EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
            EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
            // 12.5 and 12.50 are the same amount, so the order is booked as usual.
            continue;
        }
        EXPECT_NE(out.result, 0);
        EXPECT_THAT(output(out, "PERRMSG"), HasSubstr(c.message));
        if (c.outcome == Case::unresolved) {
            EXPECT_EQ(output(out, "PReCode"), "UNRESOLVED");
            // An unresolved order is left with ZXZTBZ 3 and PReCode UNRESOLVED, and no reversal is
            // sent.
            EXPECT_EQ(order_value(serial, "ZXZTBZ"), "3");
            EXPECT_EQ(peer_.calls("reverseOrder").size(), reversals)
                << "nobody knows what to reverse";
        } else {
            EXPECT_EQ(peer_.calls("reverseOrder").size(), reversals + 1);
        }
    }
}

}  // namespace
}  // namespace flows
