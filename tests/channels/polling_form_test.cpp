// TFrmPayWaiting on the virtual clock: its limits and cancel button, and the
// stop rule of every query style against the loopback platform, the fake YL
// library and a scripted channel.
#include "paxtide/forms/polling_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "channel_fixture.h"
#include "paxtide/channels/jkzldmf/jkzldmf_transport.h"
#include "platform_peer.h"

namespace paxtide::testing {
namespace {

using forms::TFrmPayWaiting;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A channel whose order-status queries answer the statuses given, in turn
// (the last repeats); query number `broken` raises.
class ScriptedChannel : public channels::IPayInterface {
  public:
    // Each status is returned by one query, in call order; `broken` names the query number that
    // throws instead. With the default 0 no query throws, because the memo checks below show the
    // numbers start at 1.
    explicit ScriptedChannel(std::vector<int> statuses, int broken = 0)
        : statuses_(std::move(statuses)), broken_(broken) {}
    // Never called by these tests; only order-status queries drive the waiting form.
    bool pay(std::string_view, text::Counted&, std::string&, text::Counted&) override {
        return false;
    }
    // Logs "查询" plus the query number to `lines` before it can throw, so a failed query still
    // appears in the memo and still counts in `calls`.
    int payQuery(std::string_view, int n, std::vector<std::string>& lines) override {
        ++calls;
        lines.push_back("查询" + std::to_string(n));
        if (n == broken_) throw std::runtime_error("链路中断");
        // Indexes by the call count and clamps at the last status, so the last one repeats. With
        // {1, 1, 2}, calls 1 and 2 get 1 and every later call gets 2.
        return statuses_[std::min<std::size_t>(calls - 1, statuses_.size() - 1)];
    }
    // The remaining overrides are stubs that the waiting form does not reach in these tests.
    int payQueryLast(std::string_view) override { return 0; }
    void get_AnalogData(int, std::string&) override {}
    void test() override {}
    bool SignIn(std::string&) override { return false; }
    // Counts every payQuery call, including one that throws, so tests can compare it with the
    // form's own Query_Num.
    int calls = 0;

  private:
    std::vector<int> statuses_;
    int broken_;
};

// What show() passes to the form. Direction "1" is the refund side (displayed as 退预交金); the
// default "0" is the charge side. `payer` stays empty except for the channel-object style.
struct Episode {
    std::string channel{};  // ZFQDBM
    std::string direction = "0";
    std::string address{};  // UrlStr
    std::vector<std::string> fields{};
    std::string request{};  // DDCXStr
    channels::PayInterfacePtr payer{};
};

// Fixture that runs the waiting form on the scenario's virtual clock and keeps the duration, query
// count and memo of the last episode.
class PollingForm : public ChannelDay {
  protected:
    // Sets the cancel-button wait to 30 seconds for tests that do not override it. The forms::
    // result globals outlive every form (see ParsedValuesSurviveBetweenEpisodes), so they are
    // cleared once per test, not per episode.
    void SetUp() override {
        ChannelDay::SetUp();
        TJyxx.DDCXQXDDSJ = "30";
        for (std::string* v : {&forms::Pay_JYCX_RespCode_Str, &forms::Pay_JYCX_RespCode_MC,
                               &forms::Pay_JYCX_RespMessage_Str, &forms::Pay_JYCX_TradeResult_Str,
                               &forms::Pay_JYCX_TradeResult_MC, &forms::Pay_JYCX_TradeState_Str,
                               &forms::Pay_JYCX_TradeState_MC, &forms::Pay_JYCX_OrderId_Str,
                               &forms::Pay_JYCX_TransactionId_Str, &forms::Pay_JYCX_OrderState_Str,
                               &forms::Pay_JYCX_OrderState_MC}) {
            v->clear();
        }
    }

