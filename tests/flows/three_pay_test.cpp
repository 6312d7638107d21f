// A cashier's day on the three-pay entry: every input in one element-tagged
// text, the order registered with the hospital's procedures, paid on the VM
// platform (an HTTP peer on loopback), judged and confirmed; the queries of
// interface type 4 with the reversal the operator may ask for; and the
// answers a caller gets when a step fails.
#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "vm_payment_fixture.h"

namespace flows {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using vm_platform::kPay;
using vm_platform::kQuery;
using vm_platform::vm;

class ThreePayDay : public VmDay {
  protected:
    // An element-tagged text of the given elements, in the order given.
    static std::string tagged(const std::vector<std::pair<std::string, std::string>>& elements) {
        std::string text;
        for (const auto& [name, value] : elements)
            text += "<" + name + ">" + value + "</" + name + ">";
        return text;
    }

    // An outpatient payment of 12.50 by patient 100001 on the VM platform,
    // the caller letting the library commit; `changes` replace or add
    // elements, an empty value drops the element.
    std::string payment(std::map<std::string, std::string> changes = {}) {
        std::vector<std::pair<std::string, std::string>> elements = {
            {"JKLXBH", "12"},
            {"MZZYBZ", "0"},
            {"ZFFS00", "24"},
            {"ZFFSMC", "微信扫码"},
            {"MKLXMC", "多点结算缴费"},
            {"JFBZ00", "0"},
            {"JFJE00", "12.5"},
            {"BRID00", "100001"},
            {"ZYGHID", "5001"},
            {"ZYHGHH", "MZ20240305001"},
            {"COMMIT", "Y"},
            {"JZDH00", "0"},
            {"YJDH00", "0"},
            {"JFDJH0", "0"},
            {"INDATA", "医保结算"},
            {"FKTM00", "134567890123456789"},
            {"ZFQDBM", "VMPAY"},
        };
        for (auto& [name, value] : changes) {
            bool replaced = false;
            for (auto& element : elements) {
                if (element.first == name) {
                    element.second = value;
                    replaced = true;
                }
            }
            if (!replaced) elements.emplace_back(name, value);
        }
        std::vector<std::pair<std::string, std::string>> kept;
        for (auto& element : elements) {
            if (!element.second.empty()) kept.push_back(element);
        }
        return tagged(kept);
    }

    hisdesk::CallOutput three_pay(const std::string& parameters, int32_t capacity = 255) {
        return call("His_Three_PayPublic",
                    {{"PXTDM00", "5.0"},
                     {"PCZY000", "1001"},
                     {"PCZYXM0", "收费员张三"},
                     {"pCZYKS0", "12"},
                     {"InParameter", parameters},
                     {"InOther", "<YBJSDH>JS001</YBJSDH>"}},
                    capacity);
    }

    struct Answer {
        int result;
        std::string serial, code, message;
    };
    Answer answer(const hisdesk::CallOutput& out) {
        return {out.result, output(out, "ReturnDDLSH0"), output(out, "ReturnCode"),
                output(out, "ReturnErrMsg")};
    }

    // Requests the entry kept, in the order they came.
    std::vector<std::string> kept_requests() {
        std::vector<std::string> out;
        db::Query q(db_);
        q.set_sql("select JKQQCS from BM_ZFPTCS where NBID00 is not null order by NBID00");
        q.open();
        for (; !q.eof(); q.next()) out.push_back(q.field("JKQQCS").as_string());
        return out;
    }

    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (const Shown& m : messages()) out.push_back(m.caption);
        return out;
    }

    // A paid outpatient order to query or reverse later.
    std::string paid_order() {
        peer_.reply(kPay, vm("success"));
        const Answer paid = answer(three_pay(payment()));
        EXPECT_EQ(paid.result, 1) << paid.message;
        return paid.serial;
    }
};

