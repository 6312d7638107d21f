// The reference HIS's procedures for the vendor channels, on SQLite: order
// registration with the channels' message fields, refunds and queries of
// earlier orders, confirmation, the wristband bedside-card orders and
// numbers, and the prepaid platforms' bookings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "db/query.h"
#include "reference_his.h"

namespace {

using Value = std::variant<std::string, double>;
using Inputs = std::map<std::string, Value>;
using Outputs = std::map<std::string, std::string>;
using Rows = std::vector<std::vector<std::string>>;

// Each test gets a new in-memory database with the reference procedures installed, so every
// sequence starts from its first value and every table from what the install puts there; that is
// why the first order is numbered today_ followed by 100001 and why the counts of zero hold.
class ChannelOrders : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK);
        refhis::install(db_);
        // Expected order numbers begin with the local date as YYYYMMDD, so it is read from the
        // database's own clock instead of being written into the tests.
        today_ = rows("select strftime('%Y%m%d','now','localtime')")[0][0];
    }
    void TearDown() override { hisdb_close(db_); }

    // Calls a procedure; the named text outputs (PZXZT00 as a number).
    Outputs call(const std::string& procedure, const Inputs& in,
                 const std::vector<std::string>& outputs) {
        // Inputs is a std::map, so parameters are bound in the order of their names, not the order
        // they were written; a string binds as text and a double as a number.
        db::StoredProc sp(db_, procedure);
        for (const auto& [name, value] : in) {
            if (const auto* text = std::get_if<std::string>(&value)) {
                sp.in(name, *text);
            } else {
                sp.in(name, std::get<double>(value));
            }
        }
        // Only the status PZXZT00 is declared as a number; all outputs are still read back as
        // text, so a success compares as "1" and a refusal as "0".
        for (const std::string& name : outputs) {
            sp.out(name, name == "PZXZT00" ? HISDB_FLOAT : HISDB_TEXT);
        }
        // An error raised inside a procedure surfaces from here as db::Error, which the
        // wristband-number test catches; refusals that a procedure reports through PZXZT00 and
        // PERRMSG return normally.
        sp.exec();
        Outputs out;
        // With an empty list of outputs the map comes back empty, as the wristband-number calls
        // use it.
        for (const std::string& name : outputs) out[name] = sp.text(name);
        return out;
    }

    Rows rows(const std::string& sql) {
        db::Query q(db_);
        q.set_sql(sql);
        q.open();
        Rows out;
        // Every row is read to the end, each value as a string in column order, so a stored 12.5
        // compares as "12.5" and an integer id as "6002".
        for (; !q.eof(); q.next()) {
            auto& row = out.emplace_back();
            for (const std::string& column : q.column_names()) {
                row.push_back(q.field(column).as_string());
            }
        }
        return out;
    }

    // An outpatient settlement paid by WeChat, as the dispatcher registers
    // it; `changes` replace inputs.
    Outputs register_order(Inputs changes = {}, const std::string& procedure = "SP_SF_PAY_YNZFRZ") {
        // Defaults for an outpatient WeChat payment of 12.50 by patient 100001; the tests pass
        // only the inputs they vary.
        Inputs in = {
            {"PJKLXBH", 4.0},    {"PBRID00", 100001.0},     {"PZYGHID", 5001.0},
            {"PZYHGHH", "MZ01"}, {"PCZY000", 1001.0},       {"PCZYXM0", "收费员张三"},
            {"PMZZYBZ", "0"},    {"PJFBZ00", "0"},          {"PJZDH00", 9001.0},
            {"PYJDH00", 0.0},    {"PZFFS00", 24.0},         {"PZFFSMC", "微信扫码"},
            {"PJFJE00", 12.5},   {"PFKTM00", "1345678901"}, {"PTKDDH0", ""},
            {"PPJXH00", ""},     {"PZDBH00", "T01"},        {"PZFQDBM", "JKZLPAY"},
            {"PZPKHYH", ""},     {"PZPDWMC", ""},           {"PZPH000", ""},
            {"PINCS00", "其他"}, {"PZFMXBH", "K"},          {"PCZYKS0", 12.0},
            {"PCOMMIT", "N"},
        };
        // Assignment by name both replaces a default and adds an input the defaults lack.
        for (auto& [name, value] : changes) in[name] = value;
        return call(procedure, in, {"PZXZT00", "PDDLSH0", "PERRMSG"});
    }

    // A confirmation needs only the order number; commit is left to the caller with "N".
    Outputs confirm(const std::string& serial, const std::string& procedure = "SP_SF_PAY_YNZFQR") {
        return call(procedure, {{"PDDLSH0", serial}, {"PJFBZ00", "0"}, {"PCOMMIT", "N"}},
                    {"PZXZT00", "PERRMSG"});
    }

    // The order's field rows: key, value, direction, element-tagged value.
    Rows fields(const std::string& serial) {
        // Ordering by parameter type first and detail id second groups the fields of each JSON
        // group and keeps the order they were written in.
        return rows("select ZDBM00, VALUE0, FSLX00, XML000 from BM_ZFRZMX where DDLSH0='" + serial +
                    "' order by CSLXMC, MXID00");
    }

    std::string scalar(const std::string& sql) {
        const Rows r = rows(sql);
        return r.empty() ? "<none>" : r[0][0];
    }

    hisdb* db_ = nullptr;
    std::string today_;
};

