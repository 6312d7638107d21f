// The JKZLDMF channel against a scripted platform on loopback: the payment,
// the waiting payer with its final query and cancellation, the refund rules,
// the refund gateway's token, and replies that are not what they should be.
#include "paxtide/channels/jkzldmf/jkzldmf_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "channel_fixture.h"
#include "paxtide/channels/jkzldmf/jkzldmf_channel_parts.h"
#include "paxtide/channels/jkzldmf/jkzldmf_transport.h"
#include "platform_peer.h"

namespace paxtide::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Route keys in the "METHOD path" form that PlatformPeer scripts by and posts_to compares against.
constexpr const char* kPing = "GET /Hos-faceToface/pay/ping.do";
constexpr const char* kPay = "POST /Hos-faceToface/pay/payFaceToFace.do";
constexpr const char* kRefund = "POST /Hos-faceToface/pay/refundHisOrder.do";
constexpr const char* kQuery = "POST /Hos-faceToface/pay/orderDetail.do";
constexpr const char* kRefundQuery = "POST /Hos-faceToface/pay/queryRefundOrder.do";
constexpr const char* kCancel = "POST /Hos-faceToface/pay/reverseOrder.do";

// A platform reply with TotalFee 12.50, padded TransactionId " QD9 " (stored trimmed as "QD9") and
// OrderId PT9. `more` is inserted just before </Resp>.
std::string resp(const std::string& code, const std::string& more = "") {
    return "<Resp><TotalFee>12.50</TotalFee><TransactionId> QD9 </TransactionId><RespCode>" + code +
           "</RespCode><RespMessage>平台说明</RespMessage><OrderId>PT9</OrderId>" + more +
           "</Resp>";
}

// hisOrderId and authCode are sent. subject (direction "2") is sent too, yet never filled from the
// reply. OrderId and TransactionId are taken from the reply. hisOrderId's value is fixed at JK0001
// whatever the serial.
const std::vector<Field>& jk_fields() {
    static const std::vector<Field> f = {
        {"xml", "hisOrderId", "JK0001", "0", 0, "HIS订单号"},
        {"xml", "authCode", "134567890123456789", "0", 0, "付款条码"},
        {"xml", "subject", "门诊预交金", "2", 0, "摘要"},
        {"xml", "OrderId", "", "1", 0, "平台流水号"},
        {"xml", "TransactionId", "", "1", 0, "渠道流水号"},
    };
    return f;
}

class Jkzl : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        // The peer's base URL. Routes are appended to it unless a per-step address is configured.
        TJyxx.serveraddr = peer_.url("");
        // JKZXZTBZ "N" stops the request from being sent; see
        // NothingIsSentWithoutTheDispatchersConsent.
        TJyxx.JKZXZTBZ = "Y";
        TJyxx.ZFQDBM = "JKZLPAY";
        TJyxx.appid = "APP-MZ";
        TJyxx.appid_ZY = "APP-ZY";
        TJyxx.WXSMFS = "WX01";
        TJyxx.FKTM00 = "134567890123456789";
        TJyxx.CZY000 = 7;
        TJyxx.CZYXM0 = "张三";
        // Scripts a passing connectivity ping, which every call makes before its request.
        peer_.reply(kPing, "SUCCESS");
    }
    // The order with its rows; XML000 is each row's element-tagged value.
    void jk_order(const std::string& serial) {
        order(serial, jk_fields());
        // Rewrites XML000 on every row in the table as <key>value</key>; INCS00 later joins these
        // with '&'. Earlier orders' rows get the same values again, so rewriting all rows is
        // harmless.
        db::exec(db_, "update BM_ZFRZMX set XML000='<'||ZDBM00||'>'||VALUE0||'</'||ZDBM00||'>'");
        db::exec(db_, "COMMIT");
    }
    bool pay(const std::string& serial) {
        // This entry takes QryTemp02 before QryTemp03, unlike the object channels.
        return channels::Exe_JKZLDMF_PAY(main().QryTemp01, main().QryTemp02, main().QryTemp03,
                                         serial, code_, message_, reply_);
    }
    // Filters the peer's recorded requests whose method and path match a route key.
    std::vector<PlatformPeer::Request> posts_to(const std::string& route) const {
        std::vector<PlatformPeer::Request> out;
        for (const auto& r : peer_.requests()) {
            if (r.method + " " + r.path == route) out.push_back(r);
        }
        return out;
    }
    PlatformPeer peer_;
    text::Counted code_, message_;
    std::string reply_;
};

