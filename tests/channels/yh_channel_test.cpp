// The YH channel against the scripted platform client: the set-up, then the
// trade of the order; the set-up a hospital does once and for all, the
// simulation switches, a set-up or trade the platform refuses, a client that
// is missing, and a trade the client took without a readable answer (left
// unresolved: the platform may have carried it out).
#include "paxtide/channels/yh/yh_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel_fixture.h"

namespace paxtide::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kEntry = "payTrans";

std::string answer(const std::string& code, const std::string& message,
                   const std::string& members = "") {
    return "{\"respCode\":\"" + code + "\",\"respMsg\":\"" + message + "\"" + members + "}";
}

class Yh : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        TJyxx.SFJYSZFW = "Y";
        TJyxx.SFMNJH = "N";
        TJyxx.PAY_Virtual_Open = "N";
        TJyxx.MZMLZFFS = "0";
        TJyxx.ZYMLZFFS = "0";
        TJyxx.serveraddr = "https://yh.example/pay";
        TJyxx.appid = "YH-APP";
        TJyxx.appsecret = "YH-SECRET";
        TJyxx.ZFQDBM = "YHPAY";
        TJyxx.COMMIT = "N";
        order("YH0001", {
                            {"param", "outTradeNo", "YH0001", "2"},
                            {"param", "totalAmount", "12.50", "2"},
                            {"param", "authCode", "134567890123456789", "0"},
                        });
    }
    fake::FakeVendor& client() {
        if (!client_) client_ = install("libpayclient.so", "libpayclient.so");
        return *client_;
    }
    // A reply of the client; its result is the reply's length, as the
    // client gives it.
    void reply(const std::string& text) {
        const std::string g = gbk(text);
        client().reply(kEntry, g, static_cast<int>(g.size()));
    }
    bool pay() {
        return channels::Exe_YH_PAY(main().QryTemp01, "YH0001", 3, code_, message_, reply_);
    }
    int calls() { return client_ ? client_->calls(kEntry) : 0; }
    std::string request(int index) { return text::gbk_to_utf8(client().request(kEntry, index)); }

    std::unique_ptr<fake::FakeVendor> client_;
    text::Counted code_, message_;
    std::string reply_;
};

TEST_F(Yh, SetUpThenTradeOfTheOrder) {
    const std::string paid =
        answer("000000", "交易成功", R"(,"outTradeNo":"YH0001","totalAmount":"12.5")");
    reply(answer("000000", "设置成功"));
    reply(paid);
    ASSERT_TRUE(pay()) << message_.str();
    EXPECT_EQ(code_, "000000");
    EXPECT_EQ(message_, "交易成功");
    EXPECT_EQ(reply_, paid);
    ASSERT_EQ(calls(), 2);
    EXPECT_THAT(request(0), StartsWith("{\"transType\":\"hop.trade.setinfo\",\"param\":{"
                                       "\"serveraddr\":\"https://yh.example/pay\""));
    EXPECT_EQ(request(1),
              "{\"transType\":\"hop.trade.pay\",\"param\":{\"outTradeNo\":\"YH0001\","
              "\"totalAmount\":\"12.50\",\"authCode\":\"134567890123456789\",\"extra\":\"\"},"
              "\"notes\":\"\"}");
    // The trade's request and reply are on the order.
    EXPECT_EQ(header("YH0001", "INCS00"), request(1));
    EXPECT_EQ(header("YH0001", "OUTCS0"), paid);
    EXPECT_EQ(header("YH0001", "JKXYBM"), "000000");
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr(".易惠支付平台.门诊.交款.begin"));
    EXPECT_THAT(text, HasSubstr("设置服务.返回信息:respCode=[000000]respMsg=[设置成功]"));
    EXPECT_THAT(text, HasSubstr("交易支付.返回信息:respCode=[000000]respMsg=[交易成功]"));
}

// What the switches leave to the client: the set-up a hospital has done
// once and for all (SFJYSZFW not "Y") is not repeated; a simulated exchange
// (the side's list of simulated methods, PAY_Virtual_Open) reaches nothing.
TEST_F(Yh, SwitchesDecideWhatReachesTheClient) {
    struct Case {
        std::string what;
        std::string setup_once, open, list;
        int calls;
    };
    const std::vector<Case> cases = {
        {"set up once and for all", "N", "N", "0", 1},
        {"method listed as simulated", "Y", "N", "3,24", 0},
        {"method not listed", "Y", "N", "3,5", 2},
        {"simulation on", "Y", "Y", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client().reset();
        TJyxx.SFJYSZFW = c.setup_once == "N" ? "" : "Y";
        TJyxx.PAY_Virtual_Open = c.open;
        TJyxx.MZMLZFFS = c.list;
        TJyxx.SFMNJH = "N";
        reply(answer("000000", "设置成功"));
        reply(answer("000000", "交易成功"));
        reply(answer("000000", "交易成功"));
        EXPECT_TRUE(pay()) << message_.str();
        EXPECT_EQ(code_, "000000");
        EXPECT_EQ(calls(), c.calls);
        if (c.calls == 0) {
            EXPECT_EQ(message_, "模拟支付成功");
        }
    }
    EXPECT_THAT(log(), HasSubstr("是否本地模拟(Y:是 N:否):[Y]ZFFS00:[24]MZMLZFFS:[3,24]pos:[3]"));
}

// Refusals and a client that cannot be called are failures the outputs
// explain; a trade the client took and answered with nothing readable may
// have been carried out, and the order is left unresolved.
TEST_F(Yh, FailuresSayWhyAndUnreadableTradesAreLeftUnresolved) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::string code;
        std::string message;
        bool unresolved;
    };
    const std::vector<Case> cases = {
        {"set-up refused", [&] { reply(answer("100001", "商户未开通")); }, "100001",
         "设置服务失败:商户未开通", false},
        {"client missing", [] {}, "9999", "设置服务失败:路径:", false},
        {"trade refused",
         [&] {
             reply(answer("000000", "设置成功"));
             reply(answer("200002", "余额不足"));
         },
         "200002", "余额不足", false},
        {"trade answered for another order",
         [&] {
             reply(answer("000000", "设置成功"));
             reply(answer("000000", "交易成功", R"(,"outTradeNo":"YH0999")"));
         },
         "UNRESOLVED", "outTradeNo应为[YH0001]实为[YH0999]", true},
        {"trade answered with garbage",
         [&] {
             reply(answer("000000", "设置成功"));
             reply("<html>502 Bad Gateway</html>");
         },
         "UNRESOLVED", "交易结果未知:易惠支付平台未确认订单[YH0001]", true},
        {"client throws on the trade",
         [&] {
             reply(answer("000000", "设置成功"));
             client().reply(kEntry, "!throw", 0);
         },
         "UNRESOLVED", "调用libpayclient.so异常！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client_.reset();
        std::filesystem::remove(host_ / "libpayclient.so");
        db::exec(db_, "update BM_ZFRZ00 set ZXZTBZ='0', JKXYXX=null where DDLSH0='YH0001'");
        c.arrange();
        EXPECT_FALSE(pay());
        EXPECT_EQ(code_, c.code);
        EXPECT_THAT(message_.str(), HasSubstr(c.message));
        EXPECT_EQ(header("YH0001", "ZXZTBZ"), c.unresolved ? "3" : "0");
    }
}

}  // namespace
}  // namespace paxtide::testing
