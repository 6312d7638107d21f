// The end-of-day accounting of the desks' load run must catch what it is
// there to catch: a payment the platform took that the hospital lost, one
// confirmed without the money, a refund beyond its payment, a platform that
// booked twice, a prepaid balance that moved without its journal. A check
// that finds nothing in a broken day would let a lost payment through CI.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/query.h"
#include "desk_accounts.h"
#include "reference_his.h"

namespace {

using desks::Attempt;

// Sets up a known accounting day and checks that desks::check_accounts finds each way it can go
// wrong. SetUp opens an in-memory database with the reference HIS installed and builds a day that
// balances from three sources: payment orders in BM_ZFRZ00, the desk's journal of what each call
// was told, and the platform's record. Each test changes one source, runs the check, and looks for
// the difference line it expects. The helpers need the database that SetUp opens, and each broken
// case starts again with TearDown followed by SetUp.
class DeskAccounts : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK);
        refhis::install(db_);
        // The balances are read before any order is written, so the check compares prepaid
        // accounts with this starting state; any later change to a balance shows up as drift.
        drift_before_ = desks::prepaid_drift(db_);
        // The day that balances: two payments confirmed, one refunded in
        // full, one the platform never saw, rolled back.
        order("20261215100001", "130000000000000001", "0", "1", 1250);
        order("20261215100002", "130000000000000002", "0", "1", 800);
        // A refund row has no barcode and names in its last argument the payment it refunds; here
        // it returns all 800 cents of order 20261215100002.
        order("20261215100003", "", "1", "1", 800, "20261215100002");
        // This order has state "2", a journal entry that was told it failed, and no payment on the
        // platform; the balanced test counts it as the single rolled-back order.
        order("20261215100004", "130000000000000003", "0", "2", 300);
        paid("130000000000000001", 1250, "20261215100001");
        paid("130000000000000002", 800, "20261215100002");
        failed("130000000000000003", 300, "20261215100004");
        refund_asked("20261215100002", 800, 0, "20261215100003");
        // Each platform payment is 1250 cents, booked once and not reversed; later cases change
        // one of these fields and expect a matching difference.
        peer_.payments["20261215100001"] = {1250, 1, false};
        peer_.payments["20261215100002"] = {800, 1, false};
        peer_.refunds["20261215100003"] = {"20261215100002", 800, 1};
    }
    void TearDown() override { hisdb_close(db_); }

    void order(const std::string& serial, const std::string& barcode, const char* refund,
               const char* state, long cents, const std::string& refunded = "",
               const std::string& request = "hisOrderId=x",
               const std::string& channel = "JKZLPAY") {
        db::Query q(db_);
        q.set_sql(
            "insert into BM_ZFRZ00 (DDLSH0, FKTM00, JFBZ00, ZXZTBZ, JFJE00, TKDDH0, INCS00, "
            "ZFQDBM) values (:s, :b, :r, :z, :j, :t, :i, :c)");
        q.param("c", channel);
        q.param("s", serial);
        q.param("b", barcode);
        q.param("r", refund);
        q.param("z", state);
        // Refund rows are stored as negative yuan, so 800 cents in a refund becomes -8.0.
        q.param("j", (refund[0] == '1' ? -1.0 : 1.0) * static_cast<double>(cents) / 100);
        q.param("t", refunded);
        q.param("i", request);
        q.exec();
        // Each row is committed straight away, as every other database write in this file is.
        db::exec(db_, "COMMIT");
    }
    void paid(const std::string& barcode, long cents, const std::string& serial) {
        // The journal is keyed by barcode, not by order serial; operator[] creates the entry when
        // it is missing, so paid can also record a barcode that has no order.
        Attempt& a = journal_.payments[barcode];
        a.cents = cents;
        a.returned = true;
        a.result = 0;
        a.serial = serial;
    }
    void failed(const std::string& barcode, long cents, const std::string& serial) {
        paid(barcode, cents, serial);
        // A failed call is one that returned with a nonzero result (100 here); result 0 means the
        // desk was told the payment succeeded.
        journal_.payments[barcode].result = 100;
    }
    void refund_asked(const std::string& order, long cents, int result, const std::string& serial) {
        Attempt a;
        a.cents = cents;
        a.returned = true;
        a.result = result;
        a.serial = serial;
        // Refunds are grouped by the order they refund, and several refunds can be listed for one
        // order.
        journal_.refunds[order].push_back(a);
    }
    std::vector<std::string> differences() {
        return desks::check_accounts(db_, journal_, peer_, drift_before_).differences;
    }

    hisdb* db_ = nullptr;
    desks::Journal journal_;
    desks::PeerRecord peer_;
    std::map<std::string, long> drift_before_;
};

