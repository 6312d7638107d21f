// A ward's day with the wristband bedside cards: a nurse asks a vendor for
// the payment code an admission's wristband will carry; the order is
// registered, the vendor answers into its fields, the order is confirmed.
// The JKZL vendor over an HTTP form post, YHKJ through the platform client,
// QROVM through its SOAP service; each also simulated.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform_peer.h"
#include "side_services_fixture.h"

namespace flows {
namespace {

using paxtide::testing::PlatformPeer;
using ::testing::HasSubstr;
using ::testing::Not;

// The peer answers one scripted POST. The test checks the form body that was sent and that each
// element under the reply's Data is stored as a returned field of the order.
TEST_F(WristbandDay, JkzlPostsTheOrderAndKeepsTheQrCode) {
    PlatformPeer peer;
    const std::string reply =
        "<Resp><TransactionCode>T1</TransactionCode><RespCode>10000</RespCode><RespMessage>成功"
        "</RespMessage><Data><QRUrl>https://qr.example/1</QRUrl><OrderId>JK-9</OrderId>"
        "<QRPicUrl>https://qr.example/1.png</QRPicUrl><GuideId>G1</GuideId></Data></Resp>";
    // Only this route is scripted, and the vendor address below uses the same path so that the
    // form post reaches it.
    peer.reply("POST /wd", reply);
    vendor("JKZL", peer.url("/wd"));
    // PInData is the caller's own data. The checks below expect it in KCCS00 and not in JKQQCS.
    const auto out = service("2000", {{"PInData", "床位=12|护理站=3"}});
    // A success is result 1 with FReCode "true". The failures in the next test return 0 with
    // "false".
    ASSERT_EQ(out.result, 1) << output(out, "FERRMSG");
    EXPECT_EQ(output(out, "FReCode"), "true");
    const std::string serial = output(out, "FDDLSH0");
    // The caller's data is registered as the vendor's extension parameter,
    // not as a request.
    EXPECT_EQ(scalar("select KCCS00 from ZY_WDFCTK where DDLSH0='" + serial + "'"),
              "床位=12|护理站=3");
    // coalesce turns a null request column into an empty string, so this check passes whether the
    // column is null or empty.
    EXPECT_EQ(scalar("select coalesce(JKQQCS,'') from ZY_WDFCTK where DDLSH0='" + serial + "'"),
              "");
    ASSERT_EQ(peer.requests().size(), 1u);
    // The body is URL-encoded, so the patient's name arrives percent-encoded. The log check below
    // expects the same name in plain text.
    EXPECT_EQ(peer.requests()[0].body,
              "hisOrderId=" + serial +
                  "&hospitalId=450000001&inpatientNo=ZY2024002&patientId=100001&patientName=%E9%99"
                  "%88%E6%98%8E&operatorId=1002");
    // The failure test expects "0" from confirmed for an order that was registered but got no
    // usable reply.
    EXPECT_EQ(confirmed(serial), "1");
    EXPECT_EQ(returned(serial, "QRUrl"), "https://qr.example/1");
    EXPECT_EQ(returned(serial, "OrderId"), "JK-9");
    EXPECT_EQ(returned(serial, "QRPicUrl"), "https://qr.example/1.png");
    EXPECT_EQ(returned(serial, "GuideId"), "G1");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "10000");
    // The whole raw reply is kept on the order, besides the parsed fields.
    EXPECT_EQ(order_value(serial, "OUTCS0"), reply);
    const std::string log = wristband_log();
    EXPECT_THAT(log, HasSubstr("----------------------健康之路.腕带付床头卡.开始.整理报文数据"));
    EXPECT_THAT(log, HasSubstr("\r\n[请求服务地址]:" + peer.url("/wd") + "\r\n"));
    EXPECT_THAT(log, HasSubstr("[病人姓名]:patientName=陈明"));
    EXPECT_THAT(log,
                HasSubstr("健康之路腕带付床头卡接口返回值:RespCode:[10000] RespMessage:[成功]"));
}

// Each case gets a fresh peer and a close_next_message call before the failing service call. After
// the loop, the test expects exactly one message per case.
TEST_F(WristbandDay, JkzlRefusalsAndFailuresKeepTheRegisteredOrder) {
    struct Case {
        std::string what, reply;
        int status;
        std::string message;
    };
    // This reply carries a non-success RespCode and no RespMessage, and the expected error message
    // is the whole reply text.
    const std::string refusal = "<Resp><RespCode>20001</RespCode></Resp>";
    const std::vector<Case> cases = {
        {"refused without a message", refusal, 200, refusal},
        {"empty reply", "", 200, "健康之路腕带付床头卡返回报文为空!"},
        {"vendor error page", "<html>bad gateway</html>", 502,
         "健康之路腕带付床头卡解析返回xml异常!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlatformPeer peer;
        // The error page comes with status 502, yet the expected message is the XML-parsing one,
        // not one about the status.
        peer.reply("POST /wd", c.reply, c.status);
        vendor("JKZL", peer.url("/wd"));
        close_next_message();
        const auto out = service("2000");
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(output(out, "FReCode"), "false");
        EXPECT_EQ(output(out, "FERRMSG"), c.message);
        const std::string serial = output(out, "FDDLSH0");
        // The order row survives the failure but stays unconfirmed.
        EXPECT_EQ(confirmed(serial), "0") << "registered, not confirmed";
    }
    ASSERT_EQ(messages().size(), cases.size());
    // Only the first message is checked in detail; it carries the raw refusal reply.
    EXPECT_EQ(messages()[0].caption, "腕带付床头卡业务处理失败!");
    EXPECT_EQ(messages()[0].detail, refusal);
}

// With WDFCTK_BDMNCS on, each vendor's canned value is stored and the order confirmed, even though
// the address comes from closed_url.
TEST_F(WristbandDay, EveryVendorSimulatedIssuesItsCannedCode) {
    wristband("WDFCTK_BDMNCS", "Y");
    client();  // the platform client must be there, even simulated
    struct Case {
        std::string vendor, key, value;
    };
    const std::vector<Case> cases = {
        {"JKZL", "QRUrl", "健康之路腕带付床头卡_模拟_QRUrl"},
        {"YHKJ", "key", "Q7M2XK"},
        {"QROVM", "payUrl", "QroVomar腕带付床头卡_模拟_payUrl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        vendor(c.vendor, PlatformPeer::closed_url("/never"));
        const auto out = service("2000");
        ASSERT_EQ(out.result, 1) << output(out, "FERRMSG");
        const std::string serial = output(out, "FDDLSH0");
        // Each vendor keeps its canned value under its own key, so the key differs per case.
        EXPECT_EQ(returned(serial, c.key), c.value);
        EXPECT_EQ(confirmed(serial), "1");
    }
    // calls() counts the exchanges with the platform client, and the simulated YHKJ case must add
    // none.
    EXPECT_EQ(calls(), 0) << "no exchange with the platform client";
}

// The client is driven twice, in order: a set-up call carrying the configured address, appid and
// secret, then the trade call for the wristband code.
TEST_F(WristbandDay, YhkjSetsUpTheClientThenAsksForTheWristbandCode) {
    vendor("YHKJ", "http://yh.example/portal");
    wristband("Appid_ZY", "YH-ZY-01");
    wristband("Appsecret_ZY", "yh-zy-secret");
    // Scripted replies are consumed in call order: this one answers the set-up, the next one
    // answers the trade.
    reply(R"({"respCode":"000000","respMsg":"设置成功"})");
    reply(R"({"encryptType":"AES","param":{"key":"K9","url":"https://yh.example/pay?key=K9"},)"
          R"("respCode":"000000","respMsg":"处理成功","signType":"MD5"})");
    const auto out = service("2000");
    ASSERT_EQ(out.result, 1) << output(out, "FERRMSG");
    const std::string serial = output(out, "FDDLSH0");
    // request(0) and request(1) are the JSON documents handed to the client, in call order.
    ASSERT_EQ(calls(), 2);
    EXPECT_EQ(
        request(0),
        R"({"transType":"hop.trade.setinfo","param":{"serveraddr":"http://yh.example/portal",)"
        R"("appid":"YH-ZY-01","appsecret":"yh-zy-secret"}})");
    EXPECT_EQ(request(1), R"({"transType":"portal.wb.getWristbandCode","param":{"hisOrderNo":")" +
                              serial +
                              R"(","hospitalId":"450000001","inpatientNo":"ZY2024002",)"
                              R"("patientName":"陈明"}})");
    // The key and address come from the reply's param, the rest from its top.
    EXPECT_EQ(returned(serial, "key"), "K9");
    EXPECT_EQ(returned(serial, "url"), "https://yh.example/pay?key=K9");
    // encryptType is read from the reply's top level, not from param.
    EXPECT_EQ(returned(serial, "encryptType"), "AES");
    EXPECT_EQ(confirmed(serial), "1");
    const std::string log = wristband_log();
    EXPECT_THAT(log,
                HasSubstr("易惠腕带付床头卡接口返回值:RespCode:[000000] RespMessage:[处理成功]"));
    // The secret reaches the client in the set-up request but must not appear in the log.
    EXPECT_THAT(log, Not(HasSubstr("yh-zy-secret")));
}

// Each case resets the scripted client before queuing its replies, so calls() counts only that
// case. A refused set-up stops after one call, and an unreadable trade reply stops after two.
TEST_F(WristbandDay, YhkjFailuresSayWhichStepFailed) {
    vendor("YHKJ", "http://yh.example/portal");
    struct Case {
        std::string what;
        std::vector<std::string> replies;
        std::string message;
        int calls;
    };
    const std::vector<Case> cases = {
        {"set-up refused",
         {R"({"respCode":"100001","respMsg":"appid无效"})"},
         "调用libpayclient.so设置服务失败!",
         1},
        {"unreadable trade reply",
         {R"({"respCode":"000000"})", "<html/>"},
         "易惠腕带付床头卡解析返回异常!",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client().reset();
        for (const std::string& r : c.replies) reply(r);
        close_next_message();
        const auto out = service("2000");
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(output(out, "FERRMSG"), c.message);
        EXPECT_EQ(calls(), c.calls);
    }

    // A client without its entry point, or none at all (the scripted one is
    // let go first: its file is replaced).
    client_.reset();
    // client_ was released first so that the library file can be removed before the fake without
    // an entry point is installed.
    fs::remove(host_ / kClientFile);
    install_fake(std::string(FAKE_VENDOR_DIR) + "/libpayclient_noentry.so", kClientFile);
    close_next_message();
    // The message names the missing entry point, payTrans.
    EXPECT_EQ(output(service("2000"), "FERRMSG"), "在libpayclient.so动态库中,未找到payTrans函数！");
    // With no file at all, a different message is expected than in the missing-entry case.
    fs::remove(host_ / kClientFile);
    close_next_message();
    EXPECT_EQ(output(service("2000"), "FERRMSG"),
              "未找到libpayclient.so请拷贝该文件到应用程序目录下!");
}

// The peer serves a WSDL and a SOAP handler, and the vendor address is the WSDL's URL. The order
// is passed as one JSON string argument to unifyExteriorPort.
TEST_F(WristbandDay, QrovmAsksItsSoapServiceWithTheOrderAsJson) {
    PlatformPeer peer;
    peer.serve_wsdl("/wdzf", "WdzfWsPort", "WdzfWsPortImplPort", "http://wdzf.example/");
    peer.soap_service("/wdzf", [](const std::string&, const std::string&) {
        // The first field is the string the operation returns; the second, empty here, is the
        // fault text used in the failure case below.
        return PlatformPeer::SoapAnswer{
            R"({"code":200,"msg":"成功","payUrl":"https://qv.example/p/1","orderNo":"QV-1"})", "",
            0, "String"};
    });
    vendor("QROVM", peer.url("/wdzf?wsdl"));
    const auto out = service("2000");
    ASSERT_EQ(out.result, 1) << output(out, "FERRMSG");
    const std::string serial = output(out, "FDDLSH0");
    const auto calls = peer.calls("unifyExteriorPort");
    ASSERT_EQ(calls.size(), 1u);
    // The expected SOAPAction header is an empty quoted string.
    EXPECT_EQ(calls[0].soap_action, "\"\"") << "the service takes no action";
    EXPECT_EQ(calls[0].argument, R"({"hisOrderNo":")" + serial +
                                     R"(","inpatientNo":"ZY2024002","patientName":"\u9648\u660e",)"
                                     R"("operatorName":"\u62a4\u58eb\u738b\u4e94"})");
    EXPECT_EQ(returned(serial, "payUrl"), "https://qv.example/p/1");
    EXPECT_EQ(returned(serial, "orderNo"), "QV-1");
    EXPECT_EQ(confirmed(serial), "1");

    // A fault is the vendor's failure, told to the nurse.
    peer.soap_service("/wdzf", [](const std::string&, const std::string&) {
        // A non-empty second field makes the peer answer with a SOAP fault. The handler is
        // replaced on the same path, so the vendor address set above still applies.
        return PlatformPeer::SoapAnswer{"", "床位不存在"};
    });
    close_next_message();
    const auto failed = service("2000");
    EXPECT_EQ(failed.result, 0);
    // The expected FERRMSG carries the operation name, the fault code and the fault text.
    EXPECT_EQ(output(failed, "FERRMSG"),
              "QroVomar腕带付床头卡调用服务异常:unifyExteriorPort: SOAP fault [soap:Server]: "
              "床位不存在");
}

}  // namespace
}  // namespace flows
