/*
 * Checks the refund hold and release functions SF_SF_PAY_TKDJJE_DJ and SF_SF_PAY_TKDJJE_JD against
 * a reference database seeded with order T001 (MZZYBZ '0') and order T002 (MZZYBZ '1'). An
 * outpatient hold adds the absolute refund amount to the patient's SF_BRZHXX TYJE00 and marks the
 * order DJ with its TKDJJE. A release takes the held amount back out and marks the order JD. Holds
 * on the inpatient side go instead to the stored procedure SP_ZY_PAY_YNCYJSSJXR through the global
 * FrmPayMain host, which is fed from the global TJyxx context. The tests read the return code (1,
 * 2 or 0), the TJyxx.COMMIT handling, the error message and the day log files a release writes.
 */
#include "paxtide/hospital/refund_hold.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/gbk.h"
#include "paxtide/hospital/pay_main.h"
#include "paxtide_fixture.h"
#include "platform/clock.h"

namespace paxtide {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProcedureFailure = "电子支付DLL执行过程SP_ZY_PAY_YNCYJSSJXR异常！";

// SetUp points the shared query at the fixture's connection and commits the two orders. TearDown
// resets FrmPayMain so the global does not outlive a host object that is local to a test.
class RefundHold : public testing::ReferenceHis {
  protected:
    void SetUp() override {
        testing::ReferenceHis::SetUp();
        q_.set_database(db_);
        db::exec(db_,
                 "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JFBZ00) values "
                 "('T001', 100001, '0', '1'), ('T002', 100002, '1', '1')");
        db::exec(db_, "COMMIT");
    }
    void TearDown() override {
        FrmPayMain = nullptr;
        testing::ReferenceHis::TearDown();
    }

    // Forwards to the function under test with errmsg_ collecting its message. Passing a query
    // lets a test swap in one with no database, to show that a call runs no statement.
    double hold(std::string_view channel, std::string_view order, double amount,
                std::string_view direction, std::string_view detail, double method, double patient,
                std::string_view side, db::Query* q = nullptr) {
        return SF_SF_PAY_TKDJJE_DJ(q ? *q : q_, channel, order, errmsg_, amount, direction, detail,
                                   method, patient, side);
    }
    double release(std::string_view channel, std::string_view order, double amount,
                   std::string_view direction, std::string_view detail, double method,
                   double patient, std::string_view side, db::Query* q = nullptr) {
        return SF_SF_PAY_TKDJJE_JD(q ? *q : q_, channel, order, errmsg_, amount, direction, detail,
                                   method, patient, side);
    }
    // The id is cast to long so the SQL reads BRID00=100001, rather than the "100001.000000" that
    // std::to_string gives for a double.
    std::string account(double patient = 100001) {
        return scalar("select TYJE00 from SF_BRZHXX where BRID00=" +
                      std::to_string(static_cast<long>(patient)));
    }
    std::string log_row(const std::string& column, const std::string& order = "T001") {
        return scalar("select " + column + " from BM_ZFRZ00 where DDLSH0='" + order + "'");
    }
    // The context of an inpatient discharge refund.
    void discharge_context(double admission) {
        TJyxx.JKLXBH = 6;
        TJyxx.BRID00 = 100002;
        TJyxx.ZYGHID = admission;
        TJyxx.ZYHGHH = "ZY2024001";
        TJyxx.CZY000 = 1002;
        TJyxx.CZYXM0 = "收费员李四";
        TJyxx.MZZYBZ = "1";
        TJyxx.JFBZ00 = "1";
        TJyxx.ZFFS00 = 24;
        TJyxx.ZFFSMC = "微信扫码";
        TJyxx.JFJE00 = -120;
        // Although COMMIT is Y here, the inpatient hold passes PCOMMIT N to the procedure and the
        // transaction is still open afterwards.
        TJyxx.COMMIT = "Y";
    }

