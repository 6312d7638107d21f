// A cashier's day on the VM platform through the general payment export:
// the platform an HTTP peer on loopback answering GETs in JSON, the payer
// who pays at once, the one still paying, the one who never finishes (the
// platform cannot cancel: the order is left to be settled), and a refund.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "common/md5_digest.h"
#include "vm_payment_fixture.h"

namespace flows {
namespace {

using paxtide::testing::PlatformPeer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using vm_platform::kPay;
using vm_platform::kQuery;
using vm_platform::kRefund;
using vm_platform::vm;

TEST_F(VmDay, PaymentTakenAtOnceIsSentAsAQueryStringAndConfirmed) {
    peer_.reply(kPay, vm("success"));
    const auto out = pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    EXPECT_EQ(output(out, "PReCode"), "success");
    const std::string serial = output(out, "PDDLSH0");

    const auto sent = gets(kPay);
    ASSERT_EQ(sent.size(), 1u);
    // The digest takes the dictionary's field key.
    EXPECT_THAT(sent[0].target, StartsWith("/qroUP/zhifu/pay?system_id=" + serial +
                                           "&userid=450000001&authCode=134567890123456789"
                                           "&amount=12.50&body="));
    EXPECT_THAT(sent[0].target,
                HasSubstr("&operator=%E6%94%B6%E8%B4%B9%E5%91%98%E5%BC%A0%E4%B8%89&password=" +
                          crypto::StrToMD5("K9Z2" + serial + "12.50")));
    // The returned fields are not sent.
    EXPECT_THAT(sent[0].target, ::testing::Not(HasSubstr("&id=")));
    EXPECT_TRUE(gets(kQuery).empty());

    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "success");
    EXPECT_THAT(payment_log(), HasSubstr("<<更新BM_ZFFSMX>>[平台流水号]:id=VM-PT-1"));
}

TEST_F(VmDay, PayerStillPayingIsPolledUntilTheQuerySaysPaid) {
    peer_.reply(kPay, vm("fail"));
    peer_.reply(kQuery, vm("success", "2"));
    peer_.reply(kQuery, vm("success", "1"));
    const auto out = pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const std::string serial = output(out, "PDDLSH0");
    const auto queries = gets(kQuery);
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[2].target,
              "/qroUP/pay/querystatus?system_id=" + serial + "&userid=VM-HOSP");
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "ZFZTMC"), "已支付");
}

TEST_F(VmDay, PayerWhoNeverFinishesLeavesTheOrderUnresolvedAndTheCashierTold) {
    peer_.reply(kPay, vm("fail"));
    peer_.reply(kQuery, vm("success", "2"));
    close_next_message();
    const auto out = pay();
    EXPECT_EQ(out.result, 100);
    EXPECT_EQ(output(out, "PReCode"), "unknown");
    const std::string serial = output(out, "PDDLSH0");
    EXPECT_THAT(output(out, "PERRMSG"),
                StartsWith("交易结果未知:Vomar支付平台未确认订单[" + serial + "]的结果"));
    EXPECT_EQ(gets(kQuery).size(), 42u);  // 41 by the form, the channel's own
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "[门诊缴费]支付失败!");

    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "3");
    EXPECT_THAT(order_value(serial, "JKXYXX"), HasSubstr("结果未知"));
}

TEST_F(VmDay, RefundNamesThePaymentByItsSerialAndThePlatformsId) {
    peer_.reply(kPay, vm("success", "", "VM-PT-8"));
    const auto paid = pay();
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
    const std::string payment = output(paid, "PDDLSH0");

    peer_.reply(kRefund, vm("success", "", "VM-TK-8"));
    const auto out = refund(payment);
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const auto sent = gets(kRefund);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0].target, HasSubstr("&old_system_id=" + payment + "&old_id=VM-PT-8&"));
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(output(out, "PDDLSH0"), "ZXZTBZ"), "1");
}

// The channel's other code and its letter lead to it too; with simulation
// on the platform hears nothing.
TEST_F(VmDay, OtherCodeAndLetterRouteToTheChannel) {
    setting("PAY_Virtual_Open", "Y");
    for (const auto& [code, letter] : std::vector<std::pair<std::string, std::string>>{
             {"QROF", ""}, {"NOSUCH", "m"}}) {
        SCOPED_TRACE(code + letter);
        route(code);
        const auto out = pay({{"PXTCSZ0", letter}});
        EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
        EXPECT_EQ(output(out, "PReCode"), "success");
    }
    EXPECT_TRUE(peer_.requests().empty());
}

}  // namespace
}  // namespace flows
