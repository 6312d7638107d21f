/*
 * Exercises the writers that record a payment exchange, on an order's header row in BM_ZFRZ00 and
 * its field rows in BM_ZFRZMX. They run against the reference hospital database with two seeded
 * orders of different patients. Every header column a writer may touch is preset to "old", so a
 * column still reading "old" after a call shows the call left it alone. An overflowing text shows
 * how many bytes each column keeps. Tests also pin which writers commit when TJyxx.COMMIT is "Y",
 * which answer false on a database error and which let db::Error through, and that ExecuteSQL
 * shows a failing statement as a message.
 */
#include "paxtide/hospital/payment_log.h"

#include <functional>
#include <map>

#include "paxtide_fixture.h"
#include "ui/test_scenario.h"

namespace paxtide {
namespace {

// The header columns the exchange writers touch, each preset to "old".
const char* const kHeaderTexts[] = {"INCS00", "OUTCS0", "JKXYBM", "JKXYXX",
                                    "BZ0000", "JXCXCS", "DDCXCS"};

// A text that overflows every column: a one-letter tag, then more Chinese
// characters than any column holds, with blanks around it.
std::string overflowing(const std::string& tag) {
    // The blanks around the text are not in kept(), so a matching column shows that the writer
    // trimmed them before cutting.
    std::string s = "  " + tag;
    // 1100 characters at two bytes each make 2200 bytes, beyond the widest column checked here,
    // which is 2000.
    for (int i = 0; i < 1100; ++i) s += "中";
    return s + "  ";
}

// What a column of max_bytes keeps of overflowing(tag): the tag and as many
// whole two-byte characters as fit after it.
std::string kept(const std::string& tag, std::size_t max_bytes) {
    std::string s = tag;
    // The tag takes one byte, so (max_bytes - 1) / 2 characters follow. For 800 that is 399
    // characters, 799 bytes in all, since half a character is never kept. For 50 it is 24.
    for (std::size_t i = 0; i < (max_bytes - 1) / 2; ++i) s += "中";
    return s;
}

class PaymentLog : public testing::ReferenceHis {
  protected:
    // D001 belongs to patient 100002 and D002 to 100001, with different MZZYBZ and JFBZ00 flags.
    // Writes aimed at D001 can therefore be checked against D002 and against a mismatched patient.
    void SetUp() override {
        testing::ReferenceHis::SetUp();
        q_.set_database(db_);
        db::exec(db_,
                 "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JFBZ00, ZXZTBZ) values "
                 "('D001', 100002, '1', '1', '0'), ('D002', 100001, '0', '0', '0')");
        // D002 also has an amount field, so a field write to D001 can be seen not to reach it.
        db::exec(db_,
                 "insert into BM_ZFRZMX (DDLSH0, CSLXMC, ZDBM00, VALUE0, MXID00) values "
                 "('D001', 'param', 'amount', '0', 1), ('D001', 'param', 'payCode', '', 2), "
                 "('D002', 'param', 'amount', 'other order', 1)");
        reset_header();
    }
    // It is run again before each step of a test. The commit at its end makes uncommitted() false
    // until the next write.
    void reset_header() {
        for (const char* column : kHeaderTexts) {
            db::exec(db_, std::string("update BM_ZFRZ00 set ") + column + "='old'");
        }
        db::exec(db_, "COMMIT");
    }
    // Reads one header column of an order. The order is pasted into the statement, so it must not
    // contain a quote.
    std::string header(const std::string& column, const std::string& order = "D001") {
        return scalar("select " + column + " from BM_ZFRZ00 where DDLSH0='" + order + "'");
    }
    std::string detail(const std::string& column, const std::string& key,
                       const std::string& order = "D001") {
        return scalar("select " + column + " from BM_ZFRZMX where DDLSH0='" + order +
                      "' and ZDBM00='" + key + "'");
    }
    // Whether the writes of the last call are still uncommitted.
    bool uncommitted() { return hisdb_in_transaction(db_) == 1; }