TEST_F(DeskAccounts, ABalancedDayHasNoDifferences) {
    const desks::Accounts a = desks::check_accounts(db_, journal_, peer_, drift_before_);
    // The message, and the call to front() with it, is only evaluated when the assertion fails,
    // which is when the list is not empty.
    EXPECT_TRUE(a.differences.empty()) << a.differences.front();
    EXPECT_EQ(a.confirmed, 1);
    EXPECT_EQ(a.refunded, 1);
    EXPECT_EQ(a.rolled_back, 1);
    EXPECT_EQ(a.unresolved, 0);
}

// A desk killed while the platform answered: the platform has the money, the
// order is registered with its request and not confirmed. The hospital can
// find it again; that is unresolved, not lost. Had the desk finished its call
// and been told "failed" with the order left as it was, the payment is lost.
TEST_F(DeskAccounts, PaymentCutShortIsUnresolvedAndOneHeardFailedIsLost) {
    // State "0", together with a journal entry that only has cents set, is a call that never
    // returned. The check counts it as unresolved, not lost.
    order("20261215100005", "130000000000000004", "0", "0", 500);
    journal_.payments["130000000000000004"].cents = 500;  // started, never returned
    peer_.payments["20261215100005"] = {500, 1, false};
    const desks::Accounts a = desks::check_accounts(db_, journal_, peer_, drift_before_);
    EXPECT_TRUE(a.differences.empty()) << a.differences.front();
    EXPECT_EQ(a.unresolved, 1);

    // Marking the same barcode as returned and failed, with the platform still holding 500 cents,
    // turns it into a lost payment.
    failed("130000000000000004", 500, "20261215100005");
    const std::vector<std::string> d = differences();
    ASSERT_EQ(d.size(), 1u);
    // A substring match is used because the difference line may carry more text after this phrase.
    EXPECT_NE(d[0].find("20261215100005: the platform took the payment"), std::string::npos) << d[0];
}