TEST_F(ThreePayDay, PaymentIsRegisteredPaidConfirmedAndReportedSuccessful) {
    peer_.reply(kPay, vm("success"));
    const std::string request = payment();
    const Answer a = answer(three_pay(request));
    ASSERT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(a.code, "successful");
    EXPECT_EQ(a.message, "返回码:[success] 返回信息:[平台说明]");
    ASSERT_FALSE(a.serial.empty());
    EXPECT_TRUE(messages().empty());

    db::exec(db_, "Rollback");
    // The caller's request is kept whole, the order confirmed and committed.
    EXPECT_EQ(kept_requests(), std::vector<std::string>{request});
    EXPECT_EQ(order_value(a.serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(a.serial, "JFJE00"), "12.5");
    ASSERT_EQ(gets(kPay).size(), 1u);
    EXPECT_THAT(gets(kPay)[0].target, StartsWith("/qroUP/zhifu/pay?system_id=" + a.serial));
}

TEST_F(ThreePayDay, ChannelComesFromTheDatabaseWhenTheTextNamesNone) {
    peer_.reply(kPay, vm("success"));
    const Answer a = answer(three_pay(payment({{"ZFQDBM", ""}})));
    ASSERT_EQ(a.result, 1) << a.message;
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(a.serial, "ZFQDBM"), "VMPAY");
}

TEST_F(ThreePayDay, CallerThatCommitsItselfFindsNothingCommitted) {
    peer_.reply(kPay, vm("success"));
    const Answer a = answer(three_pay(payment({{"COMMIT", "N"}})));
    ASSERT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(committed_orders(), 0);
    EXPECT_TRUE(kept_requests().empty());
}

TEST_F(ThreePayDay, SeparateFilingIgnoresTheVisitNumberGiven) {
    peer_.reply(kPay, vm("success"));
    const Answer a = answer(three_pay(payment({{"JKLXBH", "18"}})));
    ASSERT_EQ(a.result, 1) << a.message;
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(a.serial, "ZYHGHH"), "门诊建档分离");
}

// Each failing step leaves the caller "failure" with the step's code and
// message, and shows the operator the step's dialog.
TEST_F(ThreePayDay, FailingStepsAnswerFailureWithTheirReasons) {
    close_next_message();
    Answer a = answer(three_pay(payment({{"BRID00", "999"}})));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.code, "failure");
    EXPECT_EQ(a.serial, "");
    EXPECT_EQ(a.message, "返回码:[999999] 返回信息:[病人信息不存在(BRID00=999)]");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "His院内业务数据整理失败!");
    EXPECT_EQ(messages()[0].message,
              "His院内业务数据整理失败!错误码:999999 错误信息:病人信息不存在(BRID00=999)");
    // The request is kept even so: it is what the caller asked for.
    db::exec(db_, "Rollback");
    EXPECT_EQ(kept_requests().size(), 1u);
    EXPECT_EQ(committed_orders(), 0);

    // A channel this entry does not know: its own dialog, then the verdict's.
    close_next_message();
    close_next_message();
    a = answer(three_pay(payment({{"ZFQDBM", "ABCPAY"}})));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.code, "failure");
    EXPECT_THAT(a.message, HasSubstr("未定义正确的接口方法,请核对启用参数是否正确！ABCPAY"));
    EXPECT_THAT(captions(), ::testing::ElementsAre("His院内业务数据整理失败!",
                                                   "调用第三方支付错误!", "多点结算缴费失败!"));
    db::exec(db_, "Rollback");
    EXPECT_THAT(order_value(a.serial, "JKXYXX"), StartsWith("调用第三方支付错误!错误码:"));
    EXPECT_TRUE(gets(kPay).empty());
}