    // Every writer call in these tests uses this query, which SetUp binds to the fixture's
    // database.
    db::Query q_;
};

TEST_F(PaymentLog, ExeUpdateRecordsRequestOrReplyCutToTheColumns) {
    // With last argument 0 only the text argument, tagged q, is stored, in INCS00 cut to 800
    // bytes. The reply, code and message columns stay "old".
    ASSERT_TRUE(Exe_update(q_, "D001", overflowing("c"), overflowing("q"), overflowing("m"), 4, 0));
    EXPECT_EQ(header("INCS00"), kept("q", 800));
    EXPECT_EQ(header("OUTCS0"), "old");
    EXPECT_EQ(header("JKXYBM"), "old");

    // With 1 the text goes to OUTCS0 instead. The code and message are written too, cut to 50 and
    // 100 bytes.
    ASSERT_TRUE(Exe_update(q_, "D001", overflowing("c"), overflowing("r"), overflowing("m"), 4, 1));
    // INCS00 still holds the request from the first call.
    EXPECT_EQ(header("INCS00"), kept("q", 800));
    EXPECT_EQ(header("OUTCS0"), kept("r", 800));
    EXPECT_EQ(header("JKXYBM"), kept("c", 50));
    EXPECT_EQ(header("JKXYXX"), kept("m", 100));
    // Only D001's row is updated.
    EXPECT_EQ(header("OUTCS0", "D002"), "old");

    // Short values are trimmed of their blanks and stored whole.
    ASSERT_TRUE(Exe_update(q_, "D001", " 000000 ", " {\"a\":1} ", " 成功 ", 4, 1));
    EXPECT_EQ(header("OUTCS0"), "{\"a\":1}");
    EXPECT_EQ(header("JKXYBM"), "000000");
    EXPECT_EQ(header("JKXYXX"), "成功");
}

TEST_F(PaymentLog, ExeUpdateForTheSetUpWritesNothing) {
    TJyxx.COMMIT = "Y";
    db::Query no_database(nullptr);  // any statement would fail
    // Type 0 returns true without running a statement, so even a query with no database succeeds
    // and nothing is written.
    EXPECT_TRUE(Exe_update(no_database, "D001", "000000", "request", "ok", 0, 0));
    EXPECT_TRUE(Exe_update(q_, "D001", "000000", "reply", "ok", 0, 1));
    EXPECT_EQ(header("INCS00"), "old");
    EXPECT_EQ(header("OUTCS0"), "old");
}

// Each step code maps to the columns it writes and the byte width each is cut to. Widths differ
// from Exe_update's: INCS00 keeps 2000 bytes here but 800 there. The unknown codes "" and "99"
// write what step 1 writes, except the remark.
TEST_F(PaymentLog, ExchangeStepsWriteTheirColumnsOnly) {
    // Arguments tagged by role: q request, r reply, c code, m message, b remark.
    const std::map<std::string, std::map<std::string, std::pair<std::string, std::size_t>>> steps =
        {
            {"100", {{"INCS00", {"q", 2000}}}},
            {"101", {{"OUTCS0", {"r", 2000}}}},
            {"102", {{"JKXYBM", {"c", 50}}, {"JKXYXX", {"m", 200}}, {"BZ0000", {"b", 200}}}},
            {"1",
             {{"INCS00", {"q", 2000}},
              {"OUTCS0", {"r", 2000}},
              {"JKXYBM", {"c", 50}},
              {"JKXYXX", {"m", 300}},
              {"BZ0000", {"b", 200}}}},
            {"2", {{"JXCXCS", {"r", 1000}}, {"BZ0000", {"b", 200}}}},
            {"3", {{"DDCXCS", {"r", 1000}}, {"BZ0000", {"b", 200}}}},
            {"4", {{"JKXYXX", {"m", 200}}}},
            {"",
             {{"INCS00", {"q", 2000}},
              {"OUTCS0", {"r", 2000}},
              {"JKXYBM", {"c", 50}},
              {"JKXYXX", {"m", 300}}}},
            {"99",
             {{"INCS00", {"q", 2000}},
              {"OUTCS0", {"r", 2000}},
              {"JKXYBM", {"c", 50}},
              {"JKXYXX", {"m", 300}}}},
        };
    TJyxx.COMMIT = "Y";  // the step recorder never commits
    for (const auto& [code, written] : steps) {
        SCOPED_TRACE("step \"" + code + "\"");
        reset_header();
        // The arguments are code, message, request, reply and remark, in that order. All overflow,
        // so each column's cut shows.
        EXPECT_TRUE(Update_YN_ZFRZ00(q_, "D001", overflowing("c"), overflowing("m"),
                                     overflowing("q"), overflowing("r"), overflowing("b"), code));
        EXPECT_TRUE(uncommitted());
        // Every tracked column is checked, and those missing from the step's entry must still read
        // "old".
        for (const char* column : kHeaderTexts) {
            const auto it = written.find(column);
            SCOPED_TRACE(column);
            if (it == written.end()) {
                EXPECT_EQ(header(column), "old");
            } else {
                EXPECT_EQ(header(column), kept(it->second.first, it->second.second));
            }
        }
        // A step on D001 never touches D002.
        EXPECT_EQ(header("INCS00", "D002"), "old");
    }
}

TEST_F(PaymentLog, FieldWritersCutValuesAndTagTheSentOne) {
    // JKFHZ0 of the row found by order and key gets the value cut to 100 bytes.
    EXPECT_TRUE(Update_ZFRZMX_JKFHZ0(q_, "D001", "amount", overflowing("h")));
    EXPECT_EQ(detail("JKFHZ0", "amount"), kept("h", 100));

    // VALUE0 gets the trimmed value, while XML000 wraps the untrimmed value in an element named
    // after the key.
    EXPECT_TRUE(Update_ZFRZMX_JKFSZ0(q_, "D001", "payCode", " 13456789 "));
    EXPECT_EQ(detail("VALUE0", "payCode"), "13456789");
    EXPECT_EQ(detail("XML000", "payCode"), "<payCode> 13456789 </payCode>");
    // Through this writer VALUE0 keeps 100 bytes, but through Update_BM_ZFRZMX_VALUE0 below it
    // keeps only 50.
    EXPECT_TRUE(Update_ZFRZMX_JKFSZ0(q_, "D001", "payCode", overflowing("s")));
    EXPECT_EQ(detail("VALUE0", "payCode"), kept("s", 100));

    EXPECT_TRUE(Update_BM_ZFRZMX_VALUE0(q_, "D001", "amount", overflowing("v")));
    EXPECT_EQ(detail("VALUE0", "amount"), kept("v", 50));
    // D002's amount row keeps its own value.
    EXPECT_EQ(detail("VALUE0", "amount", "D002"), "other order");
}

TEST_F(PaymentLog, ExecutionFlagOnlyForInpatientRefunds) {
    // ZXZTBZ is written only when the second and third arguments are both "1". Otherwise the call
    // answers false and the column keeps "0".
    EXPECT_FALSE(Exe_Update_ZXZTBZ(q_, "D001", "0", "1", "2"));
    EXPECT_FALSE(Exe_Update_ZXZTBZ(q_, "D001", "1", "0", "2"));
    EXPECT_EQ(header("ZXZTBZ"), "0");
    EXPECT_TRUE(Exe_Update_ZXZTBZ(q_, "D001", "1", "1", "2"));
    EXPECT_EQ(header("ZXZTBZ"), "2");
}

TEST_F(PaymentLog, RefusedDischargeRefundMarksOrderAndDocument) {
    db::exec(db_,
             "insert into ZY_BRJFB0 (DJH000, BRID00, JYLXMC) values (700001, 100002, '出院结算'), "
             "(700002, 100002, '出院结算')");
    // JFDJH0 picks the payment document to mark. Only that ZY_BRJFB0 row is rewritten, and 700002
    // of the same patient keeps its type.
    TJyxx.JFDJH0 = 700001;
    // The order gets TQTK00 "1", ZXZTBZ from the last argument, and the same refused-refund text
    // in JYLXMC as the document.
    EXPECT_TRUE(Exe_Update_TQTK00(q_, 100002, "D001", "1", "1"));
    EXPECT_EQ(header("TQTK00"), "1");
    EXPECT_EQ(header("ZXZTBZ"), "1");
    EXPECT_EQ(header("JYLXMC"), "出院结算直接退款平台失败");
    EXPECT_EQ(scalar("select JYLXMC from ZY_BRJFB0 where DJH000=700001"),
              "出院结算直接退款平台失败");
    EXPECT_EQ(scalar("select JYLXMC from ZY_BRJFB0 where DJH000=700002"), "出院结算");

    // Another patient's order is not touched; without a document only the
    // order is marked.
    TJyxx.JFDJH0 = 0;
    // D002 belongs to patient 100001, so nothing is written for 100002, yet the call still answers
    // true.
    EXPECT_TRUE(Exe_Update_TQTK00(q_, 100002, "D002", "1", "1"));
    EXPECT_EQ(header("TQTK00", "D002"), "");
    // With JFDJH0 at 0 the order's ZXZTBZ follows the new last argument while no document changes.
    EXPECT_TRUE(Exe_Update_TQTK00(q_, 100002, "D001", "1", "3"));
    EXPECT_EQ(header("ZXZTBZ"), "3");
    EXPECT_EQ(scalar("select JYLXMC from ZY_BRJFB0 where DJH000=700002"), "出院结算");
}

TEST_F(PaymentLog, InHospitalRefundReplacesTheChannel) {
    // The order moves to the channel given and gets TQTK00 "1", plus a fixed code 999999 with its
    // message.
    EXPECT_TRUE(Update_NotRefund_ZFRZ00(q_, "YJPAY", "D001", 100002, "P-OLD"));
    EXPECT_EQ(header("ZFQDBM"), "YJPAY");
    EXPECT_EQ(header("TQTK00"), "1");
    EXPECT_EQ(header("JKXYBM"), "999999");
    EXPECT_EQ(header("JKXYXX"), "院内优先退款不原路退款");
    // As with the refund flag, another patient's order is left alone and the call still answers
    // true.
    EXPECT_TRUE(Update_NotRefund_ZFRZ00(q_, "YJPAY", "D002", 100002, "P-OLD"));
    EXPECT_EQ(header("TQTK00", "D002"), "");
}

TEST_F(PaymentLog, CommitPointsFollowTheCallersChoice) {
    struct Case {
        const char* name;
        std::function<void(db::Query&)> write;
        bool commits_on_y;
    };
    // Three writers commit only when TJyxx.COMMIT is exactly "Y", so lowercase "y" leaves them
    // open just as "N" does. The four field and channel writers never commit.
    const Case cases[] = {
        {"Exe_update", [](db::Query& q) { Exe_update(q, "D001", "0", "x", "m", 4, 1); }, true},
        {"Exe_Update_ZXZTBZ", [](db::Query& q) { Exe_Update_ZXZTBZ(q, "D001", "1", "1", "2"); },
         true},
        {"Exe_Update_TQTK00", [](db::Query& q) { Exe_Update_TQTK00(q, 100002, "D001", "1", "1"); },
         true},
        {"Update_ZFRZMX_JKFHZ0",
         [](db::Query& q) { Update_ZFRZMX_JKFHZ0(q, "D001", "amount", "1"); }, false},
        {"Update_ZFRZMX_JKFSZ0",
         [](db::Query& q) { Update_ZFRZMX_JKFSZ0(q, "D001", "amount", "1"); }, false},
        {"Update_BM_ZFRZMX_VALUE0",
         [](db::Query& q) { Update_BM_ZFRZMX_VALUE0(q, "D001", "amount", "1"); }, false},
        {"Update_NotRefund_ZFRZ00",
         [](db::Query& q) { Update_NotRefund_ZFRZ00(q, "YJPAY", "D001", 100002, ""); }, false},
    };
    for (const Case& c : cases) {
        for (const char* commit : {"Y", "N", "y"}) {
            SCOPED_TRACE(std::string(c.name) + " COMMIT=" + commit);
            // Each run starts from a committed state, so uncommitted() reflects this write alone.
            db::exec(db_, "COMMIT");
            TJyxx.COMMIT = commit;
            c.write(q_);
            EXPECT_EQ(uncommitted(), !(c.commits_on_y && std::string(commit) == "Y"));
        }
    }
    // The payment document of a refused refund is left to the flow's commit.
    db::exec(db_, "COMMIT");
    TJyxx.COMMIT = "Y";
    // This is the same call as the commits_on_y case above, but with JFDJH0 set: the rewritten
    // ZY_BRJFB0 row keeps the transaction open.
    TJyxx.JFDJH0 = 700001;
    EXPECT_TRUE(Exe_Update_TQTK00(q_, 100002, "D001", "1", "1"));
    EXPECT_TRUE(uncommitted());
}

TEST_F(PaymentLog, WhoAnswersFalseAndWhoPassesTheErrorOn) {
    db::exec(db_, "drop table BM_ZFRZMX");
    // The field writers let db::Error through when their table is missing.
    EXPECT_THROW(Update_ZFRZMX_JKFHZ0(q_, "D001", "amount", "1"), db::Error);
    EXPECT_THROW(Update_ZFRZMX_JKFSZ0(q_, "D001", "amount", "1"), db::Error);
    EXPECT_THROW(Update_BM_ZFRZMX_VALUE0(q_, "D001", "amount", "1"), db::Error);

    db::exec(db_, "drop table BM_ZFRZ00");
    // The Exe_ header writers catch the failure and answer false, for both the request and the
    // reply form.
    EXPECT_FALSE(Exe_update(q_, "D001", "0", "x", "m", 4, 0));
    EXPECT_FALSE(Exe_update(q_, "D001", "0", "x", "m", 4, 1));
    EXPECT_FALSE(Exe_Update_ZXZTBZ(q_, "D001", "1", "1", "2"));
    EXPECT_FALSE(Exe_Update_TQTK00(q_, 100002, "D001", "1", "1"));
    // Update_YN_ZFRZ00 and Update_NotRefund_ZFRZ00 let the error through instead of answering
    // false.
    EXPECT_THROW(Update_YN_ZFRZ00(q_, "D001", "0", "m", "q", "r", "b", "1"), db::Error);
    EXPECT_THROW(Update_NotRefund_ZFRZ00(q_, "YJPAY", "D001", 100002, ""), db::Error);
}

TEST_F(PaymentLog, ExecuteSqlShowsAnErrorInsteadOfRaisingIt) {
    ui::TestScenario scenario;
    // This write goes through db::exec and is left open, so the COMMIT sent through ExecuteSQL
    // below is what makes it stick.
    db::exec(db_, "update BM_ZFRZ00 set JKXYBM='new' where DDLSH0='D001'");
    ExecuteSQL(q_, "COMMIT");
    EXPECT_FALSE(uncommitted());
    ExecuteSQL(q_, "update BM_ZFRZ00 set JKXYBM='rolled back' where DDLSH0='D001'");
    ExecuteSQL(q_, "Rollback");
    // The rollback undid only the later update, and the committed "new" remains.
    EXPECT_EQ(header("JKXYBM"), "new");
    // Statements that succeed show nothing.
    EXPECT_TRUE(scenario.transcript().of_kind(ui::EntryKind::message).empty());

    // The missing table is reported as one message carrying the database's error text, and nothing
    // is thrown.
    EXPECT_NO_THROW(ExecuteSQL(q_, "update NO_SUCH_TABLE set A=1"));
    const auto shown = scenario.transcript().of_kind(ui::EntryKind::message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "no such table: NO_SUCH_TABLE");
}

}  // namespace
}  // namespace paxtide