// ---- orders of the vendor channels --------------------------------------------

TEST_F(ChannelOrders, PaymentIsRegisteredWithTheChannelsFields) {
    const Outputs out = register_order();
    // A fresh database gives the first order the number today_ followed by 100001.
    const std::string serial = today_ + "100001";
    EXPECT_EQ(out, (Outputs{{"PZXZT00", "1"}, {"PDDLSH0", serial}, {"PERRMSG", ""}}));
    // ZXZTBZ "0" marks the order as not yet confirmed, and JYLXMC stays empty for a payment, while
    // a query of an earlier order gets "订单查询".
    EXPECT_EQ(rows("select ZFQDBM, ZFMXBH, DJH000, JFJE00, ZXZTBZ, JYLXMC, BZ0000 from BM_ZFRZ00"),
              (Rows{{"JKZLPAY", "K", "9001", "12.5", "0", "", "其他"}}));
    // Sent fields have direction "0" and carry their value twice, plain and element-tagged; the
    // amount 12.5 is written with two decimals as "12.50". OrderId and TransactionId are direction
    // "1" and start empty: the refund test later fills them through JKFHZ0.
    EXPECT_EQ(fields(serial),
              (Rows{{"hisOrderId", serial, "0", "<hisOrderId>" + serial + "</hisOrderId>"},
                    {"authCode", "1345678901", "0", "<authCode>1345678901</authCode>"},
                    {"totalFee", "12.50", "0", "<totalFee>12.50</totalFee>"},
                    {"subject", "门诊缴费", "0", "<subject>门诊缴费</subject>"},
                    {"operatorId", "1001", "0", "<operatorId>1001</operatorId>"},
                    {"operatorName", "收费员张三", "0", "<operatorName>收费员张三</operatorName>"},
                    {"OrderId", "", "1", "<OrderId></OrderId>"},
                    {"TransactionId", "", "1", "<TransactionId></TransactionId>"}}));

    // YJPAY's JSON groups, each numbered from 1; the amount in cents, the
    // channel code in any letter case.
    const std::string yj = register_order({{"PZFQDBM", "yjpay"}, {"PZFFS00", 25.0}})["PDDLSH0"];
    // The channel code was passed in lower case and is stored upper case.
    EXPECT_EQ(scalar("select ZFQDBM from BM_ZFRZ00 where DDLSH0='" + yj + "'"), "YJPAY");
    // Only five keys are picked out; the amount 12.5 is stored as 1250 cents, and each group
    // numbers its own fields from 1.
    EXPECT_EQ(rows("select CSLXMC, MXID00, ZDBM00, VALUE0 from BM_ZFRZMX where DDLSH0='" + yj +
                   "' and ZDBM00 in ('version','mchOrderNo','amount','deviceNo','channelOrder') "
                   "order by CSLXMC, MXID00"),
              (Rows{{"entity", "2", "channelOrder", ""},
                    {"extra", "1", "deviceNo", "T01"},
                    {"main", "3", "version", "1.0"},
                    {"param", "3", "mchOrderNo", yj},
                    {"param", "4", "amount", "1250"}}));
    EXPECT_THAT(scalar("select VALUE0 from BM_ZFRZMX where ZDBM00='timeStamp'"),
                ::testing::MatchesRegex(today_ + "[0-9]{6}"));

    // A channel without templates still gets its header.
    const std::string plain = register_order({{"PZFQDBM", "ZHLDZF"}})["PDDLSH0"];
    // A channel with no templates registers the order but writes no field rows.
    EXPECT_EQ(fields(plain), Rows{});
}

