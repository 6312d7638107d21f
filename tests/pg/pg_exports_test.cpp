// The payment exports whose flows are built, run through the C ABI against
// the reference HIS on a real PostgreSQL server: the settings, lookups,
// database functions and PL/pgSQL procedures of each flow, its commits and
// its rollbacks. Each export's main path and a failure path, once with the
// host's connection through libpq and once through the PostgreSQL ODBC
// driver.
#include <ostream>
#include <string>
#include <vector>

#include "odbc_drivers.h"
#include "pg_server.h"
#include "platform_client_fixture.h"
#include "reconciliation_fixture.h"

namespace {

// How the hospital's desk reaches its database.
enum class Reach { libpq, odbc };

void PrintTo(Reach reach, std::ostream* os) {
    *os << (reach == Reach::odbc ? "odbc" : "libpq");
}

// Replaces the day's in-memory SQLite database by a fresh PostgreSQL
// reference HIS; skips the test when there is no server.
void use_postgresql(hisdb*& db, std::unique_ptr<pg_testing::ScratchDatabase>& database) {
    std::string why_not;
    database = pg_testing::reference_database(why_not);
    if (!database) GTEST_SKIP() << why_not;
    hisdb_close(db);
    db = pg_testing::open(*database);
    ASSERT_NE(db, nullptr);
    ASSERT_STREQ(hisdb_backend(db), "postgresql");
}

// The cashier's day of the flow tests, on a fresh PostgreSQL reference HIS
// instead of the in-memory SQLite one.
class PgPaymentDay : public flows::PlatformClientDay, public ::testing::WithParamInterface<Reach> {
protected:
    void SetUp() override {
        flows::PlatformClientDay::SetUp();
        if (HasFatalFailure()) return;
        std::string why_not;
        if (GetParam() == Reach::odbc && odbc_testing::postgres_driver(why_not).empty()) {
            GTEST_SKIP() << why_not;
        }
        database_ = pg_testing::reference_database(why_not);
        if (!database_) GTEST_SKIP() << why_not;
        hisdb_close(db_);
        db_ = nullptr;
        if (GetParam() == Reach::odbc) {
            const std::string uri = odbc_testing::postgres_uri(*database_, why_not);
            ASSERT_EQ(hisdb_open(uri.c_str(), &db_), HISDB_OK) << hisdb_open_errmsg();
        } else {
            db_ = pg_testing::open(*database_);
        }
        ASSERT_NE(db_, nullptr);
        ASSERT_STREQ(hisdb_dbms(db_), "postgresql");
    }
    void TearDown() override {
        flows::PlatformClientDay::TearDown();
        database_.reset();
    }

    std::unique_ptr<pg_testing::ScratchDatabase> database_;
};

// His_QroPay_Service and His_QroPay_Service_ZY: the settings of each side
// come from the database; the result alone reports the outcome.
TEST_P(PgPaymentDay, ClientSetUpOnBothSides) {
    setting("appid_ZY", "HOSP0001-ZY");
    struct Case {
        const char* export_name;
        std::string reply;
        int result;
        const char* appid;
    };
    const std::vector<Case> cases = {
        {"His_QroPay_Service", accepted("设置成功"), 0, "HOSP0001"},
        {"His_QroPay_Service_ZY", accepted("设置成功"), 0, "HOSP0001-ZY"},
        {"His_QroPay_Service", R"({"respCode":"900001","respMsg":"地址无效"})", -1, "HOSP0001"},
        {"His_QroPay_Service_ZY", R"({"respCode":"900001","respMsg":"地址无效"})", -1,
         "HOSP0001-ZY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.export_name + (" " + c.reply));
        client().reset();
        reply(c.reply);
        const auto out = set_up(c.export_name);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(output(out, "PReCode"), "999999");
        EXPECT_EQ(output(out, "PERRMSG"), "");
        ASSERT_EQ(calls(), 1);
        EXPECT_NE(request(0).find(std::string(R"("appid":")") + c.appid + "\""), std::string::npos)
            << request(0);
    }
}

// His_QroPayPublic_MZ: the registration procedure makes the order and its
// fields, the lookups fill the request, and the outcome is committed.
TEST_P(PgPaymentDay, OutpatientPaymentIsRegisteredExchangedAndCommitted) {
    reply(accepted("设置成功"));
    reply(accepted("支付成功"));
    const auto out = pay_outpatient();
    ASSERT_EQ(out.result, 0);
    const std::string serial = output(out, "PDDLSH0");
    ASSERT_EQ(serial.size(), 14u) << serial;  // the day and the sequence
    EXPECT_EQ(serial.substr(8), "100001");
    EXPECT_EQ(output(out, "PReCode"), "000000");
    EXPECT_EQ(output(out, "PERRMSG"), "支付成功");

    ASSERT_EQ(calls(), 2);
    const std::string payment = request(1);
    EXPECT_EQ(
        payment,
        R"({"transType":"hop.trade.pay","param":{"outTradeNo":")" + serial +
            R"(","totalAmount":"12.50","authCode":"134567890123456789","payType":"24",)"
            R"("subject":"门诊扫码支付","operatorId":"1001","operatorName":"收费员张三",)"
            R"("patientId":"100001","patientName":"陈明","hospitalId":"450000001","extra":""},)"
            R"("notes":"缴费充值|0"})");