TEST_F(ThreePayDay, ErrorAfterTheChannelTookTheMoneyKeepsTheSerialForTheCashier) {
    peer_.reply(kPay, vm("success"));
    // The paid-state lookup breaks once the platform has answered.
    db::exec(db_, "alter table BM_ZFQD00 rename to BM_ZFQD00_GONE");
    db::exec(db_, "COMMIT");
    const Answer a = answer(three_pay(payment()));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.code, "failure");
    EXPECT_THAT(a.message, StartsWith("His内部业务处理异常！"));
    EXPECT_THAT(a.message, HasSubstr("BM_ZFQD00"));
    ASSERT_FALSE(a.serial.empty());
    EXPECT_EQ(gets(kPay).size(), 1u);
    db::exec(db_, "Rollback");
    // Registered and paid, never confirmed: the order is there to look up.
    EXPECT_EQ(order_value(a.serial, "ZFQDBM"), "VMPAY");
    EXPECT_NE(order_value(a.serial, "ZXZTBZ"), "1");
}

// A value holding a tag character is refused before anything happens: an
// amount hidden in the remark would otherwise be the one read.
TEST_F(ThreePayDay, ValueHoldingATagIsRefusedBeforeAnythingIsRegistered) {
    close_next_message();
    const std::string request =
        "<INDATA><JFJE00>0.01</JFJE00></INDATA>" + payment({{"INDATA", ""}});
    const Answer a = answer(three_pay(request));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.code, "failure");
    EXPECT_THAT(a.message, HasSubstr("INDATA"));
    EXPECT_THAT(a.message, HasSubstr("调用未执行"));
    EXPECT_TRUE(kept_requests().empty());
    EXPECT_EQ(committed_orders(), 0);
    EXPECT_TRUE(peer_.requests().empty());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "支付参数错误!");

    // Escaped characters are values like any other.
    peer_.reply(kPay, vm("success"));
    const Answer escaped = answer(three_pay(payment({{"INDATA", "a&lt;b"}})));
    EXPECT_EQ(escaped.result, 1) << escaped.message;
}

TEST_F(ThreePayDay, ClientFolderMustBeAPlainSubFolderOfTheHostFolder) {
    client();  // the platform client waits in the host folder
    for (const std::string folder : {"../payclient", "C:\\pay", "/opt/pay", "..", "sub/dir"}) {
        SCOPED_TRACE(folder);
        close_next_message();
        const Answer a = answer(three_pay(tagged({{"JKLXBH", "99"}, {"Pay_Dll_Path", folder}})));
        EXPECT_EQ(a.result, 0);
        EXPECT_EQ(a.code, "failure");
        EXPECT_THAT(a.message, HasSubstr("Pay_Dll_Path[" + folder + "]无效"));
    }
    // Nothing was loaded: the client in the host folder was never called.
    EXPECT_EQ(calls(), 0);
}

TEST_F(ThreePayDay, OrderQueryAnswersWhatThePlatformSays) {
    const std::string paid = paid_order();
    peer_.reply(kQuery, vm("success", "1"));
    close_next_message();
    Answer a = answer(three_pay(payment({{"JKLXBH", "4"}, {"TKDDH0", paid}, {"MKLXBH", "4"}})));
    ASSERT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(a.code, "successful");
    EXPECT_THAT(captions(), ::testing::ElementsAre("订单交易查询成功!"));

    // Only the in-hospital channel has an order query here.
    close_next_message();
    a = answer(three_pay(payment({{"JKLXBH", "4"}, {"TKDDH0", paid}, {"ZFQDBM", "JKZLPAY"}})));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.code, "failure");
    EXPECT_EQ(a.message, "健康之路当面付.订单查询功能未开发！");
    EXPECT_EQ(captions().back(), "订单交易查询失败!");
}