TEST_F(ChannelOrders, RefundNeedsAConfirmedPaymentAndWhatIsLeftOfIt) {
    const std::string paid = register_order()["PDDLSH0"];
    const Inputs refund = {{"PJFBZ00", "1"}, {"PTKDDH0", paid}, {"PJFJE00", -5.0}};
    // A refund of an order that exists but is unconfirmed is refused the same as one that does not
    // exist.
    EXPECT_EQ(register_order(refund),
              (Outputs{{"PZXZT00", "0"},
                       {"PDDLSH0", ""},
                       {"PERRMSG", "原支付订单[" + paid + "]不存在或未确认支付成功"}}));

    // What the platform answered for the payment is what the refund names.
    db::exec(db_, "update BM_ZFRZMX set JKFHZ0='PT9' where ZDBM00='OrderId'");
    db::exec(db_, "update BM_ZFRZMX set JKFHZ0='QD9' where ZDBM00='TransactionId'");
    EXPECT_EQ(confirm(paid), (Outputs{{"PZXZT00", "1"}, {"PERRMSG", ""}}));
    // Confirmed now, the payment accepts a refund of 5.00, written as a negative amount and named
    // in refundFee as "5.00".
    const Outputs first = register_order(refund);
    ASSERT_EQ(first.at("PZXZT00"), "1");
    const std::string serial = first.at("PDDLSH0");
    EXPECT_EQ(rows("select ZDBM00, VALUE0 from BM_ZFRZMX where DDLSH0='" + serial +
                   "' and FSLX00='0' order by MXID00"),
              (Rows{{"hisRefundId", serial},
                    {"orderId", "PT9"},
                    {"transactionId", "QD9"},
                    {"refundFee", "5.00"},
                    {"operatorId", "1001"},
                    {"operatorName", "收费员张三"}}));

    // Only confirmed refunds use up the payment.
    EXPECT_EQ(register_order({{"PJFBZ00", "1"}, {"PTKDDH0", paid}, {"PJFJE00", -12.5}})["PZXZT00"],
              "1");
    // Confirming the 5.00 refund leaves 12.50 - 5.00 = 7.50 refundable; the 12.50 refund
    // registered just before is still unconfirmed and is not counted, so 8.00 is refused against
    // 7.50.
    confirm(serial);
    EXPECT_EQ(register_order({{"PJFBZ00", "1"}, {"PTKDDH0", paid}, {"PJFJE00", -8.0}})["PERRMSG"],
              "退款金额[8.00]超过原订单可退金额[7.50]");
}

TEST_F(ChannelOrders, NamingAnEarlierOrderQueriesIt) {
    const std::string paid = register_order()["PDDLSH0"];
    db::exec(db_, "update BM_ZFRZMX set JKFHZ0='PT9' where ZDBM00='OrderId'");
    confirm(paid);

    // The transaction query: type 4 like the payment, no amount, the payer's
    // code of the order queried.
    const Outputs query = register_order({{"PTKDDH0", paid}, {"PJFJE00", 0.0}, {"PFKTM00", ""}});
    ASSERT_EQ(query.at("PZXZT00"), "1") << query.at("PERRMSG");
    const std::string q = query.at("PDDLSH0");
    EXPECT_EQ(scalar("select JYLXMC from BM_ZFRZ00 where DDLSH0='" + q + "'"), "订单查询");
    EXPECT_EQ(rows("select ZDBM00, VALUE0 from BM_ZFRZMX where DDLSH0='" + q +
                   "' and ZDBM00 in ('hisOrderId','authCode') order by MXID00"),
              (Rows{{"hisOrderId", paid}, {"authCode", "1345678901"}}));

    // The order query and cancellation (type 10) has fields of its own.
    const std::string cancel =
        register_order({{"PJKLXBH", 10.0}, {"PTKDDH0", paid}, {"PJFJE00", 0.0}})["PDDLSH0"];
    EXPECT_EQ(rows("select ZDBM00, VALUE0 from BM_ZFRZMX where DDLSH0='" + cancel +
                   "' and FSLX00='0' order by MXID00"),
              (Rows{{"hisOrderId", paid},
                    {"authCode", "1345678901"},
                    {"orderId", "PT9"},
                    {"operatorId", "1001"},
                    {"operatorName", "收费员张三"}}));

    // A query of a refund names the refund and the payment it refunds.
    const std::string refund =
        register_order({{"PJFBZ00", "1"}, {"PTKDDH0", paid}, {"PJFJE00", -2.0}})["PDDLSH0"];
    // Naming a refund while the refund flag is set yields hisRefundId for the refund and orderId
    // from the payment behind it.
    const std::string asked =
        register_order({{"PJFBZ00", "1"}, {"PTKDDH0", refund}, {"PJFJE00", 0.0}})["PDDLSH0"];
    EXPECT_EQ(rows("select ZDBM00, VALUE0 from BM_ZFRZMX where DDLSH0='" + asked +
                   "' and ZDBM00 in ('hisRefundId','orderId') order by MXID00"),
              (Rows{{"hisRefundId", refund}, {"orderId", "PT9"}}));

    // Another patient's order, or none, cannot be queried.
    EXPECT_EQ(register_order({{"PTKDDH0", paid}, {"PBRID00", 100002.0}})["PERRMSG"],
              "查询的原订单[" + paid + "]不存在");
    EXPECT_EQ(register_order({{"PTKDDH0", "NOSUCH"}})["PERRMSG"], "查询的原订单[NOSUCH]不存在");
}