    // Opens the form as a channel does and shows it until it closes.
    ui::ModalResult show(const Episode& e) {
        // A fresh form per episode; only the forms:: globals carry state from one show() to the
        // next.
        TFrmPayWaiting form;
        form.set_Pay_JYCX_XTDM00("5.0");
        form.set_Pay_JYCX_XTCSZ0("");
        form.set_Pay_JYCX_ZFQDBM(e.channel);
        form.set_Pay_JYCX_UrlStr(e.address);
        form.set_Pay_JYCX_DataList(e.fields);
        form.set_Pay_JYCX_DDCXStr(e.request);
        form.set_Pay_JYCX_MZZYBZ("0");
        form.set_Pay_JYCX_JFBZ00(e.direction);
        form.set_Pay_JYCX_ZFFSMC("微信扫码");
        form.set_Pay_JYCX_BZ0000("");
        form.set_Pay_JYCX_TQCS00("");
        form.set_Pay_JYCX_BRXM00("陈明");
        form.set_Pay_JYCX_BRID00("100001");
        form.set_Pay_JYCX_ZYID00("0");
        form.set_Pay_JYCX_JYJE00("12.50");
        form.set_Pay_JYCX_FKTM00("134567890123456789");
        form.set_Pay_JYCX_PTDDH0("PT01");
        form.set_Pay_JYCX_QDDDH0("QD01");
        form.FPayInterface = e.payer;
        // Setting the serial last matters: DisplayIsFilledWhenTheSerialIsSet shows that the
        // display fields are filled only at this call.
        form.set_Pay_JYCX_DDLSH0("PW0001");
        // Durations come from the virtual clock, so a wait of 123 simulated seconds costs no real
        // time.
        const std::int64_t started = scenario().clock().now_ms();
        const ui::ModalResult result = form.ShowModal();
        seconds_ = (scenario().clock().now_ms() - started) / 1000.0;
        queries_ = form.Query_Num;
        memo_ = form.Memo_CXRZ.lines();
        // Releases the form's reference to the channel so the test's pointer is the only one left.
        form.FPayInterface.reset();
        return result;
    }

