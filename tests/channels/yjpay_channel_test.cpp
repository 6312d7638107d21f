// TYJPay against the fake YjPayClient library: messages, replies, the
// polling form and the order close, refund preparation and release, the
// simulation form and what the operator is told when the library is wrong.
#include "paxtide/channels/yjpay/yjpay_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "channel_fixture.h"

namespace paxtide::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Rows for a full order. "main" rows go at the top level of the request, "param" rows into a param
// object, and "extra" rows into param.extra. "entity" rows with directions 1 and 2 are filled from
// the reply under the names shown in the journal. The list is static and shared, so a test that
// changes it copies it first.
const std::vector<Field>& yj_fields() {
    static const std::vector<Field> f = {
        {"main", "reqKey", "RK1", "0"},
        {"main", "resKey", "SK1", "0"},
        {"main", "version", "1.0", "0"},
        {"param", "mchId", "M100", "0"},
        {"param", "appId", "A200", "0"},
        {"param", "mchOrderNo", "YJ0001", "0"},
        {"param", "amount", "1250", "0"},
        {"param", "timeStamp", "20240305090000", "0"},
        {"param", "subject", " 门诊预交金 ", "0"},
        {"extra", "deviceNo", "D01", "0"},
        {"entity", "payOrderId", "", "1", 0, "平台订单号"},
        {"entity", "channelOrder", "", "2", 0, "渠道订单号"},
    };
    return f;
}

// A complete success: status 2, serials P9 and C9, merchant serial YJ0001, amount 1250, and an
// mchOrderTime that the journal stores as LSRQSJ.
constexpr const char* kPaid =
    R"({"errorcode":"0000","message":"","entity":{"status":2,"payOrderId":"P9","channelOrder":"C9","mchOrderNo":"YJ0001","amount":1250,"businessType":"MZ","mchOrderId":"M1","mchOrderTime":"20240305090001"}})";
// A waiting reply with no message and no channelOrder; its payOrderId P7 is what the later queries
// send.
constexpr const char* kWaiting = R"({"errorcode":"0000","entity":{"status":1,"payOrderId":"P7"}})";

// status_reply(s) answers errorcode 0000 with status s and serials P7 and C7. Tests use it for
// waiting (1), success (2), failure (-1) and a value the channel does not know (3).
std::string status_reply(int status) {
    return R"({"errorcode":"0000","message":"","entity":{"status":)" + std::to_string(status) +
           R"(,"payOrderId":"P7","channelOrder":"C7"}})";
}

class YjPay : public ChannelDay {
  protected:
    // Each call creates a new TYJPay from the main form's queries, so no channel state passes from
    // one pay() to the next.
    std::shared_ptr<channels::TYJPay> channel(const std::string& serial) {
        return channels::TYJPay::Create(main().QryTemp01, serial, main().QryTemp03,
                                        main().QryTemp02);
    }
    // Installs the fake library in the yjclient subdirectory and returns the handle used to script
    // replies and read requests. A test that never calls vendor() leaves the library missing.
    std::unique_ptr<fake::FakeVendor> vendor() {
        return install("libYjPayClient.so", "libYjPayClient.so", "yjclient");
    }
    bool pay(const std::string& serial) {
        return channel(serial)->pay(serial, code_, reply_, message_);
    }
    text::Counted code_, message_;
    std::string reply_;
};

TEST_F(YjPay, RequestCarriesTheOrderFieldsInOrderWithNonAsciiEscaped) {
    auto yj = vendor();
    yj->reply("yjPay", kPaid);
    order("YJ0001", yj_fields());
    ASSERT_TRUE(pay("YJ0001"));
    EXPECT_EQ(
        yj->request("yjPay"),
        R"({"reqKey":"RK1","resKey":"SK1","version":"1.0","param":{"mchId":"M100",)"
        R"("appId":"A200","mchOrderNo":"YJ0001","amount":"1250","timeStamp":"20240305090000",)"
        R"("subject":"\u95e8\u8bca\u9884\u4ea4\u91d1","extra":{"deviceNo":"D01"}}})");

    // Without rows of the group "extra" the member is left out.
    yj->reply("yjPay", kPaid);
    // With no version row and no extra rows, only the two named members are sent; this is the
    // second request, index 1.
    order("YJ0002", {{"main", "reqKey", "RK2", "0"}, {"param", "mchId", "M100", "0"}});
    ASSERT_TRUE(pay("YJ0002"));
    EXPECT_EQ(yj->request("yjPay", 1), R"({"reqKey":"RK2","param":{"mchId":"M100"}})");
}