TEST_F(Jkzl, PaymentSucceedsAtOnceAndIsRecorded) {
    peer_.reply(kPay, resp("10000"));
    jk_order("JK0001");
    ASSERT_TRUE(pay("JK0001"));
    EXPECT_EQ(code_, "10000");
    EXPECT_EQ(message_, "平台说明");
    // reply_ holds the raw reply body, untouched.
    EXPECT_EQ(reply_, resp("10000"));

    // The sent rows, in order, with UTF-8 values; no query follows.
    const auto posts = posts_to(kPay);
    ASSERT_EQ(posts.size(), 1u);
    // The body is form-encoded in row order, with values percent-encoded as UTF-8.
    EXPECT_EQ(posts[0].body,
              "hisOrderId=JK0001&authCode=134567890123456789&subject=%E9%97%A8%E8%AF%8A%E9%A2%84"
              "%E4%BA%A4%E9%87%91");
    // A code of 10000 counts as final, so no query follows.
    EXPECT_TRUE(posts_to(kQuery).empty());
    EXPECT_EQ(header("JK0001", "INCS00"),
              "<hisOrderId>JK0001</hisOrderId>&<authCode>134567890123456789</authCode>&"
              "<subject>门诊预交金</subject>");
    EXPECT_EQ(header("JK0001", "OUTCS0"), resp("10000"));
    EXPECT_EQ(header("JK0001", "JKXYBM"), "10000");
    // BZ0000 is a trail of step results joined by "->"; later steps append to it.
    EXPECT_EQ(header("JK0001", "BZ0000"), "网络连接:SUCCESS->接口交互:10000");
    EXPECT_EQ(returned("JK0001", "OrderId"), "PT9");
    EXPECT_EQ(returned("JK0001", "TransactionId"), "QD9");
    // A direction "2" row is sent but never filled from the reply.
    EXPECT_EQ(returned("JK0001", "subject"), "");
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("网络连接测试结果:[SUCCESS][网络连接成功]"));
    EXPECT_THAT(text,
                HasSubstr("接口返回明细:返回码(RespCode):[10000][支付成功] 返回信息(RespMessage):"
                          "[平台说明] 平台流水号(OrderId):[PT9] 渠道流水号(TransactionId):[QD9]"));
    EXPECT_THAT(text, HasSubstr("[平台流水号]:OrderId=PT9"));
}

TEST_F(Jkzl, ConfiguredAddressAndLowerCasePingAreHonoured) {
    PlatformPeer other;
    other.reply("POST /own/pay", resp("10000"));
    // The outpatient address replaces the pay route. The inpatient one points at a closed port and
    // is unused because MZZYBZ is "0".
    TJyxx.JKZL_MZ_01 = other.url("/own/pay");
    TJyxx.JKZL_ZY_01 = "http://127.0.0.1:1/never";  // inpatient only
    // A lowercase "success" ping is also accepted.
    peer_.reply(kPing, "success");
    jk_order("JK0002");
    ASSERT_TRUE(pay("JK0002"));
    EXPECT_TRUE(posts_to(kPay).empty());
    EXPECT_EQ(other.requests().size(), 1u);
}

TEST_F(Jkzl, WaitingPayerIsPolledAndTheFinalQueryDecides) {
    // "-2" means the payer is still confirming. The form polls kQuery, and the two scripted query
    // replies are answered in turn.
    peer_.reply(kPay, resp("-2"));
    peer_.reply(kQuery, resp("10000",
                             "<TradeResult>-1</TradeResult><TradeState>USERPAYING"
                             "</TradeState>"));
    peer_.reply(kQuery, resp("10000",
                             "<TradeResult>1</TradeResult><TradeState>SUCCESS"
                             "</TradeState>"));
    // XTDM00 "9.0" appears as cargeType=9 in the final query body.
    TJyxx.XTDM00 = "9.0";
    jk_order("JK0003");
    ASSERT_TRUE(pay("JK0003"));
    EXPECT_EQ(code_, "10000");
    EXPECT_EQ(TJyxx.FormState, "OK");
    const auto queries = posts_to(kQuery);
    ASSERT_EQ(queries.size(), 3u);  // two by the form, the final one by the channel
    // The final query's fields come from the configuration (WX01, APP-MZ), the pay reply (PT9,
    // trimmed QD9) and the order.
    EXPECT_EQ(queries[2].body,
              "channelId=WX01&sign=APP-MZ&cargeType=9&orderId=PT9&transactionId=QD9&"
              "hisOrderId=JK0003&authCode=134567890123456789&format=xml");
    EXPECT_TRUE(posts_to(kCancel).empty());
    EXPECT_EQ(header("JK0003", "JYCXBM"), "10000");
    EXPECT_EQ(header("JK0003", "ZFZTBM"), "1");
    EXPECT_EQ(header("JK0003", "ZFZTMC"), "支付成功");
    EXPECT_EQ(header("JK0003", "QDZTMC"), "微信支付成功");
    EXPECT_EQ(header("JK0003", "JKXYBM"), "10000");
    // The query step adds "code|TradeResult|TradeState" to the trail.
    EXPECT_EQ(header("JK0003", "BZ0000"),
              "网络连接:SUCCESS->接口交互:-2->交款查询:10000|1|SUCCESS");
    EXPECT_THAT(log(), HasSubstr("查询订单更新院内日志表BM_ZFRZ00:成功标志:[true]HIS订单流水号:"
                                 "[JK0003]"));
}