TEST_F(DeskAccounts, EachBrokenDayNamesTheOrderConcerned) {
    struct Case {
        const char* name;
        std::function<void(DeskAccounts&)> breaks;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"confirmed without the platform's money",
         [](DeskAccounts& t) { t.peer_.payments.erase("20261215100001"); },
         "order 20261215100001: confirmed, but the platform holds no payment"},
        {"told paid, nothing registered",
         [](DeskAccounts& t) { t.paid("130000000000000009", 700, "20261215100009"); },
         "order 20261215100009: the desk was told paid, but no order"},
        {"booked twice by the platform",
         [](DeskAccounts& t) { t.peer_.payments["20261215100001"].bookings = 2; },
         "order 20261215100001: the platform booked it 2 times"},
        {"a second refund beyond the payment",
         [](DeskAccounts& t) {
             // This second 800-cent refund of 20261215100002 adds to the 800 from SetUp, making
             // 1600 cents against an 800-cent payment.
             t.order("20261215100006", "", "1", "1", 800, "20261215100002");
             t.peer_.refunds["20261215100006"] = {"20261215100002", 800, 1};
         },
         "order 20261215100002: refunds of 1600 cents exceed its 800"},
        {"platform's payment with no order",
         [](DeskAccounts& t) { t.peer_.payments["20261215100077"] = {100, 1, false}; },
         "order 20261215100077: paid on the platform, no such payment order"},
        {"amount differs",
         [](DeskAccounts& t) { t.peer_.payments["20261215100001"].cents = 1205; },
         "order 20261215100001: the platform booked 1205 cents, the database 1250"},
        {"a lookup that answers paid for an order the platform never took",
         [](DeskAccounts& t) {
             // The lookup is an order of its own naming the one looked up.
             t.order("20261215100008", "130000000000000003", "0", "0", 300, "20261215100004");
             // The lookup is filed under the order it looked up (20261215100004), and result 1
             // means it answered paid; the platform has no payment for that order.
             Attempt q;
             q.returned = true;
             q.result = 1;
             q.serial = "20261215100008";
             t.journal_.queries["20261215100004"].push_back(q);
         },
         "order 20261215100004: looked up as paid, the platform holds no payment"},
        {"a top-up the desk was told booked, missing from the account's journal",
         [](DeskAccounts& t) {
             Attempt top_up;
             top_up.cents = 2000;
             top_up.returned = true;
             top_up.result = 0;
             top_up.serial = "20261215100010";
             t.journal_.top_ups["140000000000000001"] = top_up;
         },
         "order 20261215100010: the desk was told the top-up was booked"},
        {"prepaid balance moved without its journal",
         [](DeskAccounts& t) {
             // ZHYE00 is in yuan, so adding 5 moves the balance by the 500 cents the expected line
             // names, measured against drift_before_.
             db::exec(t.db_, "update SF_BRZHXX set ZHYE00=ZHYE00+5 where BRID00=100001");
             db::exec(t.db_, "COMMIT");
         },
         "prepaid account outpatient 100001: balance drifted 500 cents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the in-memory database and opening it again gives each case a fresh day. The
        // journal and peer record are cleared first because SetUp only adds to them.
        TearDown();
        journal_ = {};
        peer_ = {};
        SetUp();
        c.breaks(*this);
        const std::vector<std::string> d = differences();
        ASSERT_FALSE(d.empty());
        bool found = false;
        // A case passes if any one of the difference lines contains the expected text.
        for (const std::string& line : d) found = found || line.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << d.front();
    }
}