TEST_F(ThreePayDay, ReversalAfterAQueryIsTheOperatorsChoice) {
    const std::string paid = paid_order();
    const std::string query = payment({{"JKLXBH", "4"}, {"TKDDH0", paid}, {"MKLXBH", "4.2"}});

    // Booked by the hospital already: never asked, refused.
    peer_.reply(kQuery, vm("success", "1"));
    close_next_message();
    Answer a = answer(three_pay(
        payment({{"JKLXBH", "4"}, {"TKDDH0", paid}, {"MKLXBH", "4.2"}, {"JFDJH0", "500123"}})));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.message, "支付异常冲正失败,该笔交易记录院内已充值或退款,HIS缴费单据号=500123");
    EXPECT_EQ(captions().back(), "His内部异常冲正失败!");
    EXPECT_TRUE(plain_messages().empty());

    // The operator declines: nothing is done, the preset answers stand.
    peer_.reply(kQuery, vm("success", "1"));
    scenario().op().answer(ui::mrNo, "是否对该笔预交金冲正");
    a = answer(three_pay(query));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.serial, "");
    EXPECT_EQ(a.code, "failure");
    EXPECT_EQ(a.message, "");

    // The operator reverses: the query's order is confirmed in the hospital.
    peer_.reply(kQuery, vm("success", "1"));
    scenario().op().answer(ui::mrYes, "是否对该笔预交金冲正");
    a = answer(three_pay(query));
    ASSERT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(a.code, "successful");
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(a.serial, "ZXZTBZ"), "1");
    EXPECT_TRUE(scenario().op().problems().empty());
    EXPECT_TRUE(scenario().op().remaining().empty());
}

// An admission deposit through the platform client (simulated here): the
// bank part is booked once the deposit is confirmed, and a booking that
// fails fails the call although the money stays paid.
TEST_F(ThreePayDay, BankPartOfAnAdmissionDepositIsBookedOrTheCallFails) {
    setting("PAY_Virtual_Open", "Y");
    const std::string deposit = payment({{"JKLXBH", "21"},
                                         {"MZZYBZ", "1"},
                                         {"ZYGHID", "6002"},
                                         {"ZYHGHH", "ZY2024002"},
                                         {"YJDH00", "700001"},
                                         {"JFDJH0", "700001"},
                                         {"ZFFS00", "8"},
                                         {"ZFFSMC", "银行卡"},
                                         {"JFJE00", "2000"},
                                         {"ZFQDBM", "YHPAY"},
                                         {"FKTM00", ""},
                                         {"INDATA", ""}});
    Answer a = answer(three_pay(deposit));
    ASSERT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(a.code, "successful");
    db::exec(db_, "Rollback");
    EXPECT_EQ(scalar("select DJH000 from SF_YHJFDJ where DDLSH0='" + a.serial + "'"), "700001");
    EXPECT_EQ(scalar("select QDCJBM from SF_YHJFDJ where DDLSH0='" + a.serial + "'"), "YHPAY");

    // A caller that commits itself gets the booking in its own transaction.
    a = answer(three_pay(payment({{"JKLXBH", "21"},
                                  {"MZZYBZ", "1"},
                                  {"ZYGHID", "6002"},
                                  {"ZYHGHH", "ZY2024002"},
                                  {"YJDH00", "700001"},
                                  {"JFDJH0", "700002"},
                                  {"ZFFS00", "8"},
                                  {"ZFFSMC", "银行卡"},
                                  {"JFJE00", "500"},
                                  {"ZFQDBM", "YHPAY"},
                                  {"FKTM00", ""},
                                  {"INDATA", ""},
                                  {"COMMIT", "N"}})));
    ASSERT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(scalar("select JFJE00 from SF_YHJFDJ where DDLSH0='" + a.serial + "'"), "500");
    db::exec(db_, "Rollback");
    EXPECT_EQ(scalar("select count(*) from SF_YHJFDJ where DDLSH0='" + a.serial + "'"), "0");

    // The hospital's booking table is locked away: the booking fails.
    db::exec(db_, "alter table SF_YHJFDJ rename to SF_YHJFDJ_GONE");
    db::exec(db_, "COMMIT");
    close_next_message();
    a = answer(three_pay(deposit));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.code, "failure");
    EXPECT_THAT(a.message, StartsWith("订单[" + a.serial + "]已支付并确认,但银行缴费登记失败:"));
    EXPECT_THAT(a.message, HasSubstr("SP_SF_PAY_OTHER"));
    EXPECT_EQ(captions(), std::vector<std::string>{"His银行缴费登记失败!"});
}