    db::exec(db_, "Rollback");  // committed: the host can no longer take it back
    EXPECT_EQ(order_value(serial, "INCS00"), payment);
    EXPECT_EQ(order_value(serial, "OUTCS0"), accepted("支付成功"));
    EXPECT_EQ(order_value(serial, "JKXYBM"), "000000");
    EXPECT_EQ(order_value(serial, "ZFQDBM"), "YHPAY");
    EXPECT_EQ(order_value(serial, "JFJE00"), "12.5");
    EXPECT_EQ(count("BM_ZFRZMX where DDLSH0='" + serial + "'"), 10);
    EXPECT_TRUE(messages().empty());
}

// His_QroPayPublic_MZ refused: by the registration procedure (nothing is
// kept) and by the platform (the order keeps the reply); 100 either way.
TEST_P(PgPaymentDay, OutpatientRefusalsAreShownAndRolledBack) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        std::vector<std::string> replies;
        std::string code, message;
        bool order_kept;
    };
    const std::vector<Case> cases = {
        {"unknown patient",
         {{"PBRID00", "999999"}},
         {},
         "999999",
         "病人信息不存在(BRID00=999999)",
         false},
        {"platform refuses",
         {},
         {accepted(), R"({"respCode":"100001","respMsg":"余额不足"})"},
         "100001",
         "余额不足",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client().reset();
        scenario().transcript().clear();
        for (const std::string& r : c.replies) reply(r);
        close_next_message();
        const auto out = pay_outpatient(c.changes);
        EXPECT_EQ(out.result, 100);
        EXPECT_EQ(output(out, "PReCode"), c.code);
        EXPECT_EQ(output(out, "PERRMSG"), c.message);
        EXPECT_EQ(messages().size(), 1u);
        db::exec(db_, "Rollback");
        const std::string serial = output(out, "PDDLSH0");
        EXPECT_EQ(count("BM_ZFRZ00 where DDLSH0='" + serial + "'"), c.order_kept ? 1 : 0);
        if (c.order_kept) {
            EXPECT_EQ(order_value(serial, "JKXYBM"), c.code);
        }
    }
    // Nothing half-done stays behind a refusal: the next payment goes through.
    reply(accepted());
    reply(accepted());
    EXPECT_EQ(pay_outpatient().result, 0);
}

