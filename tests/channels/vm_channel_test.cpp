// The VM channel against a scripted platform on loopback: the payment as a
// GET whose query string carries the order's fields (digested, enciphered
// or encoded as each row says), the waiting payer with its final query, the
// order the platform leaves open (it cannot be cancelled), refunds with the
// outpatient hold, the stand-alone query, simulation, and a platform that is
// down or answers garbage.
#include "paxtide/channels/vm/vm_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "channel_fixture.h"
#include "paxtide/channels/vm/vm_reply.h"
#include "platform_peer.h"

namespace paxtide::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The four paths the scripted peer answers. gets() filters recorded requests by exact path, so a
// test can count pay, query, refund and refund-query calls separately.
constexpr const char* kPay = "/qroUP/zhifu/pay";
constexpr const char* kRefund = "/qroUP/pay/refund";
constexpr const char* kQuery = "/qroUP/pay/querystatus";
constexpr const char* kRefundQuery = "/qroUP/pay/refund_querystatus";

// Builds a reply in the shape the channel reads: result and faildes are always present, with fixed
// id and channel_id serials that tests later expect written back. Status is added only when given,
// so vm("success") has no status member at all. Example: vm("fail", "", "x") gives
// {"result":"fail","faildes":"x","id":"VM-PT-1","channel_id":"VM-QD-1"}.
std::string vm(const std::string& result, const std::string& status = "",
               const std::string& faildes = "平台说明") {
    std::string json = "{\"result\":\"" + result + "\",\"faildes\":\"" + faildes +
                       "\",\"id\":\"VM-PT-1\",\"channel_id\":\"VM-QD-1\"";
    if (!status.empty()) json += ",\"status\":\"" + status + "\"";
    return json + "}";
}

// A channel day whose server address is the loopback peer, so every request a test causes lands in
// peer_ and can be inspected afterwards.
class Vm : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        // The base address has an empty path and the channel appends kPay and the others to it.
        // Tests that need a fresh script or no listener at all replace it.
        TJyxx.serveraddr = peer_.url("");
        // With JKZXZTBZ "Y" the payment goes ahead; NothingIsSentWithoutTheDispatchersConsent sets
        // "N" and expects no request.
        TJyxx.JKZXZTBZ = "Y";
        TJyxx.ZFQDBM = "VMPAY";
        TJyxx.appid = "APP-MZ";
        TJyxx.POS_IP = "10.0.0.8";
        TJyxx.FKTM00 = "134567890123456789";
        TJyxx.VMPAY_KEY = "QRVM";
        // Simulation is off and both simulated-method lists are "0", so by default every payment
        // reaches the peer; SimulationSwitchesAnswerWithoutThePlatform varies these switches.
        TJyxx.PAY_Virtual_Open = "N";
        TJyxx.MZMLZFFS = "0";
        TJyxx.ZYMLZFFS = "0";
        TJyxx.MZ_PAY_TKMSCS = "N";
    }
    // The order's rows: plain, digested ("M"), enciphered ("D"), encoded
    // ("Y"), the password and the two returned serials.
    void vm_order(const std::string& serial) {
        // Rows are group, key, value, direction. Direction "0" rows are sent. "1" (id) is only
        // filled from the reply. "2" (channel_id) is both sent, with an empty value, and filled
        // back, as the expected query string and returned() checks show.
        order(serial, {
                          {"param", "system_id", serial, "0"},
                          {"param", "userid", "APP-MZ", "0"},
                          {"param", "amount", "12.50", "0"},
                          {"param", "authCode", "134567890123456789", "0"},
                          {"param", "password", "", "0"},
                          {"param", "sign", "APP-MZ", "0"},
                          {"param", "name", "张三 & co", "0"},
                          {"param", "id", "", "1"},
                          {"param", "channel_id", "", "2"},
                      });
        // SFJM00 is set by field key after order() has written the rows, so these updates must
        // come after it. The COMMIT happens before the channel reads the rows.
        db::exec(db_, "update BM_ZFRZMX set SFJM00='D' where ZDBM00='authCode'");
        db::exec(db_, "update BM_ZFRZMX set SFJM00='M' where ZDBM00='sign'");
        db::exec(db_, "update BM_ZFRZMX set SFJM00='Y' where ZDBM00='name'");
        db::exec(db_, "COMMIT");
    }
    // The three outputs are overwritten on each call, so a test reads code_, message_ and reply_
    // straight after the pay() it is checking.
    bool pay(const std::string& serial) {
        return channels::Exe_YN_PAY(main().QryTemp01, main().QryTemp02, main().QryTemp03, serial,
                                    code_, message_, reply_);
    }
    // Matches path, which holds no query string; the full URL as sent, query included, is in
    // target.
    std::vector<PlatformPeer::Request> gets(const std::string& path) const {
        std::vector<PlatformPeer::Request> out;
        for (const auto& r : peer_.requests()) {
            if (r.method == "GET" && r.path == path) out.push_back(r);
        }
        return out;
    }
    PlatformPeer peer_;
    text::Counted code_, message_;
    std::string reply_;
};

