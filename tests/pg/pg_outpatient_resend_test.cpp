// The resend of self-pay outpatient settlements on a PostgreSQL reference
// HIS: the list, the fee list the procedure prepares, the sent mark kept
// when the front end accepts and undone when it refuses.
#include "file_exchange_fixture.h"
#include "medtide/adapters/file_exchange/outpatient_fee_exchange.h"
#include "pg_insurance_fixture.h"

namespace medtide::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The file-exchange day fixture runs on a fresh PostgreSQL reference database. `db_` points there
// after SetUp.
class PgOutpatientResend : public OnPostgres<FileExchangeDay> {
  protected:
    void SetUp() override {
        OnPostgres::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Two insurer categories, 01 and 0101, both fall under insurance centre 01. The second
        // name is used by the fee-list procedure's own test.
        exec(
            "insert into IC_YBBRLB (YBLB00, YBMC00, YBZXLB, FBBH00) values "
            "('01', '省医保', '01', '3'), ('0101', '省医保台江分中心', '01', '3')");
        exec("insert into BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB) values ('省医保', '01', '11')");
        exec("insert into SF_BRXXB0 (GHID00, BRID00, GHH000) values (97001, 100001, 'MZ97001')");
        // Both settlements of patient 100001 are on 2024-03-05. 990002 already has `SFBCFS` 1, so
        // only 990001 is offered for the resend.
        exec(
            "insert into SF_JZB000 (JZDH00, BRID00, JZY000, JZRQ00, GHID00, FBBH00, CXJZDH, "
            "SFBCFS) values (990001, 100001, 1001, '2024-03-05 09:30:00', 97001, 1, 0, 0), "
            "(990002, 100001, 1001, '2024-03-05 10:00:00', 97001, 1, 0, 1)");
        // The unit is left NULL on purpose. The field rule below gives `XMDW00` the default 次,
        // which is what the fee list must show.
        exec(
            "insert into SF_MZFYMX (JZDH00, MXXH00, XMBH00, XMMC00, XMDW00) values "
            "(990001, 1, 'F001', '门诊诊查费', NULL)");
        exec(
            "insert into SF_XMFSDY (ZDBH00, KZMRZ0, PXXH00, YBFS00) values "
            "('XMBH00', '', 1, '1'), ('XMDW00', '次', 2, '1')");
        // The seed rows are committed before any send, so a rollback during a send, as in the
        // refused case, cannot take them away.
        exec("COMMIT");
    }
    // The cashier lists the day and sends it; listed_ keeps what the list
    // showed before the send.
    void send_the_day() {
        // The script runs in this order on the resend form: query, record the list, send, close.
        // `show_outpatient_resend` must be called after this script and the front end's answer are
        // set up.
        scenario_.op()
            .when_shown("TfrmMZSF_YBZDRQFYFS")
            .click("bt_Query")
            .run("the list",
                 [&](ui::Form& f) {
                     // The script's step receives a generic form, so it is cast to the resend form
                     // to read what the list showed before the send changed anything.
                     listed_ = static_cast<forms::TfrmMZSF_YBZDRQFYFS&>(f).listed();
                 })
            .click("bt_Send")
            .close();
    }

    std::vector<std::string> listed_;
};

TEST_F(PgOutpatientResend, TheAcceptedSettlementStaysSentWithItsFeeList) {
    send_the_day();
    // The front end's answer is timed to the splash form being shown, that is, to the send being
    // under way.
    front_.answer_at(scenario_.op().when_shown("TfrmYBJK_Splash"), 250,
                     FakeFrontEnd::legacy("yjjzsf", "TRUE", "TRUE", ""));
    file_exchange::show_outpatient_resend(db_);
    EXPECT_THAT(listed_, ElementsAre("990001"));
    ASSERT_EQ(front_.requests().size(), 1u);
    const auto& request = front_.requests()[0];
    ASSERT_GT(request.size(), 8u);
    EXPECT_EQ(request[7], "cfxms0=1");
    EXPECT_THAT(std::vector<std::string>(request.end() - 3, request.end()),
                ElementsAre("[yjjzsfmx]", "F001", "次"));
    // When the front end accepts, the settlement keeps `SFBCFS` 1 and one fee line remains in
    // `BM_SFCFMX_TEMP00`.
    EXPECT_EQ(value_of("select SFBCFS from SF_JZB000 where JZDH00=990001"), "1");
    EXPECT_EQ(value_of("select count(*) from BM_SFCFMX_TEMP00 where JZDH00=990001"), "1");
    // Every scripted step was consumed, so no form or message appeared that the script did not
    // expect.
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(PgOutpatientResend, ARefusedSettlementIsRolledBack) {
    send_the_day();
    // The front end answers `FALSE` with a message. The operator has to acknowledge that message
    // before the send can finish.
    front_.answer_at(scenario_.op().when_shown("TfrmYBJK_Splash"), 250,
                     FakeFrontEnd::legacy("yjjzsf", "TRUE", "FALSE", "参保人不存在"));
    scenario_.op().acknowledge("参保人不存在");
    file_exchange::show_outpatient_resend(db_);
    EXPECT_THAT(listed_, ElementsAre("990001"));
    // The refusal undoes the send: `SFBCFS` is back to 0, and no temporary fee lines remain for
    // any settlement.
    EXPECT_EQ(value_of("select SFBCFS from SF_JZB000 where JZDH00=990001"), "0");
    EXPECT_EQ(value_of("select count(*) from BM_SFCFMX_TEMP00"), "0");
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

}  // namespace
}  // namespace medtide::testing