// His_QroPayPublic_ZY: an admission deposit by bank card; the platform's
// result row reaches the deposit document and the POS journal.
TEST_P(PgPaymentDay, InpatientDepositReachesTheDocumentAndPosJournal) {
    db::exec(
        db_,
        "insert into ZY_BRJFB0 (DJH000, BRID00, ZFFS00, JFJE00) values (700001, 100001, 8, 2000)");
    db::exec(db_, "COMMIT");
    client().on_call("payTrans", [&](const std::string& request) {
        const std::string key = "\"outTradeNo\":\"";
        const auto at = request.find(key);
        if (at == std::string::npos) return;  // the set-up
        db::Query q(db_);
        q.set_sql(
            "insert into BM_ZFPTCS (DDLSH0, ZFFSBH, ZFFSMC, PTLSH0, QDLSH0, QDLX00, CZLX00, "
            "CZRQ00, "
            "CZSJ00, YHSKXX, NOTES0) values (:s, 8, '银行卡', 'PT0001', 'QD0001', 'UNIONPAY', "
            "'01', "
            "'2024-03-05', '09:00:01', '6222****1234|工商银行', ' 刷卡 ')");
        q.param("s", request.substr(at + key.size(),
                                    request.find('"', at + key.size()) - at - key.size()));
        q.exec();
    });
    reply(accepted());
    reply(accepted());
    const auto out = pay_inpatient();
    ASSERT_EQ(out.result, 0);
    const std::string serial = output(out, "PDDLSH0");
    ASSERT_EQ(calls(), 2);
    EXPECT_NE(request(1).find(R"("extra":{"inpatientNo":"ZY2024002","admissionId":"6002",)"
                              R"("depositNo":"700001"})"),
              std::string::npos)
        << request(1);

    const std::string doc = " from ZY_BRJFB0 where DJH000=700001";
    EXPECT_EQ(scalar("select JYLSH0" + doc), "PT0001");
    EXPECT_EQ(scalar("select DDLSH0" + doc), serial);
    EXPECT_EQ(scalar("select SHH000" + doc), "YHPAY");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "DJH000"), "700001");
    EXPECT_EQ(order_value(serial, "BZ0000"), "刷卡");
    EXPECT_EQ(scalar("select DJH000 from SF_POSLSZ where DDLSH0='" + serial + "'"), "700001");
    EXPECT_EQ(scalar("select YHJYXX from SF_POSLSZ where DDLSH0='" + serial + "'"),
              "6222****1234|工商银行");
}

// His_QroPayPublic_ZY refused by the platform: 100, the reply on the order.
TEST_P(PgPaymentDay, InpatientDeclinedDepositKeepsTheReply) {
    reply(accepted());
    reply(R"({"respCode":"300002","respMsg":"卡片已过期"})");
    close_next_message();
    const auto out = pay_inpatient();
    EXPECT_EQ(out.result, 100);
    EXPECT_EQ(output(out, "PReCode"), "300002");
    EXPECT_EQ(output(out, "PERRMSG"), "卡片已过期");
    const std::string serial = output(out, "PDDLSH0");
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "300002");
    EXPECT_EQ(order_value(serial, "MZZYBZ"), "1");
    EXPECT_EQ(count("SF_POSLSZ"), 0);
}