TEST_F(ChannelOrders, RefusalsWriteNothing) {
    // Each case changes the default payment in one way; the last is a refund that names no
    // original order.
    const std::vector<std::pair<Inputs, std::string>> cases = {
        {{{"PJKLXBH", 12345.0}}, "接口类型[12345]未定义"},
        {{{"PMZZYBZ", "2"}}, "门诊住院标志[2]无效"},
        {{{"PJFBZ00", "x"}}, "缴费标志[x]无效"},
        {{{"PJFJE00", 0.0}}, "缴费金额不能为0"},
        {{{"PBRID00", 999.0}}, "病人信息不存在(BRID00=999)"},
        {{{"PJFBZ00", "1"}, {"PJFJE00", -1.0}}, "原支付订单[]不存在或未确认支付成功"},
    };
    // Every refusal returns status "0", an empty order number and only its message.
    for (const auto& [changes, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(register_order(changes),
                  (Outputs{{"PZXZT00", "0"}, {"PDDLSH0", ""}, {"PERRMSG", message}}));
    }
    // After all the refusals both order tables are still empty: a refused registration leaves no
    // partial rows.
    EXPECT_EQ(scalar("select count(*) from BM_ZFRZ00"), "0");
    EXPECT_EQ(scalar("select count(*) from BM_ZFRZMX"), "0");
}

TEST_F(ChannelOrders, InpatientOrderIsConfirmedAndCommitsWhenAsked) {
    // An inpatient deposit: DJH000 takes the deposit number 700001 instead of the outpatient
    // settlement number, and PCOMMIT "Y" commits inside the procedure.
    const Inputs deposit = {{"PJKLXBH", 5.0},         {"PMZZYBZ", "1"},      {"PZYGHID", 6002.0},
                            {"PZYHGHH", "ZY2024002"}, {"PYJDH00", 700001.0}, {"PCOMMIT", "Y"}};
    const std::string serial = register_order(deposit, "SP_ZY_PAY_YNZFRZ")["PDDLSH0"];
    db::exec(db_, "Rollback");  // committed inside: nothing to undo
    EXPECT_EQ(rows("select MZZYBZ, DJH000, ZXZTBZ from BM_ZFRZ00 where DDLSH0='" + serial + "'"),
              (Rows{{"1", "700001", "0"}}));
    // The inpatient confirmation sets ZXZTBZ to "1"; an unknown order number is refused with
    // status "0".
    EXPECT_EQ(confirm(serial, "SP_ZY_PAY_YNZFQR"), (Outputs{{"PZXZT00", "1"}, {"PERRMSG", ""}}));
    EXPECT_EQ(scalar("select ZXZTBZ from BM_ZFRZ00 where DDLSH0='" + serial + "'"), "1");
    EXPECT_EQ(confirm("NOSUCH", "SP_ZY_PAY_YNZFQR"),
              (Outputs{{"PZXZT00", "0"}, {"PERRMSG", "订单[NOSUCH]不存在"}}));

    // Without "Y" the caller's rollback takes the order away again.
    register_order({{"PMZZYBZ", "1"}, {"PZYGHID", 6002.0}}, "SP_ZY_PAY_YNZFRZ");
    // This second order was registered without "Y", so the rollback removes it and only the
    // committed order remains.
    db::exec(db_, "Rollback");
    EXPECT_EQ(scalar("select count(*) from BM_ZFRZ00"), "1");
}

TEST_F(ChannelOrders, RoutesAndPaidCodesOfTheVendorChannels) {
    // Only the payment method varies: 24, 25 and 1 each select a different channel; interface type
    // 10 with method 24 selects the same channel as type 4.
    const auto route = [&](const char* method) {
        return scalar(std::string("select SF_SF_PAYLX0(4,'','0','0','") + method +
                      "','','0','','','3') from dual");
    };
    EXPECT_EQ(route("24"), "JKZLPAY");
    EXPECT_EQ(route("25"), "YJPAY");
    EXPECT_EQ(route("1"), "VMPAY");
    EXPECT_EQ(scalar("select SF_SF_PAYLX0(10,'','0','0','24','','0','','','3') from dual"),
              "JKZLPAY");
    // Each case gives a channel and a platform code with the paid flag expected; the same code can
    // mean paid for one channel and not for another, and the empty channel behaves as YJPAY does
    // for "2".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"'JKZLPAY','10000','','R'", "1"},
        {"'JKZLPAY','-2','','R'", "0"},
        {"'YJPAY','2','','J'", "1"},
        {"'YJPAY','0000','','J'", "0"},
        {"'','2','','J'", "1"},
    };
    for (const auto& [args, paid] : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(scalar("select SF_SF_PAYZT0(" + args + ") from dual"), paid);
        // The inpatient function takes one more argument, empty here, and must agree with the
        // outpatient one on every case.
        EXPECT_EQ(scalar("select SF_ZY_PAYZT0(" + args + ",'') from dual"), paid);
    }
}