TEST_F(YjPay, SuccessIsRecordedWrittenBackAndJournalled) {
    auto yj = vendor();
    yj->reply("yjPay", kPaid);
    order("YJ0001", yj_fields());
    ASSERT_TRUE(pay("YJ0001"));
    // code_ is the entity's status, "2", and message_ is the channel's own success text, since the
    // reply's message is empty.
    EXPECT_EQ(code_, "2");
    EXPECT_EQ(message_, "交款成功");
    EXPECT_EQ(reply_, kPaid);
    // The merchant keys go to the vendor only: the stored request and the log
    // carry them masked.
    EXPECT_THAT(yj->request("yjPay", 0), StartsWith(R"({"reqKey":"RK1","resKey":"SK1")"));
    EXPECT_THAT(header("YJ0001", "INCS00"),
                StartsWith(R"({"reqKey":"******","resKey":"******")"));
    EXPECT_THAT(log(), HasSubstr(R"(易家支付接口发送报文:{"reqKey":"******","resKey":"******")"));
    EXPECT_THAT(log(), Not(HasSubstr("RK1")));
    EXPECT_EQ(header("YJ0001", "OUTCS0"), kPaid);
    EXPECT_EQ(header("YJ0001", "JKXYBM"), "2");
    EXPECT_EQ(header("YJ0001", "JKXYXX"), "交款成功");
    EXPECT_EQ(header("YJ0001", "BZ0000"), "->接口交互:2");
    EXPECT_EQ(returned("YJ0001", "payOrderId"), "P9");
    EXPECT_EQ(returned("YJ0001", "channelOrder"), "C9");
    EXPECT_EQ(TJyxx.OrderId, "P9");
    // The journal row's columns joined by '|': merchant serial, platform serial, type 1, amount,
    // status and the reply's mchOrderTime.
    EXPECT_EQ(scalar("select SHLSH0||'|'||PTLSH0||'|'||LSLX00||'|'||JE0000||'|'||ZT0000||'|'||"
                     "LSRQSJ from BM_YJZFLS"),
              "YJ0001|P9|1|1250|2|20240305090001");

    // Each marker is only looked for somewhere in the log; their order is not checked.
    const std::string lines = log();
    for (const char* expected :
         {"▼--------------------[YJ0001][100001_陈明].易家支付.门诊.交款.begin",
          "[YJ0001][100001_陈明].易家支付.门诊.交款.开始.整理发送报文", "易家支付接口发送报文:{",
          "易家支付接口返回报文:{", "接口返回明细:支付状态(status):[2]", ".开始.循环解析返回报文",
          "<<更新BM_ZFFSMX>>[平台订单号]:payOrderId=P9", "易家支付流水：insert into BM_YJZFLS",
          "▲--------------------[YJ0001]"}) {
        EXPECT_THAT(lines, HasSubstr(expected));
    }
}