// A simulated payment method books on the patient's prepaid account through
// the prepaid procedures, and its refund takes the money off again.
TEST_P(PgPaymentDay, SimulatedMethodBooksOnThePrepaidAccount) {
    setting("MZMLZFFS", "3,24");
    const auto paid = pay_outpatient();
    ASSERT_EQ(paid.result, 0);
    EXPECT_EQ(output(paid, "PERRMSG"), "充值成功");
    const std::string serial = output(paid, "PDDLSH0");
    EXPECT_EQ(scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"), "12.5");
    EXPECT_EQ(scalar("select KH0000 from BM_YJJLS0 where JYLX00='CZ' and WBDDH0='" + serial + "'"),
              "KM0100001");

    const auto refunded = pay_outpatient(
        {{"PJKLXBH", "7"}, {"PJFBZ00", "1"}, {"PTKDDH0", serial}, {"PJFJE00", "-12.5"}});
    ASSERT_EQ(refunded.result, 0);
    EXPECT_EQ(output(refunded, "PERRMSG"), "退款成功");
    EXPECT_EQ(scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"), "0");
    EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Postgresql, PgPaymentDay, ::testing::Values(Reach::libpq, Reach::odbc),
                         [](const ::testing::TestParamInfo<Reach>& info) {
                             return std::string(info.param == Reach::odbc ? "odbc" : "libpq");
                         });

// The day's reconciliation on a PostgreSQL reference HIS: the statement
// stored, matched by the PL/pgSQL procedures and committed.
class PgReconciliationDay : public flows::ReconciliationDay {
protected:
    void SetUp() override {
        flows::PaymentDay::SetUp();
        if (HasFatalFailure()) return;
        use_postgresql(db_, database_);
        if (IsSkipped() || HasFatalFailure()) return;
        credentials();
    }
    void TearDown() override {
        flows::ReconciliationDay::TearDown();
        database_.reset();
    }

    std::unique_ptr<pg_testing::ScratchDatabase> database_;
};

TEST_F(PgReconciliationDay, RegionalStatementIsMatchedAndCommitted) {
    prepaid("Open_ZY", "Y");
    journal("300001", "CZ", "TS", "02", 50, "PT0001");
    journal("300002", "CZ", "TS", "02", 30, "PT0002");
    journal("300003", "CZ", "TS", "02", 20, "PT0003");
    regional_reply(statement_reply(
        {"20240305\t093001\t350100.IC0100001\t陈明\t收费员\t898350100001\tT01\t300001\tPT0001\t"
         "50.00\t01",
         "20240305\t093101\t350100.IC0100001\t陈明\t收费员\t898350100001\t\t300002\tPT0002\t35\t01"},
        "2"));
    const auto out = reconcile("02", "1");
    ASSERT_EQ(out.result, 1) << output(out, "FERRMSG");
    EXPECT_EQ(output(out, "FERRMSG"),
              "对账完成:平台明细2笔,相符1笔,金额不符1笔,平台有医院无0笔,医院有平台无1笔");
    db::exec(db_, "Rollback");
    EXPECT_EQ(rows("select ID0000, CARDNO, ZDH000, JYJE00, DZZT00, MZZYBZ from SF_SSTMX0 "
                   "order by ID0000"),
              (std::vector<std::vector<std::string>>{{"1", "IC0100001", "T01", "50", "1", "1"},
                                                     {"2", "IC0100001", "无", "35", "2", "1"}}));
    EXPECT_EQ(rows("select CLJGDM, JYLSH0, CZJE00, DZJYZS from SF_SSTDZ0 order by CLJGDM"),
              (std::vector<std::vector<std::string>>{
                  {"0", "无", "0", "2"}, {"2", "PT0003", "-20", "2"}, {"3", "PT0002", "5", "2"}}));
}

TEST_F(PgReconciliationDay, JktStatementAndAFailedLineRolledBack) {
    prepaid("Open_MZ", "M");
    journal("300011", "CZ", "JK", "01", 123.45, "JK-PT-1");
    mst().reply("mst_downloadbilldata",
                text::utf8_to_gbk("1\x1e" "f.txt\x1e" "20240305\t0910\t350100\tJK1\t收费员\tT9\t"
                                  "300011\tJK-PT-1\t12345\n\x1e\x1e成功"));
    const auto out = reconcile("02");
    ASSERT_EQ(out.result, 1) << output(out, "FERRMSG");
    EXPECT_EQ(scalar("select JYJE00 || '/' || DZZT00 from SF_SSTMX0"), "123.45/1");

    mst().reply("mst_downloadbilldata",
                text::utf8_to_gbk("2\x1e" "f.txt\x1e" "20240305\t0910\t350100\tJK1\t收费员\tT9\t"
                                  "300012\tJK-PT-2\t100\nbad line\n\x1e\x1e"));
    const auto failed = reconcile("02");
    EXPECT_EQ(failed.result, 0);
    EXPECT_EQ(output(failed, "FERRMSG"), "对账明细第2行:字段数1少于9");
    EXPECT_EQ(count("SF_SSTMX0"), 1);
    EXPECT_EQ(count("SF_SSTDZ0"), 1);
}

}  // namespace