    db::Query q_;
    text::Counted errmsg_;
};

// A refund of -30.5 holds 30.5: the account goes from 0 to 30.5 and T001 gets DJ with TKDJJE 30.5.
// A second hold of 10 adds to the account (40.5) but overwrites TKDJJE with 10 rather than summing
// it, and patient 100002 is untouched.
TEST_F(RefundHold, OutpatientRefundHoldsTheAbsoluteAmount) {
    EXPECT_EQ(hold("YJPAY", "T001", -30.5, "1", "", 24, 100001, "0"), 1);
    EXPECT_EQ(account(), "30.5");
    EXPECT_EQ(log_row("TKJYLX"), "DJ");
    EXPECT_EQ(log_row("TKDJJE"), "30.5");
    EXPECT_EQ(hold("VMPAY", "T001", 10, "1", "", 25, 100001, "0"), 1);
    EXPECT_EQ(account(), "40.5");
    EXPECT_EQ(log_row("TKDJJE"), "10");
    EXPECT_EQ(account(100002), "0");
}

TEST_F(RefundHold, WhichOutpatientCallsHold) {
    struct Case {
        const char* channel;
        const char* direction;
        const char* detail;
        double method;
        const char* side;
        double result;
    };
    // Result 1 means the call held 5. Result 2 covers the listed calls that hold nothing: detail
    // K1 or X, direction 0, channel YHPAY and side 2.
    const Case cases[] = {
        {"VMPAY", "1", "K", 1, "0", 1},  {"VMPAY", "1", "L", 1, "0", 1},
        {"VMPAY", "1", "M", 1, "0", 1},  {"VMPAY", "1", "B", 8, "0", 1},
        {"VMPAY", "1", "K1", 1, "0", 2}, {"VMPAY", "1", "X", 8, "0", 2},
        {"VMPAY", "0", "K", 24, "0", 2},  // a payment, not a refund
        {"YHPAY", "1", "K", 24, "0", 2},  // the platform client's channel
        {"YHPAY", "1", "K", 24, "1", 2}, {"VMPAY", "1", "K", 24, "2", 2},  // neither side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.direction + " " + c.detail + " " +
                     std::to_string(c.method) + " " + c.side);
        db::Query no_database(nullptr);  // a call that holds nothing runs no statement
        EXPECT_EQ(hold(c.channel, "T001", -5, c.direction, c.detail, c.method, 100001, c.side,
                       c.result == 2 ? &no_database : nullptr),
                  c.result);
    }
    // Four cases hold 5 each, and 4 × 5 gives 20; the result-2 cases never touch the account.
    EXPECT_EQ(account(), "20");  // the four holds of 5
}

// With COMMIT N a successful hold leaves the transaction open; with COMMIT Y it ends committed.
TEST_F(RefundHold, OutpatientHoldCommitsOnlyWhenAsked) {
    TJyxx.COMMIT = "N";
    EXPECT_EQ(hold("YJPAY", "T001", -1, "1", "", 24, 100001, "0"), 1);
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    db::exec(db_, "COMMIT");
    TJyxx.COMMIT = "Y";
    EXPECT_EQ(hold("YJPAY", "T001", -1, "1", "", 24, 100001, "0"), 1);
    EXPECT_EQ(hisdb_in_transaction(db_), 0);
}

TEST_F(RefundHold, OutpatientHoldFailsOnDatabaseError) {
    db::exec(db_, "drop table SF_BRZHXX");
    // With the account table gone the hold fails and T001 stays unmarked, so no mark is written
    // after a failed account update.
    EXPECT_EQ(hold("YJPAY", "T001", -30.5, "1", "", 24, 100001, "0"), 0);
    EXPECT_EQ(log_row("TKJYLX"), "");
}