TEST_F(Vm, PaymentTakenAtOnceSendsTreatedFieldsAndIsRecorded) {
    peer_.reply(std::string("GET ") + kPay, vm("success", "", ""));
    vm_order("VM0001");
    ASSERT_TRUE(pay("VM0001"));
    EXPECT_EQ(code_, "success");
    EXPECT_EQ(message_, "交易成功");  // no faildes: the channel's own word
    // reply_ is the platform's body exactly as received.
    EXPECT_EQ(reply_, vm("success", "", ""));

    const auto sent = gets(kPay);
    ASSERT_EQ(sent.size(), 1u);
    // password: MD5 of key + serial + amount; authCode padded to 24 and
    // DES-enciphered with the key; sign digested with the key; name UTF-8
    // form-encoded; every value percent-encoded.
    EXPECT_EQ(sent[0].target,
              std::string(kPay) +
                  "?system_id=VM0001&userid=APP-MZ&amount=12.50"
                  "&authCode=b9e05dab6a7ad7d7d4dac694feaffbb40e49ff568e81fc08"
                  "&password=8FE5BFA81340C0EE713338863138B8E6"
                  "&sign=DB5D15D34148E401B9A6A932CAC3E7E7"
                  "&name=%E5%BC%A0%E4%B8%89+%26+co&channel_id=");
    // A result of success on the payment itself means the channel sends no status query.
    EXPECT_TRUE(gets(kQuery).empty());

    // OUTCS0 keeps the raw reply and JKXYBM the result. INCS00 keeps the whole URL including the
    // peer's base address, whereas target has only path and query.
    EXPECT_EQ(header("VM0001", "OUTCS0"), vm("success", "", ""));
    EXPECT_EQ(header("VM0001", "JKXYBM"), "success");
    EXPECT_THAT(header("VM0001", "INCS00"), StartsWith(peer_.url(kPay) + "?system_id=VM0001"));
    // id and channel_id come back from the reply into the direction 1 and 2 rows and are
    // journalled as an update of BM_ZFFSMX.
    EXPECT_EQ(returned("VM0001", "id"), "VM-PT-1");
    EXPECT_EQ(returned("VM0001", "channel_id"), "VM-QD-1");
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("返回码(result):[success] 名称:[交易成功] 返回信息(faildes):[交易成功]"
                                " 平台流水号(id):[VM-PT-1] 渠道流水号(channel_id):[VM-QD-1]"));
    EXPECT_THAT(text, HasSubstr("<<更新BM_ZFFSMX>>[id]:id=VM-PT-1"));
    EXPECT_THAT(text, HasSubstr(".Vomar支付平台.门诊.交款.begin"));
}

TEST_F(Vm, PayerStillPayingIsPolledAndTheFinalQueryDecides) {
    // A payment answered with fail but a message that the payer is still paying sends the channel
    // into waiting. The two scripted queries answer status 2 and then status 1.
    peer_.reply(std::string("GET ") + kPay, vm("fail", "", "用户支付中"));
    peer_.reply(std::string("GET ") + kQuery, vm("success", "2"));
    peer_.reply(std::string("GET ") + kQuery, vm("success", "1"));
    vm_order("VM0002");
    ASSERT_TRUE(pay("VM0002"));
    EXPECT_EQ(code_, "success");
    EXPECT_EQ(message_, "交易成功");
    EXPECT_EQ(TJyxx.FormState, "OK");
    const auto queries = gets(kQuery);
    ASSERT_EQ(queries.size(), 3u);  // two by the form, the last by the channel
    // The final query carries only system_id and userid, not the payment's other fields.
    EXPECT_EQ(queries[2].target, std::string(kQuery) + "?system_id=VM0002&userid=APP-MZ");
    EXPECT_EQ(header("VM0002", "JYCXBM"), "success");
    EXPECT_EQ(header("VM0002", "ZFZTBM"), "1");
    EXPECT_EQ(header("VM0002", "ZFZTMC"), "已支付");
    EXPECT_EQ(header("VM0002", "JKXYBM"), "success");
    // BZ0000 joins the final query's result, serials and status as key:value pairs separated by
    // '|'.
    EXPECT_EQ(header("VM0002", "BZ0000"),
              "result:success|id:VM-PT-1|channel_id:VM-QD-1|status:1");
    // Status 1 settled the order, so it is not marked unresolved with "3".
    EXPECT_NE(header("VM0002", "ZXZTBZ"), "3");
    EXPECT_THAT(log(), HasSubstr("弹出订单查询窗体状态:OK"));
}