TEST_F(YjPay, EachReplyTakesItsPath) {
    struct Case {
        const char* name;
        std::string reply;
        bool result;
        const char* code;
        const char* message;
    };
    // Far deeper than any reply: reading it used to overflow the stack.
    const std::string nested = std::string(200000, '[') + std::string(200000, ']');
    // Where the reply cannot be read as JSON or has an unknown status, code_ is empty; where the
    // JSON is read but the entity is unusable, code_ stays "0000". With no reason available the
    // message is the bare prefix "交款". The vendor error is sent GBK-encoded and still appears
    // decoded in the message.
    const std::vector<Case> cases = {
        {"entity as JSON text",
         R"({"errorcode":"0000","entity":"{\"status\":2,\"payOrderId\":\"P1\"}"})", true, "2",
         "交款成功"},
        {"failed", status_reply(-1), false, "-1", "交款失败"},
        {"vendor error", gbk(R"({"errorcode":"1001","message":"签名错误"})"), false, "1001",
         "交款签名错误"},
        {"empty", "", false, "99999", "交款易家支付接口返回报文为空!"},
        {"not JSON", "<html>busy</html>", false, "", "交款"},
        {"entity not an object", R"({"errorcode":"0000","entity":5})", false, "0000", "交款"},
        {"status not a number", R"({"errorcode":"0000","entity":{"status":"paid"}})", false, "0000",
         "交款"},
        {"unknown status", status_reply(3), false, "", "交款"},
        // Numbers beyond int are no status, not one cut down to int.
        {"status beyond int", R"({"errorcode":"0000","entity":{"status":4294967298}})", false,
         "0000", "交款"},
        {"status far beyond int", R"({"errorcode":"0000","entity":{"status":1e300}})", false,
         "0000", "交款"},
        {"nested past any reply",
         R"({"errorcode":"0000","entity":{"status":2,"x":)" + nested + "}}", false, "", "交款"},
        {"entity text nested past any reply",
         R"({"errorcode":"0000","entity":"{\"status\":2,\"x\":)" + nested + R"(}"})", false, "0000",
         "交款"},
    };
    auto yj = vendor();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string serial = "YJ01" + std::to_string(n++);
        order(serial, yj_fields());
        // One vendor for all cases; each case queues its reply just before its own pay().
        yj->reply("yjPay", c.reply);
        EXPECT_EQ(pay(serial), c.result);
        EXPECT_EQ(code_, c.code);
        EXPECT_EQ(message_, c.message);
        EXPECT_EQ(header(serial, "JKXYBM"), c.code);
        EXPECT_EQ(scalar("select count(*) from BM_YJZFLS"), c.result ? "1" : "0");
        // The journal is emptied after each case so the count checks only that case's booking.
        db::exec(db_, "delete from BM_YJZFLS");
    }
}

TEST_F(YjPay, MethodsOtherThanScanCodesSucceedWithoutTheVendor) {
    auto yj = vendor();
    // Method 3 is not a scan code: the payment is simulated without a vendor call and SFMNJH
    // becomes "Y".
    TJyxx.ZFFS00 = 3;
    order("YJ0001", yj_fields());
    ASSERT_TRUE(pay("YJ0001"));
    EXPECT_EQ(yj->calls("yjPay"), 0);
    EXPECT_EQ(code_, "2");
    EXPECT_EQ(TJyxx.SFMNJH, "Y");
    // The order's own returned fields, the simulated platform id (day before
    // month) and the success status.
    EXPECT_EQ(reply_,
              R"({"entity":{"payOrderId":"MNZF20240503090000","channelOrder":"","status":2},)"
              R"("errorcode":"0000"})");
    // The simulated platform serial is written back like a real one.
    EXPECT_EQ(returned("YJ0001", "payOrderId"), "MNZF20240503090000");
}

TEST_F(YjPay, WaitingPayerIsPolledUntilPaid) {
    auto yj = vendor();
    // Four replies in call order: the payment (waiting), two form queries (status 1, then 2), and
    // the channel's final query, which answers kPaid.
    yj->reply("yjPay", kWaiting);
    yj->reply("yjPay", status_reply(1));
    yj->reply("yjPay", status_reply(2));
    yj->reply("yjPay", kPaid);
    TJyxx.ZFQDBM = "YJPAY";
    order("YJ0001", yj_fields());
    // The operator looks at the form 4000 ms after it appears, that is after the first query at
    // 3000 ms and before the second at 6000 ms, so the memo holds only round one.
    scenario().op().when_shown("TFrmPayWaiting").after(4000).run("the memo", [](ui::Form& f) {
        EXPECT_THAT(f.find<ui::Memo>("Memo_CXRZ").lines(),
                    ElementsAre("开始-->循环订单查询:次数[1]", "返回结果(errorcode):0000->",
                                "渠道流水号(channelOrder):C7", "支付流水号(payOrderId):P7",
                                "结束-->循环订单查询:次数[1]"));
        EXPECT_EQ(f.find<ui::Edit>("ed_PTDDH0").text(), "P7");
    });
    ASSERT_TRUE(pay("YJ0001"));
    EXPECT_EQ(code_, "2");
    EXPECT_EQ(TJyxx.FormState, "OK");
    EXPECT_EQ(yj->calls("yjPay"), 4);
    // The query sends only the key members and the param rows without amount and subject, adds the
    // payOrderId from the waiting reply, and names the service queryPayOrder.
    EXPECT_EQ(yj->request("yjPay", 1),
              R"({"reqKey":"RK1","resKey":"SK1","param":{"mchId":"M100","appId":"A200",)"
              R"("mchOrderNo":"YJ0001","timeStamp":"20240305090000","payOrderId":"P7"},)"
              R"("service":"queryPayOrder"})");
    // Two queries three seconds apart; the final query's reply is journalled.
    EXPECT_EQ(scenario().clock().now_ms(), 6000);
    EXPECT_EQ(scalar("select PTLSH0 from BM_YJZFLS"), "P9");
    EXPECT_THAT(log(), HasSubstr("弹出订单查询窗体状态:OK"));
    // An empty remaining list proves the scripted look at the form actually ran.
    EXPECT_THAT(scenario().op().remaining(), IsEmpty());
}