// ---- wristband bedside cards ---------------------------------------------------

Inputs wristband(Inputs changes = {}) {
    // Defaults for a bedside-card order on admission 6002 of patient 100001.
    Inputs in = {{"PJKLXBH", 2000.0},      {"PBRID00", 100001.0}, {"PZYGHID", 6002.0},
                 {"PZYHGHH", "ZY2024002"}, {"PCZY000", 1002.0},   {"PCZYXM0", "收费员李四"},
                 {"PCZYKS0", 21.0},        {"PMZZYBZ", "1"},      {"PCJBM00", "JKZL"},
                 {"PJKQQCS", "<req/>"},    {"PKCCS00", "k=v"},    {"PCOMMIT", "N"}};
    for (auto& [name, value] : changes) in[name] = value;
    return in;
}

TEST_F(ChannelOrders, WristbandOrderIsRegisteredAndConfirmed) {
    const Outputs out = call("SP_ZY_WDFCTK_JKRZ00", wristband(), {"PZXZT00", "PDDLSH0", "PERRMSG"});
    // Wristband order numbers are "WD", the date and a counter, which starts at 1 in a fresh
    // database.
    const std::string serial = "WD" + today_ + "1";
    EXPECT_EQ(out, (Outputs{{"PZXZT00", "1"}, {"PDDLSH0", serial}, {"PERRMSG", ""}}));
    EXPECT_EQ(rows("select ZYID00, ZYH000, BRID00, CJBM00, JKQQCS, KCCS00, CZY000, ZXZTBZ "
                   "from ZY_WDFCTK"),
              (Rows{{"6002", "ZY2024002", "100001", "JKZL", "<req/>", "k=v", "1002", "0"}}));

    Inputs confirmation = wristband();
    confirmation["PDDLSH0"] = serial;
    EXPECT_EQ(call("SP_ZY_WDFCTK_JKQR00", confirmation, {"PZXZT00", "PERRMSG"}),
              (Outputs{{"PZXZT00", "1"}, {"PERRMSG", ""}}));
    EXPECT_EQ(scalar("select ZXZTBZ from ZY_WDFCTK"), "1");

    // The same order confirmed against a different admission is refused, and the message names
    // both.
    confirmation["PZYGHID"] = 6001.0;
    EXPECT_EQ(
        call("SP_ZY_WDFCTK_JKQR00", confirmation, {"PZXZT00", "PERRMSG"}),
        (Outputs{{"PZXZT00", "0"}, {"PERRMSG", "腕带付订单[" + serial + "]不属于住院ID[6001]"}}));
    confirmation["PDDLSH0"] = "WDNOSUCH";
    EXPECT_EQ(call("SP_ZY_WDFCTK_JKQR00", confirmation, {"PZXZT00", "PERRMSG"}).at("PERRMSG"),
              "腕带付订单[WDNOSUCH]不存在");
}