// The platform has no cancellation: an order still open when the waiting
// ends, or whose query went unanswered, is left for the cashier to settle;
// only a status that says the payment failed fails it plainly.
TEST_F(Vm, OrderNotSettledWhenTheWaitingEndsIsLeftUnresolved) {
    // Each case builds its own peer, so scripted replies and request counts do not carry over, and
    // takes a distinct serial, VM0100, VM0101 and so on, so the header rows stay apart.
    struct Case {
        std::string query_reply;
        int query_status;
        bool unresolved;
    };
    const std::vector<Case> cases = {
        {vm("success", "2"), 200, true},     // still waiting
        {"<html>busy</html>", 200, true},    // unreadable
        {"", 503, true},                      // refused
        {vm("success", "0", "支付失败"), 200, false},  // definitely failed
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query_reply);
        PlatformPeer peer;
        peer.reply(std::string("GET ") + kPay, vm("fail", "", "用户支付中"));
        peer.reply(std::string("GET ") + kQuery, c.query_reply, c.query_status);
        TJyxx.serveraddr = peer.url("");
        const std::string serial = "VM010" + std::to_string(n++);
        vm_order(serial);
        // pay() returns false both for an unresolved order and for a plain failure; only the
        // outputs, code_ and ZXZTBZ, tell them apart.
        EXPECT_FALSE(pay(serial));
        int queries = 0;
        // Counts every request on the query path, the channel's own final query included.
        for (const auto& r : peer.requests()) queries += r.path == kQuery ? 1 : 0;
        if (c.unresolved) {
            // FormState "Cancel" means the waiting form closed without a settled status.
            EXPECT_EQ(TJyxx.FormState, "Cancel");
            EXPECT_EQ(queries, 42);  // 41 by the form, the channel's own
            EXPECT_EQ(code_, "unknown");
            EXPECT_THAT(message_.str(), StartsWith("交易结果未知:Vomar支付平台未确认订单[" +
                                                   serial + "]的结果"));
            EXPECT_EQ(header(serial, "ZXZTBZ"), "3");
        } else {
            // With status "0" the failure is definite: the message stays the payment's faildes,
            // while ZFZTMC is taken from the query's.
            EXPECT_EQ(code_, "fail");
            EXPECT_EQ(message_, "用户支付中");
            EXPECT_NE(header(serial, "ZXZTBZ"), "3");
            EXPECT_EQ(header(serial, "ZFZTMC"), "支付失败");
            EXPECT_EQ(header(serial, "JKXYBM"), "fail");
        }
    }
}

TEST_F(Vm, RefundHoldIsReleasedOnRefusalAndReportedWhenTheOutcomeIsOpen) {
    // JFBZ00 "1" makes pay() send a refund to kRefund and query it at kRefundQuery. MZ_PAY_TKMSCS
    // "Y" turns on the outpatient hold of the refunded amount.
    TJyxx.JFBZ00 = "1";
    TJyxx.MZ_PAY_TKMSCS = "Y";

    // Refused, and the query confirms it: the held amount goes back.
    peer_.reply(std::string("GET ") + kRefund, vm("fail", "", "余额不足"));
    peer_.reply(std::string("GET ") + kRefundQuery, vm("success", "0", "退款失败"));
    vm_order("VMTK01");
    EXPECT_FALSE(pay("VMTK01"));
    // A refusal that the refund query confirms as failed releases the hold: ZHDJZT "M", TKJYLX
    // "JD", and a release line with the order's amount in the log.
    EXPECT_EQ(TJyxx.ZHDJZT, "M");
    EXPECT_EQ(message_, "余额不足");
    EXPECT_EQ(header("VMTK01", "TKJYLX"), "JD");
    EXPECT_THAT(log(), HasSubstr("解冻->订单流水号:[VMTK01] 金额:[12.50]"));

    // Not refused outright: the amount stays held and the cashier is told.
    PlatformPeer other;
    // A second peer, so the first part's queued refund replies cannot answer this order.
    other.reply(std::string("GET ") + kRefund, vm("unknown", "", "处理中"));
    other.reply(std::string("GET ") + kRefundQuery, vm("success", "0", "退款失败"));
    TJyxx.serveraddr = other.url("");
    vm_order("VMTK02");
    EXPECT_FALSE(pay("VMTK02"));
    EXPECT_EQ(TJyxx.ZHDJZT, "Y");
    EXPECT_EQ(header("VMTK02", "TKJYLX"), "DJ");
    // The message is the platform's faildes, two spaces, then the hold notice. reply_ carries the
    // notice as well.
    EXPECT_EQ(message_, "处理中  提示信息:该笔交易失败,院内已冻结部分金额,请及时核对冲正!");
    EXPECT_THAT(reply_, HasSubstr("院内已冻结部分金额"));

    // A method whose refunds are never held: nothing to report.
    TJyxx.ZFFS00 = 8;
    // With PAY_Virtual_Error "Y" the exchange is simulated and answers as failed. The empty TKJYLX
    // shows that no hold was made for method 8.
    TJyxx.PAY_Virtual_Error = "Y";
    vm_order("VMTK04");
    EXPECT_FALSE(pay("VMTK04"));
    EXPECT_NE(TJyxx.ZHDJZT, "Y");
    EXPECT_EQ(message_, "模拟交易失败");
    EXPECT_EQ(header("VMTK04", "TKJYLX"), "");
}