// Alipay scans go through the YJPAY vendor library: its own record is held
// against the database as the platform's is, and an order of one channel is
// never accounted for by the other's record.
TEST_F(DeskAccounts, TheObjectChannelsRecordIsHeldAgainstItsOwnOrders) {
    // YJPAY orders store this JSON as their request, instead of the hisOrderId text the default
    // orders use.
    const std::string request = R"({"param":{"mchOrderNo":"x"}})";
    order("20261215100011", "130000000000000011", "0", "1", 4648, "", request, "YJPAY");
    order("20261215100012", "130000000000000012", "0", "1", 3086, "", request, "YJPAY");
    order("20261215100013", "", "1", "1", 3086, "20261215100012", request, "YJPAY");
    // A desk killed inside the vendor's call: booked there, not here.
    order("20261215100014", "130000000000000014", "0", "3", 6456, "", request, "YJPAY");
    paid("130000000000000011", 4648, "20261215100011");
    paid("130000000000000012", 3086, "20261215100012");
    refund_asked("20261215100012", 3086, 0, "20261215100013");
    // Only the amount is set, so the call counts as never returned; this order is the single
    // unresolved one expected below.
    journal_.payments["130000000000000014"].cents = 6456;
    for (const char* barcode : {"130000000000000011", "130000000000000012", "130000000000000014"}) {
        // A journal entry with no channel counts as JKZLPAY; the case that clears the channel on
        // 130000000000000011 expects "paid through JKZLPAY".
        journal_.payments[barcode].channel = "YJPAY";
    }
    desks::PeerRecord object;
    object.payments["20261215100011"] = {4648, 1, false};
    object.payments["20261215100012"] = {3086, 1, false};
    object.payments["20261215100014"] = {6456, 1, false};
    object.refunds["20261215100013"] = {"20261215100012", 3086, 1};
    auto check = [&](const desks::PeerRecord& o) {
        // Each channel name is paired with its own record, so an order is matched only against the
        // record of the channel it was registered on.
        return desks::check_accounts(db_, journal_, {{"JKZLPAY", peer_}, {"YJPAY", o}},
                                     drift_before_);
    };
    const desks::Accounts a = check(object);
    EXPECT_TRUE(a.differences.empty()) << a.differences.front();
    EXPECT_EQ(a.confirmed, 2);
    // The refunded payments (20261215100002 and 20261215100012) are not also counted as confirmed,
    // which leaves 20261215100001 and 20261215100011 as the two confirmed orders.
    EXPECT_EQ(a.refunded, 2);
    EXPECT_EQ(a.unresolved, 1);
    ASSERT_EQ(a.unresolved_orders.size(), 1u);
    EXPECT_EQ(a.unresolved_orders[0].channel, "YJPAY");

    struct Case {
        const char* name;
        std::function<void(desks::PeerRecord&, desks::PeerRecord&, desks::Journal&)> breaks;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"confirmed without the channel's money",
         [](auto&, auto& o, auto&) { o.payments.erase("20261215100011"); },
         "order 20261215100011: confirmed, but the platform holds no payment"},
        {"the platform's record holds the channel's payment",
         [](auto& p, auto& o, auto&) {
             o.payments.erase("20261215100011");
             p.payments["20261215100011"] = {4648, 1, false};
         },
         "order 20261215100011: paid on the platform, no such payment order"},
        {"booked twice by the channel",
         [](auto&, auto& o, auto&) { o.payments["20261215100011"].bookings = 2; },
         "order 20261215100011: channel YJPAY booked it 2 times"},
        {"refunded twice by the channel",
         [](auto&, auto& o, auto&) {
             o.refunds["20261215100099"] = {"20261215100012", 3086, 1};
         },
         "order 20261215100099: refunded on channel YJPAY, no such refund order"},
        {"channel's amount differs",
         [](auto&, auto& o, auto&) { o.payments["20261215100012"].cents = 3068; },
         "order 20261215100012: the platform booked 3068 cents, the database 3086"},
        {"paid on one channel, registered on the other",
         [](auto&, auto&, auto& j) { j.payments["130000000000000011"].channel.clear(); },
         "order 20261215100011: registered on channel YJPAY, paid through JKZLPAY"},
        {"a cut-short payment the channel holds, lost from the database",
         [this](auto&, auto&, auto&) {
             db::exec(db_, "delete from BM_ZFRZ00 where DDLSH0='20261215100014'");
             db::exec(db_, "COMMIT");
         },
         "order 20261215100014: paid on channel YJPAY, no such payment order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes copies of both records. The journal is changed in place and put back
        // afterwards.
        desks::PeerRecord platform = peer_, broken = object;
        const desks::Journal kept = journal_;
        // The last case deletes a row that is never restored, so it must stay at the end of the
        // list.
        c.breaks(platform, broken, journal_);
        const std::vector<std::string> d =
            desks::check_accounts(db_, journal_, {{"JKZLPAY", platform}, {"YJPAY", broken}},
                                  drift_before_)
                .differences;
        journal_ = kept;
        bool found = false;
        for (const std::string& line : d)
            found = found || line.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << (d.empty() ? std::string("no difference") : d.front());
    }
}

// The platform's log as the run reads it back.
TEST(DeskPeerLog, BookingsReversalsRefundsAndFaultsAreRead) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "desk_peer_log_test.log").string();
    // Paying order 1 twice gives 2 bookings. REVERSE marks order 2 as reversed, REFUND 3 1 records
    // refund 3 against order 1, and FAULT counts the "slow" fault once.
    std::ofstream(path) << "PAY 1 1250\nPAY 2 800\nREVERSE 2\nREFUND 3 1 1250\nPAY 1 1250\n"
                           "FAULT slow 1\n";
    const desks::PeerRecord r = desks::read_peer_log(path);
    // The file is removed before the checks, so a missing key that makes at() throw still leaves
    // no file behind.
    std::filesystem::remove(path);
    EXPECT_EQ(r.payments.at("1").bookings, 2);
    EXPECT_EQ(r.payments.at("1").cents, 1250);
    EXPECT_TRUE(r.payments.at("2").reversed);
    EXPECT_EQ(r.refunds.at("3").order, "1");
    EXPECT_EQ(r.faults.at("slow"), 1);
}

}  // namespace