TEST_F(ChannelOrders, WristbandOrderRefusals) {
    // Discharging admission 6001 makes the third case a discharge refusal rather than a missing
    // registration.
    db::exec(db_, "update ZY_BRXXB0 set CYRQ00='2024-03-09' where ZYID00=6001");
    const std::vector<std::pair<Inputs, std::string>> cases = {
        {wristband({{"PZYGHID", 6009.0}}),
         "住院登记信息不存在(ZYID00=6009,ZYH000=ZY2024002,BRID00=100001)"},
        // The admission of another patient.
        {wristband({{"PBRID00", 100002.0}}),
         "住院登记信息不存在(ZYID00=6002,ZYH000=ZY2024002,BRID00=100002)"},
        {wristband({{"PZYGHID", 6001.0}, {"PBRID00", 100002.0}}),
         "病人已出院(住院号ZY2024001),不能办理腕带付床头卡"},
        {wristband({{"PCJBM00", " "}}), "腕带付厂家编码不能为空"},
    };
    for (const auto& [in, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(call("SP_ZY_WDFCTK_JKRZ00", in, {"PZXZT00", "PDDLSH0", "PERRMSG"}),
                  (Outputs{{"PZXZT00", "0"}, {"PDDLSH0", ""}, {"PERRMSG", message}}));
    }
    EXPECT_EQ(scalar("select count(*) from ZY_WDFCTK"), "0");
}

TEST_F(ChannelOrders, WristbandNumberIsMadeOncePerAdmission) {
    // By the padded number of an older system's admission, without its id.
    call("SP_ZY_SCQROVMWDH", {{"PZYGHID", 0.0}, {"PZYHGHH", "ZY2024001"}, {"PCZY000", 1002.0}}, {});
    call("SP_ZY_SCQROVMWDH", {{"PZYGHID", 6002.0}, {"PZYHGHH", ""}, {"PCZY000", 1002.0}}, {});
    // A second call for 6001, by another operator, makes no new number: the row keeps WD00000001
    // and operator 1002.
    call("SP_ZY_SCQROVMWDH", {{"PZYGHID", 6001.0}, {"PZYHGHH", ""}, {"PCZY000", 1001.0}}, {});
    EXPECT_EQ(rows("select ZYID00, ZYH000, WDH000, CZY000 from ZY_BRWDH0 order by ZYID00"),
              (Rows{{"6001", "ZY2024001", "WD00000001", "1002"},
                    {"6002", "ZY2024002", "WD00000002", "1002"}}));
    try {
        // Admission 6009 does not exist; here the procedure raises an error instead of answering
        // through outputs.
        call("SP_ZY_SCQROVMWDH", {{"PZYGHID", 6009.0}}, {});
        ADD_FAILURE() << "an unknown admission must fail the call";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("住院登记信息不存在(ZYID00=6009"));
    }
}

// ---- the prepaid platforms' bookings -------------------------------------------

Inputs booking(Inputs changes = {}) {
    // PINCS00 carries amount, platform serial and an optional remark, separated by "|".
    Inputs in = {{"PJKLXBH", 1001.0},
                 {"PBRID00", 100001.0},
                 {"PCARDNO", "KM0100001"},
                 {"PCZY000", 1001.0},
                 {"PCZYXM0", "收费员张三"},
                 {"PMZZYBZ", "0"},
                 {"PINCS00", "100.5|PT001|自助机充值"},
                 {"PCOMMIT", "N"}};
    for (auto& [name, value] : changes) in[name] = value;
    return in;
}

const std::vector<std::string> kBookingOutputs = {"PZXZT00", "PDDLSH0", "PRECODE", "PERRMSG"};