TEST_F(Vm, RefundTakenIsQueriedByTheRefundAddressWhenOpen) {
    TJyxx.JFBZ00 = "1";
    // A refund left open ("unknown") is queried at the refund address. Both queries get status 3,
    // and the serials come from out_trade_no and trade_no, not id and channel_id, yet land in the
    // id and channel_id rows.
    peer_.reply(std::string("GET ") + kRefund, vm("unknown", "", "处理中"));
    peer_.reply(std::string("GET ") + kRefundQuery,
                R"({"result":"success","faildes":"","status":"3","out_trade_no":"VM-PT-9",)"
                R"("trade_no":"VM-QD-9"})");
    vm_order("VMTK03");
    ASSERT_TRUE(pay("VMTK03"));
    EXPECT_EQ(code_, "success");
    // Two refund queries are sent: one by the waiting form, then the channel's own final one.
    ASSERT_EQ(gets(kRefundQuery).size(), 2u);
    EXPECT_EQ(header("VMTK03", "ZFZTMC"), "已退款");
    EXPECT_EQ(returned("VMTK03", "id"), "VM-PT-9");
    EXPECT_EQ(returned("VMTK03", "channel_id"), "VM-QD-9");
}

TEST_F(Vm, PlatformDownOrAnsweringGarbageFailsWithItsReason) {
    struct Case {
        std::string reply;
        int status;
        std::string code, message;
    };
    // Cases cover an HTTP 500, a non-JSON body and an empty body with status 200. Only the message
    // prefix is compared, since details may follow it.
    const std::vector<Case> cases = {
        {"", 500, "error", "连接服务失败!,错误信息:HTTP 500"},
        {"not json at all", 200, "9999", "院内支付解析返回报文异常!"},
        {"", 200, "error", "接口返回异常:接口未正确返回信息!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + c.message);
        PlatformPeer peer;
        peer.reply(std::string("GET ") + kPay, c.reply, c.status);
        // The query finds the payment failed: the payment's reason stands.
        peer.reply(std::string("GET ") + kQuery, vm("success", "0"));
        // A fresh peer per case, so each case's pay and query replies are consumed by that case
        // alone.
        TJyxx.serveraddr = peer.url("");
        const std::string serial = "VM020" + std::to_string(n++);
        vm_order(serial);
        EXPECT_FALSE(pay(serial));
        EXPECT_EQ(code_, c.code);
        EXPECT_THAT(message_.str(), StartsWith(c.message));
        EXPECT_EQ(header(serial, "ZFZTMC"), "支付失败");
        EXPECT_NE(header(serial, "ZXZTBZ"), "3");
    }
    // Nobody listening: the request never left, so the payment is not
    // waited for.
    TJyxx.serveraddr = "http://127.0.0.1:1";
    vm_order("VM0299");
    EXPECT_FALSE(pay("VM0299"));
    EXPECT_EQ(code_, "error");
    EXPECT_THAT(message_.str(), StartsWith("连接服务失败!,错误信息:"));
    // SFJYCX staying "N" shows that no status query was made after the failed connection.
    EXPECT_EQ(TJyxx.SFJYCX, "N");
    EXPECT_NE(header("VM0299", "ZXZTBZ"), "3");
}

TEST_F(Vm, SimulationSwitchesAnswerWithoutThePlatform) {
    struct Case {
        double method;
        std::string list, open, error, query;
        bool simulated, paid;
    };
    // Fields are method, simulated-method list, PAY_Virtual_Open, PAY_Virtual_Error,
    // PAY_Virtual_Query, whether the exchange is simulated, and the expected pay() result.
    const std::vector<Case> cases = {
        {5, "0", "N", "N", "N", true, true},     // not a barcode: simulated
        {5, "3,5", "N", "N", "N", true, true},   // listed
        {24, "24", "N", "N", "N", false, true},  // barcodes reach the platform
        {24, "0", "Y", "N", "N", true, true},    // switched on
        {24, "0", "Y", "Y", "N", true, true},    // failed, then the query says paid
        {24, "0", "Y", "Y", "Y", true, false},   // failed, and the query says failed
    };
    // One scripted success, used by the single case that reaches the platform.
    peer_.reply(std::string("GET ") + kPay, vm("success"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(n));
        TJyxx.ZFFS00 = c.method;
        TJyxx.MZMLZFFS = c.list;
        TJyxx.PAY_Virtual_Open = c.open;
        TJyxx.PAY_Virtual_Error = c.error;
        TJyxx.PAY_Virtual_Query = c.query;
        // The request count is taken before each case because all cases share peer_; a simulated
        // case adds nothing to it.
        const std::size_t before = peer_.requests().size();
        const std::string serial = "VM030" + std::to_string(n++);
        vm_order(serial);
        EXPECT_EQ(pay(serial), c.paid);
        // SFMNJH records whether the exchange was simulated, whatever its result.
        EXPECT_EQ(TJyxx.SFMNJH, c.simulated ? "Y" : "N");
        EXPECT_EQ(peer_.requests().size(), before + (c.simulated ? 0 : 1));
    }
}

TEST_F(Vm, NothingIsSentWithoutTheDispatchersConsent) {
    // With JKZXZTBZ "N" the channel returns false, leaves code_ empty and sends nothing.
    TJyxx.JKZXZTBZ = "N";
    vm_order("VM0401");
    EXPECT_FALSE(pay("VM0401"));
    EXPECT_EQ(code_, "");
    EXPECT_TRUE(peer_.requests().empty());
}

TEST_F(Vm, StandAloneQueryReadsTheDirectionsOwnSerials) {
    // JFBZ00 "1" makes the stand-alone query use the refund-query address. Its message combines
    // the result, the status with its name, and faildes.
    TJyxx.JFBZ00 = "1";
    peer_.reply(std::string("GET ") + kRefundQuery,
                R"({"result":"success","faildes":"已退","status":"3","out_trade_no":"VM-PT-7",)"
                R"("trade_no":"VM-QD-7"})");
    vm_order("VMCX01");
    ASSERT_TRUE(channels::Exe_YN_PAY_DDCX(main().QryTemp01, main().QryTemp03, "VMCX01", code_,
                                          message_, reply_));
    EXPECT_EQ(code_, "success");
    EXPECT_EQ(message_,
              "接口返回状态:(成功:success 失败:fail):[success] 订单状态:[3(已退款)] "
              "提示信息:[已退]");
    // The platform serial from out_trade_no is kept in Dll_PTLSH0_DDCX.
    EXPECT_EQ(TJyxx.Dll_PTLSH0_DDCX, "VM-PT-7");
    EXPECT_EQ(gets(kRefundQuery).size(), 1u);
    EXPECT_EQ(header("VMCX01", "ZFZTMC"), "已退款");
    EXPECT_EQ(header("VMCX01", "JYCXBM"), "success");

    // A payment still waiting is not finished.
    TJyxx.JFBZ00 = "0";
    peer_.reply(std::string("GET ") + kQuery, vm("success", "2"));
    vm_order("VMCX02");
    EXPECT_FALSE(channels::Exe_YN_PAY_DDCX(main().QryTemp01, main().QryTemp03, "VMCX02", code_,
                                           message_, reply_));
    EXPECT_THAT(message_.str(), HasSubstr("订单状态:[2(等待支付)]"));
}

TEST(VmReply, MembersAreReadOnlyWhenNamedAndCutTo50) {
    // faildes of 80 characters is cut to 50, and a numeric status 1 reads as the text "1". A
    // missing id leaves has_id false; a top-level array and a cut-off object both give read false.
    const auto r = channels::vm::read_reply(
        R"({"result":"success","faildes":")" + std::string(80, 'x') + R"(","status":1})");
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.faildes, std::string(50, 'x'));
    EXPECT_EQ(r.status, "1");
    EXPECT_FALSE(r.has_id);
    EXPECT_FALSE(channels::vm::read_reply("[1,2]").read);
    EXPECT_FALSE(channels::vm::read_reply("{\"result\":").read);
}

}  // namespace
}  // namespace paxtide::testing