TEST_F(YjPay, PayerWhoNeverFinishesIsClosedAndTheCloseReplyDecides) {
    struct Case {
        std::string close_reply;
        bool result;
        const char* code;
    };
    // The close reply decides the outcome: status 2 succeeds, 1 fails with code "1", and an empty
    // reply fails with "-2".
    for (const Case& c : std::vector<Case>{
             {status_reply(2), true, "2"}, {status_reply(1), false, "1"}, {"", false, "-2"}}) {
        SCOPED_TRACE(c.code);
        auto yj = vendor();
        yj->reply("yjPay", kWaiting);
        // The 41 waiting answers are the form's queries, taken 3000 ms apart, which gives the
        // elapsed 41 * 3000 ms checked below.
        for (int i = 0; i < 41; ++i) yj->reply("yjPay", status_reply(1));
        yj->reply("yjPay", status_reply(1));  // the final query
        yj->reply("yjPay", c.close_reply);
        TJyxx.ZFQDBM = "YJPAY";
        // The serial takes the case's code as its suffix: YJ022, YJ021 and YJ02-2.
        const std::string serial = "YJ02" + std::string(c.code);
        order(serial, yj_fields());
        const std::int64_t started = scenario().clock().now_ms();
        EXPECT_EQ(pay(serial), c.result);
        EXPECT_EQ(code_, c.code);
        EXPECT_EQ(TJyxx.FormState, "Cancel");
        // Calls are 1 payment, 41 form queries, the final query and the close, 44 in all, so
        // request index 43 is the close.
        EXPECT_EQ(yj->calls("yjPay"), 44);
        EXPECT_THAT(yj->request("yjPay", 43), HasSubstr(R"("service":"closeOrder")"));
        EXPECT_EQ(scenario().clock().now_ms() - started, 41 * 3000);
    }
}

// The final query got no answer: the order is still open at the vendor and
// must be closed, or the payer could pay an order the hospital reported failed.
TEST_F(YjPay, OrderWhoseLastQueryGotNoAnswerIsClosedToo) {
    auto yj = vendor();
    yj->reply("yjPay", kWaiting);
    for (int i = 0; i < 41; ++i) yj->reply("yjPay", status_reply(1));
    yj->reply("yjPay", "");  // the final query
    yj->reply("yjPay", status_reply(-1));
    TJyxx.ZFQDBM = "YJPAY";
    order("YJ0300", yj_fields());
    EXPECT_FALSE(pay("YJ0300"));
    ASSERT_EQ(yj->calls("yjPay"), 44);
    EXPECT_THAT(yj->request("yjPay", 43), HasSubstr(R"("service":"closeOrder")"));
    // The close answers status -1, and that status becomes code_.
    EXPECT_EQ(code_, "-1");
}