TEST_F(ChannelOrders, PlatformTopUpsAreBookedOnTheAccount) {
    // The first booking gets booking number 300001; the numbers that follow count up from it.
    EXPECT_EQ(
        call("SP_TESSEL_YJJPTJK", booking(), kBookingOutputs),
        (Outputs{{"PZXZT00", "1"}, {"PDDLSH0", "300001"}, {"PRECODE", "00"}, {"PERRMSG", ""}}));
    // With no patient id the IC card alone finds the account: 100.5 + 20 = 120.5.
    EXPECT_EQ(call("SP_JKT_YJJYCCZ",
                   booking({{"PBRID00", 0.0}, {"PCARDNO", "IC0100001"}, {"PINCS00", "20|JK7"}}),
                   kBookingOutputs)
                  .at("PZXZT00"),
              "1");
    EXPECT_EQ(scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"), "120.5");
    // The inpatient side books on the admission still in hospital.
    EXPECT_EQ(call("SP_TESSEL_YJJYCCZ", booking({{"PMZZYBZ", "1"}, {"PINCS00", "300|PT002"}}),
                   kBookingOutputs)
                  .at("PRECODE"),
              "00");
    EXPECT_EQ(scalar("select ZHYE00 from ZY_YJJZH0 where ZYID00=6002"), "300");
    call("SP_JKT_YJJPTJK", booking({{"PINCS00", "1|JK8"}}), kBookingOutputs);
    // ZHLX00 is "01" outpatient and "02" inpatient; CZLX00 follows the procedure's suffix (PTJK
    // gives "PT", YCCZ gives "YC") and QDLX00 its prefix (TESSEL gives "TS", JKT gives "JK"); the
    // last booking brings the outpatient balance to 121.5.
    EXPECT_EQ(
        rows("select JYLSH0, ZHLX00, KH0000, ZYID00, CZLX00, QDLX00, JYJE00, ZHYE00, WBDDH0, "
             "CZY000, BZ0000 from BM_YJJLS0 order by JYLSH0"),
        (Rows{{"300001", "01", "KM0100001", "0", "PT", "TS", "100.5", "100.5", "PT001", "1001",
               "自助机充值"},
              {"300002", "01", "IC0100001", "0", "YC", "JK", "20", "120.5", "JK7", "1001", ""},
              {"300003", "02", "KM0100001", "6002", "YC", "TS", "300", "300", "PT002", "1001", ""},
              {"300004", "01", "KM0100001", "0", "PT", "JK", "1", "121.5", "JK8", "1001", ""}}));
}

TEST_F(ChannelOrders, PlatformTopUpRefusals) {
    // PT001 is booked first so that the last case meets a platform serial already booked.
    call("SP_TESSEL_YJJPTJK", booking(), kBookingOutputs);
    const std::vector<std::tuple<Inputs, std::string, std::string>> cases = {
        {booking({{"PBRID00", 999.0}}), "01", "病人信息不存在(BRID00=999)"},
        {booking({{"PCARDNO", "NOCARD"}}), "01", "卡号[NOCARD]不存在或已停用"},
        {booking({{"PCARDNO", "KM0100003"}, {"PBRID00", 100003.0}}), "01",
         "卡号[KM0100003]不存在或已停用"},  // the card was retired
        {booking({{"PCARDNO", "KM0100002"}}), "01", "卡号[KM0100002]不是病人(BRID00=100001)的卡"},
        {booking({{"PINCS00", "-5|PT009"}}), "02", "充值金额[-5]无效"},
        {booking({{"PINCS00", "5"}}), "03", "平台流水号不能为空"},
        {booking({{"PMZZYBZ", "9"}, {"PINCS00", "5|PT011"}}), "05", "门诊住院标志[9]无效"},
        {booking(), "06", "平台流水号[PT001]已入账"},
    };
    // Each refusal returns its own PRECODE together with status "0" and an empty booking number.
    for (const auto& [in, code, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(
            call("SP_TESSEL_YJJPTJK", in, kBookingOutputs),
            (Outputs{{"PZXZT00", "0"}, {"PDDLSH0", ""}, {"PRECODE", code}, {"PERRMSG", message}}));
    }
    // Patient 100001's only admission has been discharged.
    db::exec(db_, "update ZY_BRXXB0 set CYRQ00='2024-03-09' where BRID00=100001");
    EXPECT_EQ(
        call("SP_JKT_YJJPTJK", booking({{"PMZZYBZ", "1"}, {"PINCS00", "5|PT012"}}), kBookingOutputs)
            .at("PRECODE"),
        "04");
    // Only the first booking remains, and the balance stays at its 100.5.
    EXPECT_EQ(scalar("select count(*) from BM_YJJLS0"), "1");
    EXPECT_EQ(scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"), "100.5");
}

}  // namespace