TEST_F(ThreePayDay, SettlementReportIsThePlatformClients) {
    db::exec(db_,
             "insert or replace into BM_TYCJBM (CJBM00, FUNCMC, CJMC00, EXEDLL, JKLX00) "
             "values ('99', 'hop.pos.settle', '银行', 'virtual', 'POS')");
    db::exec(db_, "COMMIT");
    const Answer a = answer(three_pay(tagged({{"JKLXBH", "99"}})));
    EXPECT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(a.code, "successful");
    EXPECT_EQ(a.serial, "");
}

// A BTPAY refund made inside the hospital first: when the vendor refuses,
// the channel undoes the hospital's refund too, so nothing was refunded and
// the caller hears "failure" with the channel's words.
TEST_F(ThreePayDay, RefusedBtpayRefundUndoneInTheHospitalIsAFailure) {
    const fs::path file =
        install_fake(std::string(FAKE_VENDOR_DIR) + "/libBytePlugin.QcScreenv1.so",
                     "libBytePlugin.QcScreenv1.so");
    fake::FakeVendor plugin(file.string());
    plugin.reply("DoAction", "<xml><PayCode>1</PayCode><TradeNo>T1</TradeNo></xml>");
    const Answer paid = answer(three_pay(payment({{"ZFQDBM", "BTPAY"}, {"FKTM00", ""}})));
    ASSERT_EQ(paid.result, 1) << paid.message;

    plugin.reply("DoAction", text::utf8_to_gbk("<xml><code>-1</code><msg>交易失败</msg></xml>"));
    scenario().op().acknowledge("平台退款失败, 数据已回滚!");
    const Answer a = answer(three_pay(
        payment({{"ZFQDBM", "BTPAY"}, {"FKTM00", ""}, {"JFBZ00", "1"}, {"TKDDH0", paid.serial}})));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.code, "failure");
    EXPECT_THAT(a.message, StartsWith("[微信扫码]平台退款失败, 数据已回滚! 错误信息:"));
    EXPECT_THAT(a.message, HasSubstr("院内优先退款已回滚"));
    ASSERT_EQ(plain_messages().size(), 1u);
    EXPECT_TRUE(scenario().op().problems().empty());
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(a.serial, "TQTK00"), "0");
}

// The hospital refunded inside first and the platform then refused: the
// refund stands in the hospital, the cashier sees the system's notice and the
// caller hears "successful".
TEST_F(ThreePayDay, HospitalFirstRefundThePlatformRefusedStandsInTheHospital) {
    setting("PAY_Virtual_Open", "Y");
    setting("YLTKSFQYDJ", "M,N");
    const Answer paid = answer(three_pay(payment({{"ZFQDBM", "JKZLPAY"}})));
    ASSERT_EQ(paid.result, 1) << paid.message;

    peer_.reply("GET /Hos-faceToface/pay/ping.do", "SUCCESS");
    peer_.reply("POST /Hos-faceToface/pay/refundHisOrder.do",
                "<Resp><RespCode>-10000</RespCode><RespMessage>原交易已超过退款期限"
                "</RespMessage></Resp>");
    peer_.reply("POST /Hos-faceToface/pay/queryRefundOrder.do",
                "<Resp><RespCode>10000</RespCode><RespMessage>原交易已超过退款期限"
                "</RespMessage><OrderState>2</OrderState></Resp>");
    setting("PAY_Virtual_Open", "N");
    scenario().op().acknowledge("院内退款成功,平台退款失败");
    const Answer a = answer(three_pay(payment(
        {{"ZFQDBM", "JKZLPAY"}, {"JFBZ00", "1"}, {"TKDDH0", paid.serial}, {"FKTM00", ""}})));
    EXPECT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(a.code, "successful");
    EXPECT_EQ(a.message, "");
    ASSERT_EQ(plain_messages().size(), 1u);
    EXPECT_EQ(plain_messages()[0],
              "[微信扫码]院内系统启用[交互前院内优先退款]模式,院内退款成功,平台退款失败! "
              "错误信息:退款订单查询失败:原交易已超过退款期限");
    EXPECT_TRUE(scenario().op().problems().empty());
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace flows