TEST_F(YjPay, OutpatientRefundHeldAmountIsReleasedOnlyOnADefiniteOutcome) {
    TJyxx.JFBZ00 = "1";
    TJyxx.MZ_PAY_TKMSCS = "Y";
    TJyxx.ZFQDBM = "YJPAY";
    auto yj = vendor();

    // A definite failure of the refund releases the hold: TKJYLX "JD" and the account's TYJE00
    // back at 0.
    yj->reply("yjPay", status_reply(-1));
    order("YJ0001", yj_fields());
    EXPECT_FALSE(pay("YJ0001"));
    EXPECT_EQ(TJyxx.ZHDJZT, "Y");
    EXPECT_EQ(header("YJ0001", "TKJYLX"), "JD");
    EXPECT_EQ(scalar("select TYJE00 from SF_BRZHXX where BRID00=100001"), "0");

    // Still waiting after nine queries: the amount stays held.
    yj->otherwise("yjPay", status_reply(1));
    order("YJ0002", yj_fields());
    EXPECT_FALSE(pay("YJ0002"));
    EXPECT_EQ(header("YJ0002", "TKJYLX"), "DJ");
    EXPECT_EQ(scalar("select TYJE00 from SF_BRZHXX where BRID00=100001"), "12.5");
    EXPECT_EQ(yj->calls("yjPay"), 1 + 1 + 9 + 1);

    // A hold that cannot be made stops the refund before the vendor.
    db::exec(db_, "drop table SF_BRZHXX");
    order("YJ0003", yj_fields());
    EXPECT_FALSE(pay("YJ0003"));
    EXPECT_EQ(code_, "0");
    EXPECT_EQ(message_, "退款金额冻结失败,退款未发送到支付平台,请稍后重试");
    EXPECT_EQ(yj->calls("yjPay"), 1 + 1 + 9 + 1);
}

// A vendor library that cannot be called never hears of the refund: the
// amount held for it is given back at once.
TEST_F(YjPay, RefundThatNeverReachedTheVendorReleasesItsHold) {
    TJyxx.JFBZ00 = "1";
    TJyxx.MZ_PAY_TKMSCS = "Y";
    TJyxx.ZFQDBM = "YJPAY";
    // No vendor() here, so the library is missing; acknowledge() dismisses the message that says
    // so.
    scenario().op().acknowledge();  // the missing library is shown
    order("YJ0001", yj_fields());
    EXPECT_FALSE(pay("YJ0001"));
    EXPECT_EQ(header("YJ0001", "TKJYLX"), "JD");
    EXPECT_EQ(scalar("select TYJE00 from SF_BRZHXX where BRID00=100001"), "0");
}

TEST_F(YjPay, InHospitalFirstRefundModes) {
    TJyxx.JFBZ00 = "1";
    auto yj = vendor();
    // Every vendor call in this test answers status 2, so only the in-hospital steps can fail.
    yj->otherwise("yjPay", status_reply(2));

    // Outpatient mode "M": the hospital refunds first, then the vendor.
    TJyxx.MZ_PAY_TKMSCS = "M";
    // In mode "M" the in-hospital refund runs first: YNTKMS_Result 1 and TQTK00 "1".
    order("YJ0001", yj_fields());
    EXPECT_TRUE(pay("YJ0001"));
    EXPECT_EQ(TJyxx.YNTKMS_Result, 1);
    EXPECT_EQ(header("YJ0001", "TQTK00"), "1");

    // ... and a refused in-hospital step never reaches the vendor.
    order("YJ0002", yj_fields());
    // Set after order(), so the in-hospital step looks up YJ9999. No such order exists, and the
    // vendor call count stays at 1.
    TJyxx.DDLSH0 = "YJ9999";
    EXPECT_FALSE(pay("YJ0002"));
    EXPECT_EQ(code_, "0");
    EXPECT_EQ(message_, "易家支付院内优先退款异常:返回码:订单[YJ9999]不存在");
    EXPECT_EQ(yj->calls("yjPay"), 1);

    // Inpatient mode "M": the discharge hold; refused, the work is rolled back.
    TJyxx.MZ_PAY_TKMSCS.clear();
    // Inpatient mode "M" with MZZYBZ "1" works on the ZY_BRXXB0 row of ZYID00 6001, which holds
    // 12.5 afterwards.
    TJyxx.ZY_PAY_TKMSCS = "M";
    TJyxx.MZZYBZ = "1";
    TJyxx.BRID00 = 100002;
    TJyxx.ZYGHID = 6001;
    order("YJ0003", yj_fields());
    EXPECT_TRUE(pay("YJ0003"));
    EXPECT_EQ(TJyxx.YNTKMS_Result, 1);
    EXPECT_EQ(scalar("select TYJE00 from ZY_BRXXB0 where ZYID00=6001"), "12.5");

    // No row exists for 6999, so the discharge procedure fails. JKZXZTBZ becomes "N", code_ is
    // empty, and there is no second vendor call beyond the earlier one.
    TJyxx.ZYGHID = 6999;
    order("YJ0004", yj_fields());
    EXPECT_FALSE(pay("YJ0004"));
    EXPECT_EQ(TJyxx.JKZXZTBZ, "N");
    EXPECT_EQ(code_, "");
    EXPECT_EQ(message_, "电子支付DLL执行过程SP_ZY_PAY_YNCYJSSJXR异常！");
    EXPECT_EQ(yj->calls("yjPay"), 2);
    EXPECT_THAT(log(), HasSubstr("易家支付院内优先退款返回值(0:失败 1:成功 2:不执行):0 错误信息:"));
}

