// A cashier's day on the VM platform through the general payment export:
// the platform an HTTP peer on loopback answering GETs in JSON, the payer
// who pays at once, the one still paying, the one who never finishes (the
// platform cannot cancel: the order is left to be settled), and a refund.
#include <gmock/gmock.h>

#include <functional>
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

// The hospital marks the order's serial and amount as fields the platform
// must give back. A "paid" naming another serial or amount, from the payment
// reply or the final query, is neither booked nor refused: the order is left
// for the hospital to check and the cashier is told why. A query that failed
// by its own result is no paid answer, whatever status it names.
TEST_F(VmDay, PaidAnswerIsCheckedAgainstTheOrder) {
    db::exec(db_, "update BM_ZFQDMB set FSLX00='2' where ZFQDBM='VMPAY' and JFBZ00='0' "
                  "and ZDBM00 in ('system_id','amount')");
    db::exec(db_, "COMMIT");
    // The serial the next order gets: the day and the next number of its
    // sequence, set here (never back: the sequence does not go back).
    int numbered = 700000;
    auto next_serial = [&] {
        numbered += 100;
        const std::string n = std::to_string(numbered);
        db::exec(db_, "insert or replace into hisdb_sequences (name, value) "
                      "values ('SQ_BM_ZFRZ00_DDLSH0', " + n + ")");
        db::exec(db_, "COMMIT");
        return scalar("select strftime('%Y%m%d','now','localtime') || '" +
                      std::to_string(numbered + 1) + "'");
    };
    // A platform reply with more members.
    auto with = [](const std::string& reply, const std::string& members) {
        return reply.substr(0, reply.size() - 1) + "," + members + "}";
    };
    struct Case {
        std::string what;
        std::function<std::string(const std::string& serial)> payment, query;
        enum { booked, unresolved, unknown } outcome;
        std::string message;  // a part of PERRMSG and of the order's reason
    };
    auto naming = [&](std::string result, std::string status, std::string members) {
        return [=](const std::string& serial) {
            std::string named = members;
            for (std::size_t at; (at = named.find("@serial")) != std::string::npos;) {
                named.replace(at, 7, serial);
            }
            return with(vm(result, status), named);
        };
    };
    const auto waiting = naming("fail", "", R"("amount":"12.50")");
    const std::vector<Case> cases = {
        {"this order, amount written otherwise",
         naming("success", "", R"("system_id":"@serial","amount":"12.5")"), nullptr, Case::booked,
         ""},
        {"another serial", naming("success", "", R"("system_id":"MZ-OTHER","amount":"12.50")"),
         nullptr, Case::unresolved, "system_id应为["},
        {"another amount", naming("success", "", R"("system_id":"@serial","amount":"1.25")"),
         nullptr, Case::unresolved, "amount应为[12.50]实为[1.25]"},
        {"query paid for this order", waiting,
         naming("success", "1", R"("system_id":"@serial","amount":12.5)"), Case::booked, ""},
        {"query paid for another serial", waiting,
         naming("success", "1", R"("system_id":"MZ-OTHER")"), Case::unresolved,
         "平台应答与本订单不符"},
        {"query failed by its own result", waiting, naming("fail", "1", R"("amount":"12.50")"),
         Case::unknown, "结果未知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A platform of its own for each case: nothing scripted for one is
        // left for the next.
        PlatformPeer platform;
        setting("serveraddr", platform.url(""));
        const std::string expected = next_serial();
        platform.reply(kPay, c.payment(expected));
        if (c.query) platform.reply(kQuery, c.query(expected));
        if (c.outcome != Case::booked) close_next_message();
        const std::size_t shown = messages().size();
        const auto out = pay();
        const std::string serial = output(out, "PDDLSH0");
        ASSERT_EQ(serial, expected);
        db::exec(db_, "Rollback");
        const bool booked = c.outcome == Case::booked;
        EXPECT_EQ(out.result == 0, booked) << output(out, "PERRMSG");
        EXPECT_EQ(order_value(serial, "ZXZTBZ"), booked ? "1" : "3");
        if (booked) continue;
        EXPECT_EQ(output(out, "PReCode"), c.outcome == Case::unresolved ? "UNRESOLVED" : "unknown");
        EXPECT_THAT(output(out, "PERRMSG"), HasSubstr(c.message));
        ASSERT_EQ(messages().size(), shown + 1);
        EXPECT_THAT(messages().back().message, HasSubstr(c.message));
        // The reason stays with the order for whoever settles it.
        EXPECT_THAT(order_value(serial, "JKXYXX"), HasSubstr(c.message));
    }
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
