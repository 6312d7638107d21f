// The RB channel, the wristband vendors and the mobile-insurance messages
// through the exports on a PostgreSQL reference HIS: the channels' field
// templates, the wristband registration's message, the visit and admission
// statements and the database functions the messages call, in PL/pgSQL.
#include <gmock/gmock.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "pg_server.h"
#include "rb_payment_fixture.h"
#include "side_services_fixture.h"
#include "vm_payment_fixture.h"

namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// A day of the flow tests on a fresh PostgreSQL reference HIS instead of the
// in-memory SQLite one, with the day's own settings made there.
template <class Day>
class OnPostgres : public Day {
  protected:
    void SetUp() override {
        std::string why_not;
        database_ = pg_testing::reference_database(why_not);
        if (!database_) GTEST_SKIP() << why_not;
        Day::SetUp();
        if (this->HasFatalFailure()) return;
        hisdb_close(this->db_);
        this->db_ = pg_testing::open(*database_);
        ASSERT_NE(this->db_, nullptr);
        ASSERT_STREQ(hisdb_backend(this->db_), "postgresql");
        this->setting("PAY_Virtual_Open", "Y");
        this->configure();
    }
    void TearDown() override {
        if (database_) Day::TearDown();
        database_.reset();
    }

    std::unique_ptr<pg_testing::ScratchDatabase> database_;
};

using PgRbDay = OnPostgres<flows::RbDay>;
using PgWristbandDay = OnPostgres<flows::WristbandDay>;
using PgMobileDay = OnPostgres<flows::MobileDay>;

// The payer still paying: the order's signed document from the RB templates,
// the polling form's queries, the query's outcome on the log header.
TEST_F(PgRbDay, PayerStillPayingIsPolledAndThePaymentConfirmed) {
    then("microPay", flows::rb_platform::rb("USERPAYING", "用户支付中"));
    then("qryPayStatus", flows::rb_platform::rb("SUCCESS", "成功", "RB1", "42"));
    const auto out = pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const std::string serial = output(out, "PDDLSH0");
    ASSERT_EQ(peer_.calls("microPay").size(), 1u);
    EXPECT_THAT(peer_.calls("microPay")[0].argument,
                HasSubstr("<biz_id>" + serial + "</biz_id>\r\n<hospital_id>450000001"));
    EXPECT_EQ(peer_.calls("qryPayStatus").size(), 2u);
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "JYCXMC"), "交易成功");
    EXPECT_EQ(order_value(serial, "BZ0000"), "->交款查询:SUCCESS|成功|成功");
    EXPECT_EQ(returned(serial, "trade_no"), "RB1");
}

// The wristband registration gives the order the vendor's fields; the
// confirmation marks it on both tables.
TEST_F(PgWristbandDay, SimulatedJkzlCodeIsKeptAndConfirmed) {
    wristband("WDFCTK_CJBM", "JKZL");
    wristband("WDFCTK_BDMNCS", "Y");
    const auto out = service("2000");
    ASSERT_EQ(out.result, 1) << output(out, "FERRMSG");
    const std::string serial = output(out, "FDDLSH0");
    db::exec(db_, "Rollback");
    EXPECT_EQ(returned(serial, "OrderId"), "健康之路腕带付床头卡_模拟_OrderId");
    EXPECT_EQ(scalar("select VALUE0 from BM_ZFRZMX where DDLSH0='" + serial +
                     "' and ZDBM00='patientName'"),
              "陈明");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "10000");
}

// The visit statement and totals of an outpatient push, the hospital's own
// message of an admission, and the e-card's hospital card.
TEST_F(PgMobileDay, PushesAndTheECardReadTheHospitalsData) {
    reply(accepted());
    reply(accepted());
    EXPECT_EQ(visit("1000").result, 1);
    const Json push = Json::parse(request(1));
    EXPECT_EQ(push["param"]["fee"], "128.5");
    EXPECT_EQ(push["param"]["applyDepaName"], "内科门诊");
    EXPECT_EQ(push["param"]["recipeTime"], "20240305091230");

    client().reset();
    reply(accepted());
    reply(accepted());
    EXPECT_EQ(service("1000").result, 1);
    EXPECT_EQ(request(1),
              R"({"transType":"hop.mmpay.msg.push","param":{"hisCustId":"100001",)"
              R"("admissionId":"6002","inpatientNo":"ZY2024002","userName":"陈明",)"
              R"("idNo":"350102198005120011","cardNo":"YB35010000001","fee":"300","msg":""}})");

    setting("QYXSTSKQ", "Y", flows::kMobileDictionary);
    client().reset();
    reply(accepted());
    reply(accepted());
    EXPECT_EQ(visit("1002").result, 1);
    EXPECT_EQ(Json::parse(request(1))["param"]["voucherNo"], "ZZ202403050007");

    client().reset();
    reply(accepted());
    reply(R"({"respCode":"000000","respMsg":"授权成功","data":{"cardNo":"KM0100002"}})");
    const auto card = visit("1001");
    EXPECT_EQ(card.result, 1);
    EXPECT_EQ(output(card, "FDDLSH0"), "IC0100002");
}

}  // namespace

namespace {

using PgVmDay = OnPostgres<flows::VmDay>;

// The VM channel's GET from the VMPAY templates, the polling form's queries
// and the query's outcome on the log header.
TEST_F(PgVmDay, PayerStillPayingIsPolledAndThePaymentConfirmed) {
    peer_.reply(flows::vm_platform::kPay, flows::vm_platform::vm("fail"));
    peer_.reply(flows::vm_platform::kQuery, flows::vm_platform::vm("success", "2"));
    peer_.reply(flows::vm_platform::kQuery, flows::vm_platform::vm("success", "1"));
    const auto out = pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const std::string serial = output(out, "PDDLSH0");
    const auto sent = gets(flows::vm_platform::kPay);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0].target, HasSubstr("?system_id=" + serial + "&userid=450000001&"));
    EXPECT_EQ(gets(flows::vm_platform::kQuery).size(), 3u);
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "ZFZTMC"), "已支付");
    EXPECT_EQ(order_value(serial, "BZ0000"),
              "result:success|id:VM-PT-1|channel_id:VM-QD-1|status:1");
}

}  // namespace