// A library that is missing, cannot be loaded or lacks its entry point: the
// operator is told, the payment fails with the reason in its message, the
// step is recorded, and a refund's hold is given back, whichever it is.
TEST_F(YjPay, LibraryProblemsAreToldRecordedAndReleased) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    };
    // Three library faults: no file, a file that is not a library, and a real library without a
    // yjPay entry.
    const std::vector<Case> cases = {
        {"missing", [] {}, "未找到libYjPayClient.so请拷贝该文件到应用程序yjclient目录下！"},
        {"not a library", [&] { place_garbage("libYjPayClient.so", "yjclient"); },
         "不能加载libYjPayClient.so请拷贝该文件到应用程序yjclient目录下！"},
        {"no entry",
         [&] {
             place(std::string(FAKE_VENDOR_DIR) + "/libQuillet.so", "libYjPayClient.so",
                   "yjclient");
         },
         "libYjPayClient.so中没有入口yjPay,请核对libYjPayClient.so的版本！"},
    };
    // JFBZ00 "1" makes each payment a refund, so every message carries the refund prefix and each
    // case checks that its hold is released.
    TJyxx.JFBZ00 = "1";
    TJyxx.MZ_PAY_TKMSCS = "Y";
    TJyxx.ZFQDBM = "YJPAY";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::string serial = "YJ05" + std::to_string(n++);
        order(serial, yj_fields());
        const std::size_t shown = messages().size();
        EXPECT_FALSE(pay(serial));
        // Exactly one message is shown per case, and it is the reason itself, without the prefix.
        ASSERT_EQ(messages().size(), shown + 1);
        EXPECT_EQ(messages().back(), c.reason);
        EXPECT_EQ(message_, std::string("退款") + c.reason);
        // The step where it stopped is in the order's log, and the held
        // amount is free again.
        EXPECT_EQ(header(serial, "JKXYXX"), std::string("退款") + c.reason);
        // OUTCS0 is empty because no vendor reply exists.
        EXPECT_EQ(header(serial, "coalesce(OUTCS0,'')"), "");
        EXPECT_EQ(header(serial, "TKJYLX"), "JD");
        EXPECT_EQ(scalar("select TYJE00 from SF_BRZHXX where BRID00=100001"), "0");
    }
}

