// TBTPay against the fake "BytePlugin.QcScreenv1" plug-in.
#include "paxtide/channels/btpay/btpay_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "channel_fixture.h"

namespace paxtide::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Only "xml" rows enter the request XML; the "head" row (Operator) is left out. Amount's spaces
// are trimmed when sent. TradeNo is the returned row, with its own description.
const std::vector<Field>& bt_fields() {
    static const std::vector<Field> f = {
        {"xml", "HisTradeNo", "BT0001", "0"},
        {"xml", "Amount", " 12.50 ", "0"},
        {"xml", "PayType", "微信", "0"},
        {"head", "Operator", "1001", "0"},
        {"xml", "TradeNo", "", "1", 0, "平台流水号"},
    };
    return f;
}

class BtPay : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        plugin_ = install("libBytePlugin.QcScreenv1.so", "libBytePlugin.QcScreenv1.so");
    }
    bool pay(const std::string& serial) {
        // A new channel per call; QryTemp03 precedes QryTemp02.
        auto channel =
            channels::TBTPay::Create(main().QryTemp01, serial, main().QryTemp03, main().QryTemp02);
        return channel->pay(serial, code_, reply_, message_);
    }
    std::unique_ptr<fake::FakeVendor> plugin_;
    text::Counted code_, message_;
    std::string reply_;
};

// Only PayCode "1" succeeds. Any other PayCode, numeric or not, fails and becomes the code, and
// FailMsg ends the message. An empty reply fails with code "99999".
TEST_F(BtPay, RechargeRepliesTakeTheirPaths) {
    struct Case {
        std::string reply;
        bool result;
        const char* code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"<xml><PayCode>1</PayCode><FailMsg></FailMsg><TradeNo> T1 </TradeNo></xml>", true, "1",
         ""},
        {gbk("<xml><PayCode>-1</PayCode><FailMsg>余额不足</FailMsg></xml>"), false, "-1",
         "余额不足"},
        {"<xml><PayCode>0</PayCode></xml>", false, "0", ""},
        {"<xml><PayCode>paid</PayCode></xml>", false, "paid", ""},
        {"", false, "99999", "拜特支付接口返回报文为空!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own serial, so its order and returned rows stand apart.
        const std::string serial = "BT" + std::to_string(n++);
        SCOPED_TRACE(serial);
        order(serial, bt_fields());
        plugin_->reply("DoAction", c.reply);
        EXPECT_EQ(pay(serial), c.result);
        EXPECT_EQ(code_, c.code);
        EXPECT_EQ(message_, "[" + serial + "][100001_陈明].拜特支付.门诊.交款Recharge" + c.message);
        // The returned TradeNo " T1 " is trimmed to "T1", and it is written only on success.
        EXPECT_EQ(returned(serial, "TradeNo"), c.result ? "T1" : "");
    }
    // Checks the last request: the action name "Recharge", a newline, then the "xml" rows in row
    // order, converted from GBK for comparison.
    EXPECT_EQ(text::gbk_to_utf8(plugin_->request("DoAction")),
              "Recharge\n<xml><HisTradeNo>BT0001</HisTradeNo><Amount>12.50</Amount>"
              "<PayType>微信</PayType></xml>");
}

// A refund reads code and msg instead of PayCode and FailMsg.
TEST_F(BtPay, RefusedRefundRollsTheInHospitalRefundBack) {
    TJyxx.JFBZ00 = "1";
    order("BT0001", bt_fields());
    plugin_->reply("DoAction", gbk("<xml><code>-1</code><msg>交易失败</msg></xml>"));
    EXPECT_FALSE(pay("BT0001"));
    EXPECT_EQ(code_, "-1");
    EXPECT_EQ(message_,
              "[BT0001][100001_陈明].拜特支付.门诊.退款Refund失败, 返回信息(Message):[交易失败|"
              "院内优先退款已回滚]，请联系拜特支付平台！");
    // When the refund is refused, TQTK00 goes back to "0" and the message notes the rollback; on
    // success it stays "1".
    EXPECT_EQ(header("BT0001", "TQTK00"), "0");
    EXPECT_EQ(plugin_->request("DoAction").substr(0, 7), "Refund\n");

    order("BT0002", bt_fields());
    plugin_->reply("DoAction", gbk("<xml><code>1</code><msg>交易成功</msg></xml>"));
    EXPECT_TRUE(pay("BT0002"));
    EXPECT_EQ(message_, "[BT0002][100001_陈明].拜特支付.门诊.退款Refund交易成功");
    EXPECT_EQ(header("BT0002", "TQTK00"), "1");
}

// Simulated replies use the tag set of their direction: PayCode, HisTradeNo and FailMsg for
// payment, code, outTradeRefundNo and msg for refund.
TEST_F(BtPay, SimulatedSuccessUsesTheDirectionsOwnTags) {
    TJyxx.ZFFS00 = 3;
    order("BT0001", bt_fields());
    EXPECT_TRUE(pay("BT0001"));
    EXPECT_EQ(reply_,
              "<xml>  <PayCode>1</PayCode>    <HisTradeNo>4688772</HisTradeNo>  "
              "<FailMsg>交易成功</FailMsg></xml>");
    TJyxx.JFBZ00 = "1";
    order("BT0002", bt_fields());
    EXPECT_TRUE(pay("BT0002"));
    EXPECT_EQ(reply_,
              "<xml>  <code>1</code>    <outTradeRefundNo>4688772</outTradeRefundNo>  "
              "<msg>交易成功</msg></xml>");
    EXPECT_EQ(plugin_->calls("DoAction"), 0);
}

TEST_F(BtPay, PluginProblemsAreTold) {
    order("BT0001", bt_fields());
    // The third argument scripts a failing status of -1; "!throw" makes the fake raise instead of
    // answering.
    plugin_->reply("DoAction", "", -1);
    EXPECT_FALSE(pay("BT0001"));
    plugin_->reply("DoAction", "!throw");
    EXPECT_FALSE(pay("BT0001"));
    plugin_.reset();
    fs::remove(host_ / "libBytePlugin.QcScreenv1.so");
    EXPECT_FALSE(pay("BT0001"));
    EXPECT_THAT(messages(),
                ElementsAre("调用支付系统失败,请联系管理员！", "调用支付系统失败,请联系管理员！",
                            "无法调用支付系统,请检查是否注册了支付系统dll"));
    // No reply was logged, so OUTCS0 stays empty.
    EXPECT_EQ(header("BT0001", "coalesce(OUTCS0,'')"), "");
    // The reason reaches the message and the order's log.
    EXPECT_THAT(message_.str(), HasSubstr("无法调用支付系统,请检查是否注册了支付系统dll"));
    EXPECT_EQ(header("BT0001", "JKXYXX"), message_.str());
}

}  // namespace
}  // namespace paxtide::testing