TEST_F(Jkzl, PayerWhoNeverFinishesIsCancelledAndTheCallFails) {
    struct Case {
        std::string cancel_reply;
        std::string message;
    };
    const std::vector<Case> cases = {
        {resp("10000"),
         "撤销订单成功:平台流水号:[PT9] 渠道流水号:[QD9] 交易金额:[12.50],"
         "请核对该笔金额是否已退回病人实际账户!"},
        {resp("-1"), "撤销订单失败:平台说明"},
        {"<html>busy</html>", "撤销订单失败:健康之路当面付解析撤销订单返回xml异常!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A separate peer per case keeps each cancellation count to one order.
        PlatformPeer peer;
        peer.reply(kPing, "SUCCESS");
        peer.reply(kPay, resp("-2"));
        peer.reply(kQuery, resp("10000", "<TradeResult>-1</TradeResult>"));
        peer.reply(kCancel, c.cancel_reply);
        TJyxx.serveraddr = peer.url("");
        const std::string serial = "JK010" + std::to_string(n++);
        jk_order(serial);
        // The call fails whatever the cancellation reply was; only the message and the stored
        // reply differ.
        EXPECT_FALSE(pay(serial));
        EXPECT_EQ(message_, c.message);
        EXPECT_EQ(reply_, c.cancel_reply);
        EXPECT_EQ(TJyxx.FormState, "Cancel");
        std::vector<PlatformPeer::Request> cancels;
        for (const auto& r : peer.requests()) {
            if (r.path == "/Hos-faceToface/pay/reverseOrder.do") cancels.push_back(r);
        }
        ASSERT_EQ(cancels.size(), 1u);
        // The cancellation carries the operator from CZY000 and the name from CZYXM0,
        // percent-encoded.
        EXPECT_THAT(cancels[0].body, HasSubstr("&operatorId=7&operatorName=%E5%BC%A0%E4%B8%89&"
                                               "format=xml"));
        EXPECT_EQ(header(serial, "ZXZTBZ"), "4");
        // DDCXCS keeps the raw cancellation reply, even a non-XML one.
        EXPECT_EQ(header(serial, "DDCXCS"), c.cancel_reply);
    }
}

// A "paid" that answers another order or another amount, or a query that
// contradicts itself, is neither booked nor cancelled: the outcome is
// unknown, the order is left for the hospital to check (ZXZTBZ "3") with
// the reply kept, and the cashier is told why. A query whose own code is a
// failure is no answer at all: the order is cancelled as unpaid.
TEST_F(Jkzl, PaidAnswerThatDoesNotMatchItsOrderIsNotBooked) {
    // TotalFee is compared with JFJE00 as a number ("12.5" matches 12.5, "1.25" does not).
    // HisOrderId is compared with the sent hisOrderId, JK0001, not with the serial.
    auto paid_reply = [](const std::string& fee, const std::string& order) {
        return "<Resp><TotalFee>" + fee + "</TotalFee><RespCode>10000</RespCode><RespMessage>" +
               "平台说明</RespMessage><OrderId>PT9</OrderId><HisOrderId>" + order +
               "</HisOrderId></Resp>";
    };
    const std::string query_paid = "<TradeResult>1</TradeResult><TradeState>SUCCESS</TradeState>";
    struct Case {
        std::string name, pay_reply, query_reply;
        bool booked, unresolved, cancelled;
    };
    const std::vector<Case> cases = {
        {"this order", paid_reply("12.5", "JK0001"), "", true, false, false},
        {"another order", paid_reply("12.50", "JK0999"), "", false, true, false},
        {"another amount", paid_reply("1.25", "JK0001"), "", false, true, false},
        {"query: paid but closed", resp("-2"),
         resp("10000", "<TradeResult>1</TradeResult><TradeState>CLOSED</TradeState>"), false,
         true, false},
        {"query: another order", resp("-2"),
         resp("10000", query_paid + "<HisOrderId>JK0777</HisOrderId>"), false, true, false},
        {"query: its own code a failure", resp("-2"), resp("40004", query_paid), false, false,
         true},
        {"query: this order", resp("-2"), resp("10000", query_paid), true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformPeer peer;
        peer.reply(kPing, "SUCCESS");
        peer.reply(kPay, c.pay_reply);
        // Only the query cases script kQuery, because a direct "10000" pay reply makes no query.
        if (!c.query_reply.empty()) peer.reply(kQuery, c.query_reply);
        peer.reply(kCancel, resp("10000"));
        TJyxx.serveraddr = peer.url("");
        const std::string serial = "JK020" + std::to_string(n++);
        jk_order(serial);
        EXPECT_EQ(pay(serial), c.booked);
        std::size_t cancels = 0;
        // The bool adds 1 for each request to the cancellation path.
        for (const auto& r : peer.requests()) cancels += r.path == "/Hos-faceToface/pay/reverseOrder.do";
        EXPECT_EQ(cancels, c.cancelled ? 1u : 0u);
        if (c.unresolved) {
            EXPECT_EQ(code_, "UNRESOLVED");
            EXPECT_THAT(message_.str(), HasSubstr("订单待核实"));
            EXPECT_EQ(header(serial, "ZXZTBZ"), "3");
            // For the query cases this stored reply is the "-2" pay reply, not the query's.
            EXPECT_EQ(header(serial, "OUTCS0"), c.pay_reply);
        } else if (!c.booked) {
            // A query failing with code 40004 is treated as unpaid and cancelled, which sets
            // ZXZTBZ "4".
            EXPECT_EQ(header(serial, "ZXZTBZ"), "4");  // cancelled as unpaid
        }
    }
}

TEST_F(Jkzl, RefundOutcomeRules) {
    struct Case {
        const char* side;
        const char* hospital;
        const char* code;
        bool result;
        bool queried;
    };
    // Outpatient (side "0") refunds pass only on 10000, so 8 and 7 fail; inpatient passes 8 and 0.
    // At hospital 407316, -3 (outpatient) and -1 (inpatient) pass. -2 is unknown and goes to the
    // refund query.
    const std::vector<Case> cases = {
        {"0", "", "10000", true, false},    {"0", "", "8", false, false},
        {"0", "", "7", false, false},       {"1", "", "8", true, false},
        {"1", "", "0", true, false},        {"0", "407316", "-3", true, false},
        {"1", "407316", "-1", true, false}, {"0", "", "-2", true, true},
        // The site rule is for codes the platform returned: a reply that
        // could not be read ("#" here) is unknown and is queried.
        {"0", "407316", "#", true, true},   {"1", "407316", "#", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + "/" + c.hospital + "/" + c.code);
        PlatformPeer peer;
        peer.reply(kPing, "SUCCESS");
        // "#" stands for a body that is not XML.
        peer.reply(kRefund, std::string(c.code) == "#" ? "<html>502 Bad Gateway" : resp(c.code));
        // The refund query answers OrderState 1, so every queried case ends with code 10000 and
        // ZFZTBM "1".
        peer.reply(kRefundQuery, resp("10000", "<OrderState>1</OrderState>"));
        // The whole context is reset per case, so no setting from SetUp or an earlier case leaks
        // in.
        TJyxx = PJYXX00{};
        TJyxx.Log_Open = "Y";
        TJyxx.serveraddr = peer.url("");
        TJyxx.JKZXZTBZ = "Y";
        TJyxx.ZFFS00 = 24;
        TJyxx.JFJE00 = -12.5;
        TJyxx.BRID00 = 100001;
        TJyxx.JFBZ00 = "1";
        TJyxx.MZZYBZ = c.side;
        TJyxx.TKDDH0 = "JKPAID";
        db::exec(db_, "delete from BM_ZFRZ00 where DDLSH0='JKPAID'");
        // The original payment, JKPAID. Its JYLSH0 and YKTSH0 become orderId and transactionId in
        // the refund query.
        db::exec(db_,
                 "insert into BM_ZFRZ00 (DDLSH0, BRID00, JFBZ00, JYLSH0, YKTSH0, FKTM00, CZYXM0) "
                 "values ('JKPAID', 100001, '0', 'PT-OLD', 'QD-OLD', '2801', '掌医微信')");
        // An empty hospital in the case leaves YYID00 at a value outside the site rule.
        db::exec(db_, std::string("update BM_YYXX00 set YYID00='") +
                          (*c.hospital ? c.hospital : "450000001") + "'");
        db::exec(db_, "COMMIT");
        const std::string serial = "JKTK0" + std::to_string(n++);
        jk_order(serial);
        EXPECT_EQ(pay(serial), c.result);
        std::vector<PlatformPeer::Request> queries;
        for (const auto& r : peer.requests()) {
            if (r.path == "/Hos-faceToface/pay/queryRefundOrder.do") queries.push_back(r);
        }
        if (!c.queried) {
            EXPECT_TRUE(queries.empty());
            continue;
        }
        ASSERT_FALSE(queries.empty());
        // A refund of a payment made in the hospital's own app is typed 5.
        EXPECT_EQ(queries.back().body,
                  "channelId=&sign=Sign&cargeType=5&orderId=PT-OLD&transactionId=QD-OLD&"
                  "hisRefundId=" +
                      serial + "&format=xml");
        EXPECT_EQ(code_, "10000");
        EXPECT_EQ(header(serial, "ZFZTBM"), "1");
    }
}

TEST_F(Jkzl, RefundModesHoldReleaseOrStopBeforeThePlatform) {
    TJyxx.JFBZ00 = "1";
    TJyxx.ZFFS00 = 24;

    // Mode "Y": the amount is held; a definite refusal releases it, a refund
    // given keeps it held for the hospital's own booking.
    TJyxx.MZ_PAY_TKMSCS = "YN";
    peer_.reply(kRefund, resp("8"));
    peer_.reply(kRefund, resp("10000"));
    jk_order("JKTK20");
    EXPECT_FALSE(pay("JKTK20"));
    // TKJYLX "JD" marks the held amount as released after the definite refusal; "DJ" below keeps
    // it held.
    EXPECT_EQ(header("JKTK20", "TKJYLX"), "JD");
    EXPECT_THAT(log(), HasSubstr(".开始.明确错误解冻"));
    jk_order("JKTK21");
    EXPECT_TRUE(pay("JKTK21"));
    EXPECT_EQ(header("JKTK21", "TKJYLX"), "DJ");

    // Mode "M": a refused in-hospital refund never reaches the platform.
    TJyxx.MZ_PAY_TKMSCS = "M";
    jk_order("JKTK22");
    // Set after jk_order, which sets DDLSH0 to the serial, so the in-hospital refund looks up an
    // order that does not exist.
    TJyxx.DDLSH0 = "JK9999";
    const std::size_t before = posts_to(kRefund).size();
    EXPECT_FALSE(pay("JKTK22"));
    EXPECT_EQ(code_, "0");
    EXPECT_EQ(message_, "健康之路院内优先退款异常:返回码:订单[JK9999]不存在");
    EXPECT_EQ(posts_to(kRefund).size(), before);
    // The request is still written to INCS00, although nothing is posted.
    EXPECT_EQ(header("JKTK22", "INCS00"), header("JKTK21", "INCS00"));  // still recorded
}

TEST_F(Jkzl, RefundThroughTheGatewayCarriesItsToken) {
    TJyxx.JFBZ00 = "1";
    TJyxx.JKZLXTKJK = "Y";
    // orgCode is split at commas and trimmed: app1 goes out as appId and org1 as orgCode. secret1
    // appears in neither the token body nor the log.
    TJyxx.orgCode = "app1, secret1 ,org1";
    TJyxx.serveraddr_tk = peer_.url("/gw");
    peer_.reply("POST /gw/refund/refund/getToken.do", R"({"code":0,"access_token":"TOKEN-7Q"})");
    peer_.reply("POST /gw/refund/wsgw/order/orderApi/OrderIsCancel/call.do", resp("10000"));
    jk_order("JKTK10");
    ASSERT_TRUE(pay("JKTK10"));
    const auto refunds = posts_to("POST /gw/refund/wsgw/order/orderApi/OrderIsCancel/call.do");
    ASSERT_EQ(refunds.size(), 1u);
    // The token from the JSON reply rides on the refund request.
    EXPECT_EQ(refunds[0].access_token, "TOKEN-7Q");
    const auto tokens = posts_to("POST /gw/refund/refund/getToken.do");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_THAT(tokens[0].body, HasSubstr("&orgCode=org1&appId=app1"));
    EXPECT_THAT(log(), HasSubstr("Token_orgCode(机构ID)=org1"));
    EXPECT_THAT(log(), Not(HasSubstr("secret1")));
    EXPECT_THAT(log(), Not(HasSubstr("TOKEN-7Q")));
    EXPECT_THAT(log(), HasSubstr("获取AccessToken接口返回JSON串:"));
}

// A token reply nested far past any real one used to be copied and printed
// back level by level until the stack overflowed; now it is no JSON.
TEST_F(Jkzl, TokenReplyNestedPastAnyRealOneGivesNoToken) {
    TJyxx.JFBZ00 = "1";
    TJyxx.JKZLXTKJK = "Y";
    TJyxx.orgCode = "app1, secret1 ,org1";
    TJyxx.serveraddr_tk = peer_.url("/gw");
    // 200000 levels of nested brackets follow a valid access_token.
    const std::string nested = std::string(200000, '[') + std::string(200000, ']');
    peer_.reply("POST /gw/refund/refund/getToken.do",
                R"({"code":0,"access_token":"TOKEN-7Q","x":)" + nested + "}");
    peer_.reply("POST /gw/refund/wsgw/order/orderApi/OrderIsCancel/call.do", resp("10000"));
    jk_order("JKTK11");
    // The outcome is not checked. The test only needs the refund to go out without a token and the
    // reply still to be logged.
    pay("JKTK11");
    const auto refunds = posts_to("POST /gw/refund/wsgw/order/orderApi/OrderIsCancel/call.do");
    ASSERT_EQ(refunds.size(), 1u);
    EXPECT_EQ(refunds[0].access_token, "");
    EXPECT_THAT(log(), HasSubstr("获取AccessToken接口返回JSON串:"));
}

TEST_F(Jkzl, NothingIsSentWithoutTheDispatchersConsent) {
    TJyxx.JKZXZTBZ = "N";
    jk_order("JK0020");
    EXPECT_FALSE(pay("JK0020"));
    EXPECT_TRUE(posts_to(kPay).empty());
    // INCS00 is recorded even without consent. Its first element is the row value JK0001, not the
    // serial.
    EXPECT_THAT(header("JK0020", "INCS00"), StartsWith("<hisOrderId>JK0001</hisOrderId>&"));
}

TEST_F(Jkzl, UnreachablePlatformEndsTheCallBeforeAnyRequest) {
    // Port 1 on loopback refuses the connection, so the ping fails and no request is built or
    // stored.
    TJyxx.serveraddr = "http://127.0.0.1:1";
    jk_order("JK0021");
    EXPECT_FALSE(pay("JK0021"));
    EXPECT_THAT(message_.str(), StartsWith("健康之路当面付连接网络异常:返回码:"));
    EXPECT_EQ(header("JK0021", "INCS00"), "");
    // peer_ gets nothing, not even the ping, because serveraddr points elsewhere.
    EXPECT_TRUE(peer_.requests().empty());
}

TEST_F(Jkzl, BadRepliesTakeTheFailurePathAndAreKept) {
    struct Case {
        std::string body;
        int status;
        std::string outcs;  // what the payment log keeps as the reply
        std::string code;   // what the payment reply was read as
    };
    // Cases: HTTP 500 and 302 give a failure text as OUTCS0. A wrong root element and a truncated
    // Resp read as code 9999. A Resp without RespCode reads as "". A 300000-byte body is kept as
    // its first 2000 bytes.
    const std::vector<Case> cases = {
        {"oops", 500, "连接服务失败!,错误信息:HTTP 500", "9999"},
        {"<Error><RespCode>10000</RespCode></Error>", 200,
         "<Error><RespCode>10000</RespCode></Error>", "9999"},
        {"<Resp><RespCode>10000", 200, "<Resp><RespCode>10000", "9999"},
        {"<Resp><RespMessage>?</RespMessage></Resp>", 200,
         "<Resp><RespMessage>?</RespMessage></Resp>", ""},
        {std::string(300000, 'x'), 200, std::string(2000, 'x'), "9999"},
        // Redirects are not followed: the platform's host is the configured one.
        {"", 302, "连接服务失败!,错误信息:HTTP 302", "9999"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcs.substr(0, 40));
        PlatformPeer peer;
        peer.reply(kPing, "SUCCESS");
        peer.reply(kPay, c.body, c.status);
        peer.reply(kQuery, resp("10000", "<TradeResult>0</TradeResult>"));
        peer.reply(kCancel, resp("10000"));
        TJyxx.serveraddr = peer.url("");
        const std::string serial = "JK003" + std::to_string(n++);
        jk_order(serial);
        EXPECT_FALSE(pay(serial));
        EXPECT_EQ(header(serial, "OUTCS0"), c.outcs);
        // The order was then queried (not paid: TradeResult 0) and cancelled.
        EXPECT_EQ(header(serial, "BZ0000"),
                  "网络连接:SUCCESS->接口交互:" + c.code + "->交款查询:10000|0|->撤销订单:10000");
        EXPECT_EQ(header(serial, "ZXZTBZ"), "4");
        EXPECT_THAT(message_.str(), StartsWith("撤销订单成功:"));
    }
}

TEST_F(Jkzl, SimulationAnswersWithoutThePlatform) {
    struct Case {
        double method;
        const char* error;
        bool result;
        const char* code;
        const char* order_id;
    };
    // Method 24 gets a canned OrderId while 8 gets none. With PAY_Virtual_Error "Y", method 25's
    // failing reply is queried and the canned query reports it paid.
    const std::vector<Case> cases = {
        {24, "N", true, "10000", "健康之路_平台流水号"},
        {8, "N", true, "10000", ""},
        // A failing reply is queried, and the canned query says paid.
        {25, "Y", true, "10000", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        TJyxx.PAY_Virtual_Open = "Y";
        TJyxx.PAY_Virtual_Error = c.error;
        TJyxx.ZFFS00 = c.method;
        const std::string serial = "JKMN0" + std::to_string(n++);
        jk_order(serial);
        EXPECT_EQ(pay(serial), c.result);
        EXPECT_EQ(code_, c.code);
        EXPECT_EQ(returned(serial, "OrderId"), c.order_id);
    }
    EXPECT_TRUE(peer_.requests().empty());
    // The third case's trail shows the simulated ping, the failing code -10000 and the canned
    // query.
    EXPECT_EQ(header("JKMN02", "BZ0000"), "网络连接:success->接口交互:-10000->交款查询:10000|1|");
}

TEST_F(Jkzl, ReplyThatIsNotUtf8IsStillRecorded) {
    // RespMessage holds bytes that are not valid UTF-8; the code and OrderId are still read and
    // stored.
    peer_.reply(kPay,
                "<Resp><RespCode>10000</RespCode><RespMessage>\xff\xfe\xc0</RespMessage>"
                "<OrderId>PT9</OrderId></Resp>");
    jk_order("JK0060");
    EXPECT_TRUE(pay("JK0060"));
    EXPECT_EQ(header("JK0060", "JKXYBM"), "10000");
    EXPECT_EQ(returned("JK0060", "OrderId"), "PT9");
    EXPECT_THAT(log(), HasSubstr("平台流水号(OrderId):[PT9]"));
}

TEST_F(Jkzl, SlowPlatformTimesOutIntoTheFailurePath) {
    httplib::Server slow;
    // Returns a handler that always answers with the given body.
    auto answer = [](std::string body) {
        return [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/plain; charset=utf-8");
        };
    };
    slow.Get("/Hos-faceToface/pay/ping.do", answer("SUCCESS"));
    slow.Post("/Hos-faceToface/pay/payFaceToFace.do",
              [](const httplib::Request&, httplib::Response& res) {
                  // Sleeps 1500 ms, longer than the 300 ms timeout set below, so the pay request
                  // times out.
                  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                  res.set_content(resp("10000"), "text/plain");
              });
    slow.Post("/Hos-faceToface/pay/orderDetail.do",
              answer(resp("10000", "<TradeResult>0</TradeResult>")));
    slow.Post("/Hos-faceToface/pay/reverseOrder.do", answer(resp("10000")));
    // Binding first gives the port before the server thread listens; the wait loop keeps the call
    // from racing the listener.
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread server([&] { slow.listen_after_bind(); });
    while (!slow.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    setenv("PAXTIDE_JKZLDMF_TIMEOUT_MS", "300", 1);
    TJyxx.serveraddr = "http://127.0.0.1:" + std::to_string(port);
    jk_order("JK0050");
    EXPECT_FALSE(pay("JK0050"));
    // The timeout is removed and the server stopped and joined before the database checks, so no
    // handler thread outlives the test.
    unsetenv("PAXTIDE_JKZLDMF_TIMEOUT_MS");
    slow.stop();
    server.join();
    EXPECT_THAT(header("JK0050", "OUTCS0"), StartsWith("连接服务失败!,错误信息:"));
    // A timeout reads as code 9999 and takes the query-then-cancel path.
    EXPECT_THAT(header("JK0050", "BZ0000"), HasSubstr("->接口交互:9999->交款查询:10000|0|"));
    EXPECT_EQ(header("JK0050", "ZXZTBZ"), "4");
    const auto boxes = ui::transcript().of_kind(ui::EntryKind::message);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, "调用接口Post异常!");
}

TEST_F(Jkzl, PaymentDetailSwitchesDecideWhetherThePlatformIsReached) {
    // The detail switches, as a hospital's database has them.
    for (const char* column : {"MZCZQY", "MZYLTK", "ZYCZQY", "ZYYLTK"}) {
        // Adds the switch columns, which the test schema does not have.
        db::exec(db_, std::string("alter table BM_ZFFSMX add column ") + column + " char(1)");
    }
    // MZCZQY '0' on D24OFF and '1' on D24ON. D8ON has both MZCZQY and MZYLTK set to '1'.
    db::exec(db_,
             "insert into BM_ZFFSMX (ZFMXBH, ZFFSBH, MZCZQY, MZYLTK) values "
             "('D24OFF', 24, '0', '0'), ('D24ON', 24, '1', '0'), ('D8ON', 8, '1', '1')");
    // Bills 901 and 902 link the paid orders below to their detail rows, through DJH000 and
    // ZFMXBH.
    db::exec(db_,
             "insert into SF_BRJFB0 (DJH000, BRID00, ZFMXBH) values (901, 100001, 'D24OFF'), "
             "(902, 100001, 'D8ON')");
    db::exec(db_,
             "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JFBZ00, DJH000) values "
             "('PAID24', 100001, '0', '0', 901), ('PAID8', 100001, '0', '0', 902)");
    db::exec(db_, "COMMIT");
    struct Case {
        double method;
        const char* direction;
        const char* detail;
        const char* refunded;
        const char* virtual_open;
        const char* expected;
    };
    // Method 24 gives "N" unless its detail has MZCZQY '0'. Method 8 gives "Y" unless D8ON
    // applies, and method 3 gives "Y" even with D8ON. Refunds follow the paid order's detail,
    // PAID24 to D24OFF and PAID8 to D8ON. PAY_Virtual_Open "Y" gives "Y" in every case.
    const std::vector<Case> cases = {
        {24, "0", "", "", "", "N"},       {24, "0", "NOROW", "", "", "N"},
        {24, "0", "D24OFF", "", "", "Y"}, {24, "0", "D24ON", "", "", "N"},
        {8, "0", "", "", "", "Y"},        {8, "0", "D8ON", "", "", "N"},
        {3, "0", "D8ON", "", "", "Y"},    {24, "1", "", "PAID24", "", "Y"},
        {8, "1", "", "PAID8", "", "N"},   {24, "0", "D24ON", "", "Y", "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + c.direction + c.detail + c.refunded);
        TJyxx.ZFFS00 = c.method;
        TJyxx.JFBZ00 = c.direction;
        TJyxx.ZFMXBH = c.detail;
        TJyxx.TKDDH0 = c.refunded;
        TJyxx.PAY_Virtual_Open = c.virtual_open;
        EXPECT_EQ(channels::Get_SFMNJH(main().QryTemp03), c.expected);
    }
}

// Wrappers for the stand-alone query and cancellation entries, which share the pay entry's
// argument order.
class JkzlOrders : public Jkzl {
  protected:
    bool query(const std::string& serial) {
        return channels::Exe_JKZLDMF_PAY_JYCX(main().QryTemp01, main().QryTemp02, main().QryTemp03,
                                              serial, code_, message_, reply_);
    }
    bool cancel(const std::string& serial) {
        return channels::Exe_JKZLDMF_PAY_DDCX(main().QryTemp01, main().QryTemp02, main().QryTemp03,
                                              serial, code_, message_, reply_);
    }
};

TEST_F(JkzlOrders, StandAloneQueryJudgesByPaymentResultOrRefundState) {
    peer_.reply(kQuery, resp("10000",
                             "<TradeResult>1</TradeResult><TradeState>TRADE_SUCCESS"
                             "</TradeState>"));
    jk_order("JK0040");
    ASSERT_TRUE(query("JK0040"));
    EXPECT_EQ(message_,
              "查询状态:[10000->订单查询成功] 交易状态:[TRADE_SUCCESS->支付宝交易支付成功]"
              " 支付结果:[1->支付成功] 其它信息:[平台说明]");
    const auto posts = posts_to(kQuery);
    ASSERT_EQ(posts.size(), 1u);
    // The stand-alone query posts the order's rows, so it starts with the row value JK0001.
    EXPECT_THAT(posts[0].body, StartsWith("hisOrderId=JK0001&authCode="));
    EXPECT_EQ(header("JK0040", "JKXYBM"), "10000");
    EXPECT_EQ(header("JK0040", "QDZTBM"), "TRADE_SUCCESS");
    EXPECT_EQ(returned("JK0040", "OrderId"), "PT9");
    EXPECT_THAT(log(), HasSubstr("查询订单号:["));

    TJyxx.JFBZ00 = "1";
    // A refund order uses the refund query, and OrderState 0 fails it with ZFZTBM "0".
    peer_.reply(kRefundQuery, resp("10000", "<OrderState>0</OrderState>"));
    jk_order("JK0041");
    EXPECT_FALSE(query("JK0041"));
    EXPECT_EQ(message_,
              "查询状态:[10000->订单查询成功] 退款状态:[0->退款失败] 其它信息:[平台说明]");
    EXPECT_EQ(header("JK0041", "ZFZTBM"), "0");

    // A configured refund-query address, answering with something else.
    TJyxx.JKZL_MZ_05 = peer_.url("/elsewhere");
    peer_.reply("POST /elsewhere", "not xml");
    jk_order("JK0042");
    EXPECT_FALSE(query("JK0042"));
    EXPECT_EQ(code_, "8888");
    EXPECT_THAT(message_.str(), HasSubstr("健康之路当面付解析订单查询返回xml异常!"));
}

// The stand-alone query counts a payment made only when the query itself
// succeeded and its channel state does not say otherwise.
TEST_F(JkzlOrders, StandAloneQueryThatContradictsItselfIsNoPayment) {
    struct Case {
        std::string more;
        std::string code;
        bool paid;
    };
    // A payment counts only when the query code is 10000 and TradeState does not say otherwise:
    // SUCCESS passes, NOTPAY does not.
    const std::vector<Case> cases = {
        {"<TradeResult>1</TradeResult><TradeState>SUCCESS</TradeState>", "10000", true},
        {"<TradeResult>1</TradeResult><TradeState>SUCCESS</TradeState>", "40004", false},
        {"<TradeResult>1</TradeResult><TradeState>NOTPAY</TradeState>", "10000", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + c.more);
        PlatformPeer peer;
        peer.reply(kPing, "SUCCESS");
        peer.reply(kQuery, resp(c.code, c.more));
        TJyxx.serveraddr = peer.url("");
        const std::string serial = "JKQ0" + std::to_string(n++);
        jk_order(serial);
        EXPECT_EQ(query(serial), c.paid);
    }
}

TEST_F(JkzlOrders, StandAloneCancellationMarksBothOrders) {
    struct Case {
        std::string reply;
        bool result;
        std::string message;
    };
    const std::vector<Case> cases = {
        {resp("10000"), true, "撤销状态:[10000->订单撤销成功] 其它信息:[平台说明]"},
        {resp("-1"), false, "撤销状态:[-1->订单撤销失败] 其它信息:[平台说明]"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PlatformPeer peer;
        peer.reply(kPing, "SUCCESS");
        peer.reply(kCancel, c.reply);
        TJyxx.serveraddr = peer.url("");
        const std::string paid = "JKPAID" + std::to_string(n);
        const std::string serial = "JKCX0" + std::to_string(n++);
        // Both orders exist; CXDDH0 names the paid order being cancelled.
        jk_order(paid);
        jk_order(serial);
        TJyxx.CXDDH0 = paid;
        EXPECT_EQ(cancel(serial), c.result);
        EXPECT_EQ(message_, c.message);
        EXPECT_EQ(header(serial, "ZXZTBZ"), "4");
        // JKXYBM stores the reply's code, 10000 or -1.
        EXPECT_EQ(header(serial, "JKXYBM"), resp("10000") == c.reply ? "10000" : "-1");
        EXPECT_EQ(header(paid, "ZXZTBZ"), "4");
        // The original order gets ZXZTBZ "4" and the raw reply in DDCXCS, whatever the outcome.
        EXPECT_EQ(header(paid, "DDCXCS"), c.reply);
        EXPECT_THAT(log(), HasSubstr("撤销原订单号:[" + paid + "]"));
    }
}

}  // namespace
}  // namespace paxtide::testing