// A "succeeded" that names another merchant serial or amount does not
// answer this order: it is neither booked nor refused, the order is left
// for the hospital to check, and the cashier is told why.
TEST_F(YjPay, SuccessForAnotherOrderOrAmountLeavesTheOrderUnresolved) {
    std::vector<Field> fields = yj_fields();
    for (Field& f : fields) {
        // Direction "2" on mchOrderNo and amount makes the reply's values be checked against the
        // order's. An amount given as text, "1250.00", still matches 1250, and a reply that names
        // no order is accepted.
        if (f.key == "mchOrderNo" || f.key == "amount") f.direction = "2";
    }
    struct Case {
        const char* name;
        const char* entity;
        bool booked;
    };
    const std::vector<Case> cases = {
        {"this order", R"("mchOrderNo":"YJ0001","amount":1250)", true},
        {"amount as text", R"("mchOrderNo":"YJ0001","amount":"1250.00")", true},
        {"no order named", R"("payOrderId":"P1")", true},
        {"another order", R"("mchOrderNo":"YJ0002","amount":1250)", false},
        {"another amount", R"("mchOrderNo":"YJ0001","amount":125)", false},
    };
    auto yj = vendor();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string serial = "YJ06" + std::to_string(n++);
        order(serial, fields);
        yj->reply("yjPay", std::string(R"({"errorcode":"0000","entity":{"status":2,)") + c.entity +
                               "}}");
        EXPECT_EQ(pay(serial), c.booked);
        if (c.booked) {
            EXPECT_EQ(code_, "2");
            continue;
        }
        EXPECT_EQ(code_, "UNRESOLVED");
        EXPECT_THAT(message_.str(), HasSubstr("平台应答与本订单不符"));
        EXPECT_EQ(header(serial, "ZXZTBZ"), "3");
        EXPECT_THAT(header(serial, "OUTCS0"), HasSubstr("status"));  // the reply is kept
        // The three cases that book come first, so the journal holds "3" in each of the later
        // failing cases.
        EXPECT_EQ(scalar("select count(*) from BM_YJZFLS"), "3");  // the booked ones only
    }
}

TEST_F(YjPay, VendorFailingInsideTheCallFailsThePayment) {
    auto yj = vendor();
    // "!throw" makes the fake raise inside the call; nothing is stored as the reply.
    yj->reply("yjPay", "!throw");
    order("YJ0001", yj_fields());
    EXPECT_FALSE(pay("YJ0001"));
    EXPECT_EQ(yj->calls("yjPay"), 1);
    EXPECT_EQ(header("YJ0001", "coalesce(OUTCS0,'')"), "");
}

TEST_F(YjPay, SimulationFormLetsTheOperatorChooseTheReply) {
    struct Case {
        const char* name;
        std::function<void(ui::ScriptedOperator::Scene&)> act;
        bool result;
        const char* code;
    };
    // Closing with bt_gb, or emptying with bt_qc before OK, both fail with code "99999".
    const std::vector<Case> cases = {
        {"success chosen", [](auto& s) { s.choose("cbb1", "支付成功").click("bt_ok"); }, true, "2"},
        {"cancelled", [](auto& s) { s.choose("cbb1", "支付成功").click("bt_gb"); }, false, "99999"},
        {"emptied then OK",
         [](auto& s) { s.choose("cbb1", "支付成功").click("bt_qc").click("bt_ok"); }, false,
         "99999"},
    };
    // PAY_Virtual_Open "Y" routes every payment through the TfrmPay_virtual form instead of the
    // vendor.
    TJyxx.PAY_Virtual_Open = "Y";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string serial = "YJ03" + std::to_string(n++);
        order(serial, yj_fields());
        auto& scene = scenario().op().when_shown("TfrmPay_virtual");
        // The check runs 2500 ms after the form appears, before the operator's choice in act() is
        // applied.
        scene.after(2500).run("the form as the operator sees it", [](ui::Form& f) {
            auto& form = dynamic_cast<forms::TfrmPay_virtual&>(f);
            EXPECT_EQ(form.lb_hint.caption,
                      "[统一下单|退款.unifiedPayOrder|refund]正在等待本地模拟交换数据");
            // The merchant keys are masked as in the log.
            EXPECT_THAT(form.M_YBQQXX.text(), StartsWith(R"({"reqKey":"******","resKey":"******")"));
            EXPECT_THAT(form.M_YBQQXX.text(), Not(HasSubstr("RK1")));
            EXPECT_EQ(form.lb_time.caption, "2");
        });
        c.act(scene);
        EXPECT_EQ(pay(serial), c.result);
        EXPECT_EQ(code_, c.code);
    }
    // Empty problems means every scripted control was found and every step ran.
    EXPECT_THAT(scenario().op().remaining(), IsEmpty());
    EXPECT_THAT(scenario().op().problems(), IsEmpty());
}

}  // namespace
}  // namespace paxtide::testing