// With the host installed, the hold clears the earlier errmsg_ and writes 120 into ZY_BRXXB0
// TYJE00 for admission 6001. It also marks T002 DJ and leaves SF_BRZHXX for patient 100002 at 0.
TEST_F(RefundHold, InpatientHoldGoesToTheDischargeProcedure) {
    TFrmPayMain host(db_);
    FrmPayMain = &host;
    discharge_context(6001);
    errmsg_ = "old";
    EXPECT_EQ(hold("VMPAY", "T002", -120, "1", "", 24, 100002, "1"), 1);
    EXPECT_EQ(errmsg_, "");
    // The flow owns the commit: the procedure is told not to.
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    EXPECT_EQ(scalar("select TYJE00 from ZY_BRXXB0 where ZYID00=6001"), "120");
    EXPECT_EQ(log_row("TKJYLX", "T002"), "DJ");
    EXPECT_EQ(account(100002), "0");

    discharge_context(9999);  // no such admission: the procedure refuses
    EXPECT_EQ(hold("VMPAY", "T002", -120, "1", "", 24, 100002, "1"), 0);
    // A refusal yields exactly kProcedureFailure, with no text of its own appended.
    EXPECT_EQ(errmsg_, kProcedureFailure);

    discharge_context(6001);
    // Dropping the log table turns the failure into a database error. rfind(…, 0) == 0 checks that
    // the message starts with kProcedureFailure, and the backend's "no such table" text follows
    // it.
    db::exec(db_, "drop table BM_ZFRZ00");
    EXPECT_EQ(hold("VMPAY", "T002", -120, "1", "", 24, 100002, "1"), 0);
    EXPECT_EQ(errmsg_.str().rfind(kProcedureFailure, 0), 0u) << errmsg_.str();
    EXPECT_NE(errmsg_.str().find("no such table"), std::string::npos) << errmsg_.str();
}

// A host procedure that records what it was given and answers as told.
struct ProcedureProbe {
    double state = 1;
    std::string message;
    std::map<std::string, std::string> given;

    static int call(hisdb*, hisdb_params* params, void* user) {
        auto* self = static_cast<ProcedureProbe*>(user);
        // All parameters are recorded, outputs included, which is why the map ends up with two
        // entries more than the inputs.
        for (int i = 0; i < hisdb_params_count(params); ++i) {
            const char* name = hisdb_params_name(params, i);
            self->given[name] = hisdb_params_text(params, name);
        }
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, self->state);
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, self->message.c_str());
        return HISDB_OK;
    }
};

TEST_F(RefundHold, InpatientHoldPassesTheContextAndCutsTheMessage) {
    ProcedureProbe probe;
    probe.message = "  ";
    // Two leading spaces plus 150 copies of one character; the leading spaces are dropped and the
    // rest is cut to 200 GBK units, so the result measures exactly 200.
    for (int i = 0; i < 150; ++i) probe.message += "退";
    ASSERT_EQ(hisdb_register_procedure(db_, "SP_ZY_PAY_YNCYJSSJXR", ProcedureProbe::call, &probe),
              HISDB_OK);
    TFrmPayMain host(db_);
    FrmPayMain = &host;
    discharge_context(6001);
    // The patient argument 424242 and amount -99 do not reach the procedure: PBRID00 and PJFJE00
    // come from TJyxx (100002 and -120), while PDDLSH0 comes from the order argument.
    EXPECT_EQ(hold("QROF", "T002", -99, "1", "K", 25, 424242, "1"), 1);
    EXPECT_EQ(errmsg_.str(), text::gbk_cut(probe.message.substr(2), 200));
    EXPECT_EQ(text::gbk_length(errmsg_.str()), 200u);
    const std::map<std::string, std::string> expected = {
        {"PDDLSH0", "T002"},       {"PJKLXBH", "6"},         {"PBRID00", "100002"},
        {"PZYGHID", "6001"},       {"PZYHGHH", "ZY2024001"}, {"PCZY000", "1002"},
        {"PCZYXM0", "收费员李四"}, {"PMZZYBZ", "1"},         {"PJFBZ00", "1"},
        {"PZFFS00", "24"},         {"PZFFSMC", "微信扫码"},  {"PJFJE00", "-120"},
        {"PCOMMIT", "N"},
    };
    EXPECT_EQ(probe.given.size(), expected.size() + 2);  // and the two outputs
    for (const auto& [name, value] : expected) EXPECT_EQ(probe.given[name], value) << name;
    EXPECT_EQ(probe.given.count("PZXZT00"), 1u);
    EXPECT_EQ(probe.given.count("PERRMSG"), 1u);

    // State 0 is a refusal: the hold returns 0 and the probe's own message is replaced by
    // kProcedureFailure.
    probe.state = 0;
    probe.message = "余额不足";
    EXPECT_EQ(hold("QROF", "T002", -99, "1", "K", 25, 100002, "1"), 0);
    EXPECT_EQ(errmsg_, kProcedureFailure);

    FrmPayMain = nullptr;  // outside a call there is no procedure component
    EXPECT_EQ(hold("QROF", "T002", -99, "1", "K", 25, 100002, "1"), 0);
    EXPECT_EQ(errmsg_.str().rfind(kProcedureFailure, 0), 0u);
}