    double seconds_ = 0;
    int queries_ = 0;
    std::vector<std::string> memo_;
};

// Before the serial is set the account field is still empty; setting it fills every display field
// from the values given so far.
TEST_F(PollingForm, DisplayIsFilledWhenTheSerialIsSet) {
    struct Case {
        const char* side;
        const char* direction;
        const char* account;
        const char* kind;
    };
    // Side and direction together pick the labels: "0"/"0" reads as the outpatient deposit being
    // charged, "1"/"1" as the inpatient deposit being refunded.
    for (const Case& c : std::vector<Case>{{"0", "0", "门诊预交金", "收预交金"},
                                           {"1", "1", "住院预交金", "退预交金"}}) {
        TFrmPayWaiting form;
        form.set_Pay_JYCX_MZZYBZ(c.side);
        form.set_Pay_JYCX_JFBZ00(c.direction);
        form.set_Pay_JYCX_ZFFSMC("支付宝扫码");
        form.set_Pay_JYCX_BRXM00("陈明");
        form.set_Pay_JYCX_JYJE00("12.50");
        form.set_Pay_JYCX_FKTM00("2801");
        form.set_Pay_JYCX_PTDDH0("PT01");
        EXPECT_EQ(form.ed_ZHLX00.text(), "");
        form.set_Pay_JYCX_DDLSH0("PW0001");
        EXPECT_EQ(form.ed_ZHLX00.text(), c.account);
        EXPECT_EQ(form.ed_CZLX00.text(), c.kind);
        EXPECT_EQ(form.ed_ZFFS00.text(), "支付宝扫码");
        EXPECT_EQ(form.ed_BRXM00.text(), "陈明");
        EXPECT_EQ(form.ed_DDLSH0.text(), "PW0001");
        EXPECT_EQ(form.ed_PTDDH0.text(), "PT01");
        EXPECT_EQ(form.ed_FKTM00.text(), "2801");
        EXPECT_EQ(form.ed_JYJE00.text(), "12.50");
        EXPECT_EQ(form.caption, "等待支付");
        EXPECT_EQ(form.width, 533);
        EXPECT_EQ(form.height, 273);
        EXPECT_FALSE(form.close_command_enabled);
        EXPECT_FALSE(form.Bt_QXZF.enabled);
        // Both timers tick every 100 ms. This is why a zero or empty cancel wait enables the
        // button at 100 ms in CancelButtonWaitsForTheConfiguredSeconds.
        EXPECT_EQ(form.Waiting_Timer.interval(), 100);
        EXPECT_EQ(form.Query_Timer.interval(), 100);
    }
}

TEST_F(PollingForm, QueriesEveryThreeSecondsUpToTheLimitOfTheDirection) {
    struct Case {
        const char* direction;
        int queries;
    };
    // The channel always answers 1 (still waiting), so only the limit ends the wait, with
    // mrCancel. Direction "0" stops after 41 queries, 41 × 3 = 123 s; direction "1" stops after 9,
    // which is 27 s.
    for (const Case& c : std::vector<Case>{{"0", 41}, {"1", 9}}) {
        SCOPED_TRACE(c.direction);
        auto channel = std::make_shared<ScriptedChannel>(std::vector<int>{1});
        EXPECT_EQ(show({.channel = "YJPAY", .direction = c.direction, .payer = channel}),
                  ui::mrCancel);
        EXPECT_EQ(channel->calls, c.queries);
        EXPECT_EQ(queries_, c.queries);
        EXPECT_DOUBLE_EQ(seconds_, 3.0 * c.queries);
    }
    // A channel without a query style only counts.
    EXPECT_EQ(show({.channel = "CASH"}), ui::mrCancel);
    EXPECT_EQ(queries_, 41);
    EXPECT_THAT(memo_, IsEmpty());
}

TEST_F(PollingForm, OtherDirectionsWaitUntilTheOperatorGivesUp) {
    auto channel = std::make_shared<ScriptedChannel>(std::vector<int>{1});
    // Direction "2" has no limit. The operator clicks cancel after 200000 ms and answers yes, so
    // the queries run every 3 s: 200 / 3 gives 66 whole queries.
    scenario().op().when_shown("TFrmPayWaiting").after(200000).click("Bt_QXZF");
    scenario().op().answer(ui::mrYes, "取消订单查询或等待病人支付");
    EXPECT_EQ(show({.channel = "YJPAY", .direction = "2", .payer = channel}), ui::mrCancel);
    EXPECT_EQ(channel->calls, 66);
    EXPECT_DOUBLE_EQ(seconds_, 200.0);
}

TEST_F(PollingForm, CancelButtonWaitsForTheConfiguredSeconds) {
    struct Case {
        std::string setting;
        std::int64_t still_disabled, enabled;
    };
    // With "30" the button is still disabled at 29900 ms and enabled at 30000 ms. With "" or "0"
    // it is enabled at the first 100 ms tick.
    for (const Case& c : std::vector<Case>{{"30", 29900, 30000}, {"", 50, 100}, {"0", 50, 100}}) {
        SCOPED_TRACE(c.setting);
        TJyxx.DDCXQXDDSJ = c.setting;
        auto expect = [](bool enabled) {
            return [enabled](ui::Form& f) {
                EXPECT_EQ(f.find<ui::Button>("Bt_QXZF").enabled, enabled);
            };
        };
        // Each after() offset counts from when the form is shown, not from the previous step. The
        // click at `enabled` therefore closes the form at exactly that time, as the check on
        // seconds_ confirms.
        scenario()
            .op()
            .when_shown("TFrmPayWaiting")
            .after(c.still_disabled)
            .run("disabled", expect(false))
            .after(c.enabled)
            .run("enabled", expect(true))
            .click("Bt_QXZF");
        scenario().op().answer(ui::mrYes, "取消等待");
        show({.channel = "CASH"});
        EXPECT_EQ(seconds_ * 1000, c.enabled);
    }
    // Every scripted step and answer was consumed by the three episodes.
    EXPECT_THAT(scenario().op().remaining(), IsEmpty());
}

TEST_F(PollingForm, OperatorWhoSaysNoKeepsWaitingAndTheTitleBarCannotClose) {
    TJyxx.DDCXQXDDSJ = "0";
    // Statuses 1, 1, 2: the operator's "no" at 1000 ms leaves polling running, and the third
    // query's status 2 closes the form with mrOk.
    auto channel = std::make_shared<ScriptedChannel>(std::vector<int>{1, 1, 2});
    scenario().op().when_shown("TFrmPayWaiting").after(1000).click("Bt_QXZF");
    scenario().op().answer(ui::mrNo, "取消等待");
    EXPECT_EQ(show({.channel = "YJPAY", .payer = channel}), ui::mrOk);
    EXPECT_EQ(channel->calls, 3);
    const auto questions = ui::transcript().of_kind(ui::EntryKind::question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, "取消等待确认");
    EXPECT_EQ(questions[0].text,
              "该订单支付异常[是][否]取消订单查询或等待病人支付?[是]取消等待,[否]继续等待！");

    // The title-bar close is refused because close_command_enabled is false, and the refusal
    // surfaces as an exception from ShowModal.
    scenario().op().when_shown("TFrmPayWaiting").after(1000).close();
    EXPECT_THROW(show({.channel = "CASH"}), ui::RefusedAction);
}

TEST_F(PollingForm, ChannelObjectStyleStopsOnADefiniteStatus) {
    struct Case {
        std::vector<int> statuses;
        ui::ModalResult result;
        int queries;
    };
    // Status 2 ends the wait with mrOk after two queries; -1 ends it with mrCancel after three.
    // The 1s in between keep the form waiting.
    for (const Case& c : std::vector<Case>{{{1, 2}, ui::mrOk, 2}, {{1, 1, -1}, ui::mrCancel, 3}}) {
        auto channel = std::make_shared<ScriptedChannel>(c.statuses);
        EXPECT_EQ(show({.channel = "YJPAY", .payer = channel}), c.result);
        EXPECT_EQ(channel->calls, c.queries);
        EXPECT_EQ(memo_.back(), "查询" + std::to_string(c.queries));
    }
    // A query that raises stays inside the form.
    auto broken = std::make_shared<ScriptedChannel>(std::vector<int>{1, 1, 2}, 1);
    EXPECT_EQ(show({.channel = "YJPAY", .payer = broken}), ui::mrOk);
    EXPECT_THAT(memo_, Contains("订单查询异常:链路中断"));
}

// Builds a JKZLDMF reply with a fixed message and ids plus one status member: TradeResult for a
// charge, OrderState for a refund.
std::string jkzl(const std::string& code, const std::string& member, const std::string& value) {
    return "<Resp><RespCode>" + code +
           "</RespCode><RespMessage>查询成功</RespMessage><OrderId>O1"
           "</OrderId><TransactionId>T1</TransactionId><" +
           member + ">" + value + "</" + member + "></Resp>";
}

TEST_F(PollingForm, JkzldmfStylePostsTheFormAndStopsOnItsRule) {
    PlatformPeer peer;
    // The peer answers "waiting" (-1) first and then "success" (1) to every later query, since its
    // last reply repeats.
    peer.reply("POST /pay/orderDetail.do", jkzl("10000", "TradeResult", "-1"));
    peer.reply("POST /pay/orderDetail.do", jkzl("10000", "TradeResult", "1"));
    const Episode pay{.channel = "JKZLPAY",
                      .address = peer.url("/pay/orderDetail.do"),
                      .fields = {"hisOrderId=PW0001", "operatorName=张三"}};
    EXPECT_EQ(show(pay), ui::mrOk);
    EXPECT_EQ(queries_, 2);
    // The data fields are joined with "&" and each value is percent-encoded as UTF-8 bytes.
    EXPECT_EQ(peer.requests().front().body, "hisOrderId=PW0001&operatorName=%E5%BC%A0%E4%B8%89");
    EXPECT_THAT(memo_,
                ::testing::IsSupersetOf(
                    {"开始-->循环订单查询:次数[1]", "查询状态:10000->订单查询成功",
                     "支付状态:-1->等待用户支付或用户支付中", "渠道状态:->未知返回码",
                     "返回信息:查询成功", "结束-->循环订单查询:次数[2]", "支付状态:1->支付成功"}));
    EXPECT_THAT(log(), HasSubstr("查询订单接口返回值:<Resp>"));

    // For a refund, OrderState 0 is shown as a failure but does not stop the wait: the query with
    // state 1 is the one that ends it, two queries in all.
    peer.reply("POST /refund", jkzl("10000", "OrderState", "0"));
    peer.reply("POST /refund", jkzl("10000", "OrderState", "1"));
    EXPECT_EQ(show({.channel = "JKZLPAY", .direction = "1", .address = peer.url("/refund")}),
              ui::mrOk);
    EXPECT_EQ(queries_, 2);
    EXPECT_THAT(memo_, Contains("退款状态:0->退款失败"));
}

TEST_F(PollingForm, JkzldmfTransportErrorIsToldAndJudgedOnTheLastValues) {
    PlatformPeer peer;
    // No reply is queued for "POST /gone", so the peer answers 404.
    const std::string address = peer.url("/gone");  // the peer answers 404
    forms::Pay_JYCX_TradeResult_Str = "-1";         // the last readable reply said "waiting"
    TJyxx.DDCXQXDDSJ = "0";
    // The answers are used in order: the two failed queries each show a message box, then the
    // operator cancels at 7000 ms and confirms. The preset -1 keeps the form waiting after each
    // failure.
    scenario().op().when_shown("TFrmPayWaiting").after(7000).click("Bt_QXZF");
    scenario().op().answer(ui::mrOk, "连接服务失败!,错误信息:HTTP 404");
    scenario().op().answer(ui::mrOk, "连接服务失败!,错误信息:HTTP 404");
    scenario().op().answer(ui::mrYes, "取消等待");
    EXPECT_EQ(show({.channel = "JKZLPAY", .address = address}), ui::mrCancel);
    EXPECT_EQ(queries_, 2);
    const auto boxes = ui::transcript().of_kind(ui::EntryKind::message);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "调用接口Post异常!");
    EXPECT_THAT(log(), HasSubstr("调用接口Post异常:HTTP 404"));
}

// JKZLXTKJK "Y" sends refund queries through the token gateway. The comma-separated orgCode has
// its spaces trimmed, as the posted appId and orgCode show.
TEST_F(PollingForm, RefundGatewayQueriesCarryAnAccessTokenAndTheSecretStaysUnlogged) {
    PlatformPeer peer;
    TJyxx.JKZLXTKJK = "Y";
    TJyxx.JFBZ00 = "1";
    TJyxx.orgCode = "app1, secret1 ,org1";
    TJyxx.serveraddr_tk = peer.url("");
    peer.reply("POST /refund/refund/getToken.do", R"({"code":0,"access_token":"TK1"})");
    peer.reply("POST /refund/wsgw/order/orderApi/QueryOrderState/call.do",
               jkzl("10000", "OrderState", "1"));
    // The peer records two requests: the token request first, then the order query, whose
    // Access_Token header carries the token from the first reply.
    const std::string address = channels::Get_JKZLDMF_Url(TJyxx.serveraddr, "1", "2");
    EXPECT_EQ(show({.channel = "JKZLPAY", .direction = "1", .address = address}), ui::mrOk);
    const auto calls = peer.requests();
    ASSERT_EQ(calls.size(), 2u);
    // app id, secret, organisation and the time of the request, in Base64.
    EXPECT_EQ(calls[0].body,
              "encrypt=YXBwMSxzZWNyZXQxLG9yZzEsMjAyNC0wMy0wNSAwOTowMDowMw%3D%3D&orgCode=org1&"
              "appId=app1");
    EXPECT_EQ(calls[1].access_token, "TK1");
    EXPECT_THAT(log(), HasSubstr("Token_orgCode(机构ID)=org1"));
    // Neither the secret nor the start of the encoded credential may reach the log.
    EXPECT_THAT(log(), Not(HasSubstr("secret1")));
    EXPECT_THAT(log(), Not(HasSubstr("YXBwMSxz")));
}

// 57 bytes are 19 groups of 3 bytes, which give exactly 76 characters and no break. With 58 bytes
// the 80 output characters are split as 76, CRLF, then 4, so substr(74) returns the last two
// characters of line one, the CRLF and the tail.
TEST(Base64Mime, BreaksTheLineAfterEverySeventySixCharacters) {
    EXPECT_EQ(channels::base64_mime(""), "");
    EXPECT_EQ(channels::base64_mime("ab"), "YWI=");
    const std::string full_line = channels::base64_mime(std::string(57, 'x'));
    EXPECT_EQ(full_line.size(), 76u);
    EXPECT_EQ(full_line.find('\r'), std::string::npos);
    const std::string wrapped = channels::base64_mime(std::string(58, 'x'));
    EXPECT_EQ(wrapped.substr(74), "h4\r\neA==");
}

TEST_F(PollingForm, ParsedValuesSurviveBetweenEpisodes) {
    PlatformPeer peer;
    peer.reply("POST /refund", jkzl("10000", "OrderState", "1"));
    // SetUp does not run between these two episodes, so OrderState keeps the "1" parsed from the
    // first reply.
    EXPECT_EQ(show({.channel = "JKZLPAY", .direction = "1", .address = peer.url("/refund")}),
              ui::mrOk);
    // The next episode's reply cannot be read: the last values judge it.
    peer.reply("POST /busy", "系统繁忙");
    // "系统繁忙" cannot be parsed, so the kept state 1 ends the wait after one query, and the raw
    // reply is stored in Pay_JYCX_OutStr_DDCX.
    EXPECT_EQ(show({.channel = "JKZLPAY", .direction = "1", .address = peer.url("/busy")}),
              ui::mrOk);
    EXPECT_EQ(queries_, 1);
    EXPECT_EQ(forms::Pay_JYCX_OrderState_Str, "1");
    EXPECT_EQ(forms::Pay_JYCX_OutStr_DDCX, "系统繁忙");
}

// Builds a GBK-encoded YL library reply with a result code, fixed order numbers and one
// trade_status.
std::string yl(const std::string& result, const std::string& state) {
    return gbk("<?xml version=\"1.0\" encoding=\"gbk\" ?><Pay><response><Header><result>" + result +
               "</result><errmsg>处理中</errmsg><out_trade_no>PT9</out_trade_no><trade_no>QD9"
               "</trade_no></Header><Body><trade_status>" +
               state + "</trade_status></Body></response></Pay>");
}

TEST_F(PollingForm, YlStyleAsksTheVendorLibrary) {
    struct Case {
        const char* direction;
        std::string first, second;  // the first reply keeps waiting
    };
    // Charge: result 01 with "ING" or "ing" keeps waiting, while "SUCC" or result "00" ends the
    // wait. Refund: "refund_fail" and "init" keep waiting, while "refund_success" and "Succ "
    // (mixed case, trailing space) end it.
    const std::vector<Case> cases = {
        {"0", yl("01", "ING"), yl("01", "SUCC")},
        {"0", yl("01", "ing"), yl("00", "ing")},
        {"1", yl("01", "refund_fail"), yl("01", "refund_success")},
        {"1", yl("01", "init"), yl("01", "Succ ")},
    };
    // Installs the fake vendor library under the name the YL style loads; the replies and requests
    // of its Pay_Trans calls are scripted and recorded through `client`.
    auto client = install("libpay_client.so", "libpay_client.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        client->reply("Pay_Trans", c.first);
        client->reply("Pay_Trans", c.second);
        EXPECT_EQ(
            show({.channel = "YLPAY", .direction = c.direction, .request = "<Pay>查询</Pay>"}),
            ui::mrOk);
        EXPECT_EQ(queries_, 2);
    }
    // The request text reaches the library GBK-encoded.
    EXPECT_EQ(client->request("Pay_Trans"), gbk("<Pay>查询</Pay>"));
    EXPECT_THAT(memo_, Contains("结果:01->失败"));
    EXPECT_EQ(forms::Pay_JYCX_OrderId_Str, "PT9");
    EXPECT_THAT(log(), HasSubstr("渠道流水号(trade_no):QD9"));

    // An unreadable reply clears the values: a pay no longer reads "ing".
    forms::Pay_JYCX_TradeResult_Str = "ing";
    client->reply("Pay_Trans", "garbage");
    EXPECT_EQ(show({.channel = "YLPAY"}), ui::mrOk);
    EXPECT_EQ(forms::Pay_JYCX_TradeResult_Str, "");
}

TEST_F(PollingForm, VmStyleGetsTheRequestAddress) {
    // In the VM style the request field is itself the full query address, sent as a GET with its
    // query string.
    PlatformPeer peer;
    peer.reply("GET /qroUP/pay/querystatus",
               R"({"result":"success","faildes":"","status":"2","id":"I1","channel_id":"C1"})");
    peer.reply("GET /qroUP/pay/querystatus", R"({"result":"success","status":"1","id":"I1"})");
    const std::string address = peer.url("/qroUP/pay/querystatus?system_id=PW0001&userid=H1");
    EXPECT_EQ(show({.channel = "VMPAY", .request = address}), ui::mrOk);
    EXPECT_EQ(queries_, 2);
    EXPECT_EQ(peer.requests().front().query, "system_id=PW0001&userid=H1");
    // Status 2 is shown as waiting and keeps the poll going; status 1 means paid and ends it.
    EXPECT_THAT(memo_, ::testing::IsSupersetOf({"返回结果(result):success->交易成功",
                                                "平台状态(status):2->等待支付", "平台流水号(id):I1",
                                                "渠道流水号(channel_id):C1",
                                                "平台状态(status):1->已支付"}));

    // A refund finished ("3") or accepted ("4") stops; no reply clears.
    peer.reply("GET /refund_querystatus", "");
    peer.reply("GET /refund_querystatus",
               R"({"result":"success","status":"4","out_trade_no":"R1"})");
    EXPECT_EQ(
        show({.channel = "QROF", .direction = "1", .request = peer.url("/refund_querystatus")}),
        ui::mrOk);
    EXPECT_EQ(queries_, 2);
    EXPECT_THAT(memo_, Contains("平台状态(status):->未知"));
    EXPECT_THAT(memo_, Contains("平台流水号(out_trade_no):R1"));
}

// The peer keys canned replies by method and path only, so the GET for "/rb?wsdl" receives the
// WSDL queued for "GET /rb".
TEST_F(PollingForm, RbStyleCallsTheWebService) {
    PlatformPeer peer;
    peer.serve_wsdl("/rb", "WindowPayWebServiceImplV2Service", "WindowPayWebServiceImplV2Port",
                    "http://rb.example/");
    auto rb = [](const std::string& code) {
        return "<response><result>SUCCESS</result><message>ok</message><data><code>" + code +
               "</code><code_message>" + code +
               "_MSG</code_message><trade_no>T1</trade_no>"
               "<wt_trade_no>W1</wt_trade_no></data></response>";
    };
    peer.soap_reply("/rb", "qryPayStatus", rb("USERPAYING"));
    peer.soap_reply("/rb", "qryPayStatus", rb("SUCCESS"));
    TJyxx.serveraddr = peer.url("/rb?wsdl");
    EXPECT_EQ(show({.channel = "RBPAY", .request = "<request><biz_id>PW0001</biz_id></request>"}),
              ui::mrOk);
    EXPECT_EQ(queries_, 2);
    const auto calls = peer.requests();
    // Each query fetches the WSDL and then posts the call, so two queries produce four requests,
    // and index 1 is the first SOAP call.
    ASSERT_EQ(calls.size(), 4u);  // WSDL and call, twice
    // The SOAPAction is the WSDL namespace followed by the operation name, inside double quotes.
    EXPECT_EQ(calls[1].soap_action, "\"http://rb.example/qryPayStatus\"");
    // The request XML travels XML-escaped as the text of inputStr.
    EXPECT_THAT(calls[1].body, HasSubstr("<inputStr>&lt;request&gt;&lt;biz_id&gt;PW0001"));
    EXPECT_THAT(memo_, ::testing::IsSupersetOf(
                           {"返回结果(Code):USERPAYING->USERPAYING_MSG",
                            "平台状态(code_message):USERPAYING_MSG->", "错误信息(message):ok",
                            "渠道流水号(wt_trade_no):W1", "平台流水号(trade_no):T1"}));

    // A refund waits for SUCCESS; a fault gives an empty reply, which a pay
    // takes as an answer.
    peer.soap_reply("/rb2", "qryRefund", rb("FAIL"));
    peer.soap_reply("/rb2", "qryRefund", rb("SUCCESS"));
    peer.serve_wsdl("/rb2", "WindowPayWebServiceImplV2Service", "WindowPayWebServiceImplV2Port",
                    "http://rb.example/");
    TJyxx.serveraddr = peer.url("/rb2?wsdl");
    // For a refund, FAIL keeps the wait going and SUCCESS ends it after two queries.
    EXPECT_EQ(show({.channel = "RBZF", .direction = "1"}), ui::mrOk);
    EXPECT_EQ(queries_, 2);

    // A canned HTTP 500 SOAP fault leaves an empty reply: the preset USERPAYING is cleared and the
    // charge stops after one query.
    peer.reply("POST /rb3",
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><soap:Fault><faultstring>down</faultstring></soap:Fault>"
               "</soap:Body></soap:Envelope>",
               500, "text/xml");
    peer.serve_wsdl("/rb3", "WindowPayWebServiceImplV2Service", "WindowPayWebServiceImplV2Port",
                    "http://rb.example/");
    TJyxx.serveraddr = peer.url("/rb3?wsdl");
    forms::Pay_JYCX_RespCode_Str = "USERPAYING";
    EXPECT_EQ(show({.channel = "RBPAY"}), ui::mrOk);
    EXPECT_EQ(queries_, 1);
    EXPECT_EQ(forms::Pay_JYCX_RespCode_Str, "");
    EXPECT_THAT(log(), HasSubstr("SOAP fault: down"));
}

TEST_F(PollingForm, UnderSimulationEveryFunctionStyleStopsAtOnce) {
    // With simulation on, no platform is contacted: every function style ends after its first
    // query with mrOk.
    TJyxx.PAY_Virtual_Open = "Y";
    struct Case {
        const char* channel;
        const char* direction;
    };
    for (const Case& c : std::vector<Case>{
             {"JKZLPAY", "0"}, {"JKZLPAY", "1"}, {"YLPAY", "0"}, {"VMPAY", "1"}, {"RBPAY", "0"}}) {
        SCOPED_TRACE(std::string(c.channel) + c.direction);
        EXPECT_EQ(show({.channel = c.channel, .direction = c.direction}), ui::mrOk);
        EXPECT_EQ(queries_, 1);
    }
    // The RBPAY case ran last, so the simulated TradeState comes from its reply.
    EXPECT_EQ(forms::Pay_JYCX_TradeState_Str, "模拟支付成功");  // the RB reply's code_message
}

}  // namespace
}  // namespace paxtide::testing