// SetUp gives each process its own host directory through PAXTIDE_HOST_DIR and fixes the clock so
// the day log's path is known. It turns logging on and commits an existing hold of 30.5 on T001.
// TearDown undoes these steps before the base teardown runs.
class RefundRelease : public RefundHold {
  protected:
    void SetUp() override {
        RefundHold::SetUp();
        host_ = fs::temp_directory_path() / ("paxtide-release-" + std::to_string(::getpid()));
        // Clears anything left over from an earlier run that had the same process id.
        fs::remove_all(host_);
        fs::create_directories(host_);
        setenv("PAXTIDE_HOST_DIR", host_.c_str(), 1);
        platform::set_clock(&clock_);
        TJyxx.Log_Open = "Y";
        db::exec(db_, "update SF_BRZHXX set TYJE00=30.5 where BRID00=100001");
        db::exec(db_, "update BM_ZFRZ00 set TKJYLX='DJ', TKDJJE=30.5 where DDLSH0='T001'");
        db::exec(db_, "COMMIT");
    }
    void TearDown() override {
        platform::set_clock(nullptr);
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(host_);
        RefundHold::TearDown();
    }
    // Reads, as raw bytes, the fixed day's log file under the given title directory and converts
    // it from GBK for comparison.
    std::string day_file(const std::string& title) const {
        std::ifstream in(host_ / title / "202403" / "Pay20240305.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return text::gbk_to_utf8(s.str());
    }

    fs::path host_;
    platform::FixedClock clock_{platform::DateTime{2024, 3, 5, 9, 7, 31, 42}};
};

// The held 30.5 leaves the account (30.5 to 0), and T001 becomes JD with TKDJJE 0. The start and
// end logs each get the same two CRLF-terminated lines naming the patient, the amount and the
// order.
TEST_F(RefundRelease, ReleasesTheHoldAndLogsBothStatements) {
    EXPECT_EQ(release("YJPAY", "T001", -30.5, "1", "", 24, 100001, "0"), 1);
    EXPECT_EQ(account(), "0");
    EXPECT_EQ(log_row("TKJYLX"), "JD");
    EXPECT_EQ(log_row("TKDJJE"), "0");
    const std::string lines =
        "账户信息ABRID00=:100001解冻金额30.5\r\n"
        "支付日志ABRID00=:100001解冻金额30.5 订单号=T001\r\n";
    EXPECT_EQ(day_file("解冻开始"), lines);
    EXPECT_EQ(day_file("解冻结束"), lines);
}

// Each listed call has nothing to release and returns 1, using a query with no database. The
// account keeps its 30.5 and no log directory is created.
TEST_F(RefundRelease, NothingToReleaseAnswersOneWithoutWork) {
    struct Case {
        const char* channel;
        const char* direction;
        const char* detail;
        double method;
        const char* side;
    };
    const Case cases[] = {
        {"YHPAY", "1", "", 24, "0"},
        {"YJPAY", "1", "", 24, "1"},
        {"YJPAY", "0", "", 24, "0"},
        {"YJPAY", "1", "X", 1, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.direction + " " + c.detail + " " +
                     std::to_string(c.method) + " " + c.side);
        db::Query no_database(nullptr);
        EXPECT_EQ(release(c.channel, "T001", -30.5, c.direction, c.detail, c.method, 100001, c.side,
                          &no_database),
                  1);
    }
    EXPECT_EQ(account(), "30.5");
    EXPECT_FALSE(fs::exists(host_ / "解冻开始"));
}

TEST_F(RefundRelease, CommitsOnlyWhenAskedAndFailsOnDatabaseError) {
    TJyxx.COMMIT = "Y";
    // A positive amount of 10 with detail M and method 28 still releases, and COMMIT Y ends the
    // transaction.
    EXPECT_EQ(release("YJPAY", "T001", 10, "1", "M", 28, 100001, "0"), 1);
    EXPECT_EQ(hisdb_in_transaction(db_), 0);
    EXPECT_EQ(account(), "0");

    // The hold of 10 is restored by hand so the COMMIT N run has something to release.
    db::exec(db_, "update SF_BRZHXX set TYJE00=10 where BRID00=100001");
    db::exec(db_, "update BM_ZFRZ00 set TKJYLX='DJ', TKDJJE=10 where DDLSH0='T001'");
    db::exec(db_, "COMMIT");
    TJyxx.COMMIT = "N";
    EXPECT_EQ(release("YJPAY", "T001", 10, "1", "M", 28, 100001, "0"), 1);
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    EXPECT_EQ(account(), "0");

    db::exec(db_, "drop table BM_ZFRZ00");
    // With the log table gone the release reports failure with 0.
    EXPECT_EQ(release("YJPAY", "T001", 10, "1", "M", 28, 100001, "0"), 0);
}

// Only money actually held is given back: a second release, or a release of
// an order never held, leaves the patient's account alone.
TEST_F(RefundRelease, OnlyAnOrderMarkedHeldIsReleased) {
    EXPECT_EQ(release("YJPAY", "T001", -30.5, "1", "", 24, 100001, "0"), 1);
    EXPECT_EQ(account(), "0");
    db::exec(db_, "update SF_BRZHXX set TYJE00=12 where BRID00=100001");
    db::exec(db_, "COMMIT");
    // T001 is already JD, so the second release leaves the account at 12. Order T003 was never
    // marked DJ, so releasing it changes nothing either.
    EXPECT_EQ(release("YJPAY", "T001", -30.5, "1", "", 24, 100001, "0"), 1);
    EXPECT_EQ(account(), "12");
    db::exec(db_, "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JFBZ00) values "
                  "('T003', 100001, '0', '1')");
    EXPECT_EQ(release("YJPAY", "T003", -5, "1", "", 24, 100001, "0"), 1);
    EXPECT_EQ(account(), "12");
}

// The account and the order's mark are one hold: when the mark cannot be
// written, the account goes back to what it was.
TEST_F(RefundHold, HoldWhoseMarkFailsLeavesTheAccountAsItWas) {
    // The trigger aborts any update of TKJYLX, so the mark step fails after the account step. The
    // hold returns 0 and the account is back at 0.
    db::exec(db_,
             "create trigger refuse_mark before update of TKJYLX on BM_ZFRZ00 "
             "begin select raise(abort, 'row locked by the cashier'); end");
    EXPECT_EQ(hold("YJPAY", "T001", -30.5, "1", "", 24, 100001, "0"), 0);
    EXPECT_EQ(account(), "0");
    EXPECT_EQ(log_row("TKJYLX"), "");
}

}  // namespace
}  // namespace paxtide
