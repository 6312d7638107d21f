// The query and stored-procedure components the flows use, over the C API,
// on every backend (part of the conformance suite).
#include "db/query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "hisdb_conformance.h"

// Runs the base setup first and returns early when it skipped the backend or already failed, so no
// table is created without a usable connection. Then it seeds two rows that share BRID00 7, one
// with a NULL JKXYXX, and commits them so later rollbacks in a test leave them in place.
void QueryConformance::SetUp() {
    Conformance::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db::exec(db_,
             "create table BM_ZFRZ00(DDLSH0 varchar(50), BRID00 numeric, JKXYXX varchar(300))");
    db::exec(db_, "insert into BM_ZFRZ00 values ('A1', 7, 'ok'), ('A2', 7, null)");
    db::exec(db_, "COMMIT");
}

namespace {

using ::testing::HasSubstr;

// The message of the db::Error the action throws ("" when none).
template <class Action>
std::string error_of(Action&& action) {
    // Only db::Error is caught, so any other exception escapes and fails the test instead of being
    // turned into a message.
    try {
        action();
    } catch (const db::Error& e) {
        return e.what();
    }
    return "";
}

// Parameter and field names are matched without regard to case: "lvbrid00" binds :LvBRID00, and
// "ddlsh0" or "Brid00" reach their columns. A mere prefix such as "DDLSH" does not match.
TEST_P(QueryConformance, OpenBuffersRowsReadByFieldNameInAnyCase) {
    db::Query q(db_);
    q.set_sql(
        "select DDLSH0, BRID00, JKXYXX from BM_ZFRZ00 where BRID00=:LvBRID00 order by DDLSH0");
    // The double 7.0 matches both seeded rows, so two rows are buffered in DDLSH0 order, A1 then
    // A2.
    q.param("lvbrid00", 7.0);
    q.open();
    ASSERT_TRUE(q.active());
    EXPECT_EQ(q.record_count(), 2u);
    EXPECT_TRUE(q.has_field("ddlsh0"));
    EXPECT_FALSE(q.has_field("DDLSH"));
    EXPECT_EQ(q.field("ddlsh0").as_string(), "A1");
    // The numeric column bound from 7.0 reads back as the text "7", with no decimal part.
    EXPECT_EQ(q.field("Brid00").as_string(), "7");
    EXPECT_EQ(q.field("BRID00").as_integer(), 7);
    EXPECT_EQ(q.field("JKXYXX").as_string(), "ok");

    // A COMMIT between reads does not disturb the buffered rows.
    db::exec(db_, "COMMIT");
    q.next();
    EXPECT_EQ(q.field("DDLSH0").as_string(), "A2");
    // A NULL field reports is_null and reads as the empty string, not as an error.
    EXPECT_TRUE(q.field("JKXYXX").is_null());
    EXPECT_EQ(q.field("JKXYXX").as_string(), "");
    q.next();
    EXPECT_TRUE(q.eof());
    // Reading a field once past the last row throws with the field's name in the message. first()
    // rewinds, so the next failure comes only from the unknown name.
    EXPECT_THAT(error_of([&] { q.field("DDLSH0"); }), HasSubstr("DDLSH0"));
    q.first();
    EXPECT_THAT(error_of([&] { q.field("NO_SUCH"); }), HasSubstr("NO_SUCH"));

    // Parameters stay for a reopen; a new text forgets them.
    q.open();
    EXPECT_EQ(q.record_count(), 2u);
    q.set_sql("select count(*) as N from BM_ZFRZ00 where BRID00=:LvBRID00");
    q.open();
    EXPECT_EQ(q.field("n").as_string(), "0") << "the parameter is NULL once forgotten";
}

TEST_P(QueryConformance, ParametersMissingOrUnknown) {
    db::Query q(db_);
    q.set_sql("select :a as A, :b as B");
    // "A" binds :a, since parameter names ignore case; :b is never given a value.
    q.param("A", "x");
    q.open();
    EXPECT_EQ(q.field("a").as_string(), "x");
    EXPECT_TRUE(q.field("b").is_null()) << "a parameter given no value is NULL";

    // A value for a name that is not in the text makes open throw, and the query is left inactive
    // rather than open on the old result.
    q.param("c", "y");
    EXPECT_EQ(error_of([&] { q.open(); }), "parameter c not found");
    EXPECT_FALSE(q.active());
}

// exec counts both seeded rows as changed and leaves the transaction open instead of committing
// it. The Rollback therefore undoes the update, and the recount finds no 'paid' row.
TEST_P(QueryConformance, ExecCountsRowsAndFollowsTheTransaction) {
    db::Query q(db_);
    q.set_sql("update BM_ZFRZ00 set JKXYXX=:lvJKXYXX where BRID00=:LvBRID00");
    q.param("LVJKXYXX", "paid");
    q.param("lvBRID00", 7);
    q.exec();
    EXPECT_EQ(q.rows_affected(), 2);
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    db::exec(db_, "Rollback");

    q.set_sql("select count(*) as N from BM_ZFRZ00 where JKXYXX='paid'");
    q.open();
    EXPECT_EQ(q.field("N").as_float(), 0);
}

TEST_P(QueryConformance, DatabaseTextReachesTheError) {
    db::Query q(db_);
    q.set_sql("selec DDLSH0 from BM_ZFRZ00");
    EXPECT_THAT(error_of([&] { q.open(); }), HasSubstr("syntax error"));
    // The missing-table text differs between backends, so the expected wording comes from
    // backend().
    EXPECT_THAT(error_of([&] { db::exec(db_, "insert into NO_SUCH values (1)"); }),
                HasSubstr(backend().missing_table_error("NO_SUCH")));

    // Both a non-null handle that was never opened and db::exec on nullptr fail with the same
    // fixed message, before any statement reaches a database.
    db::Query orphan(reinterpret_cast<hisdb*>(uintptr_t{0x20}));
    orphan.set_sql("select 1");
    EXPECT_EQ(error_of([&] { orphan.open(); }), "no open database connection");
    EXPECT_EQ(error_of([&] { db::exec(nullptr, "COMMIT"); }), "no open database connection");
}

// Rejects a call that has no PBRID00 text through hisdb_params_fail. Otherwise it inserts row A3
// on the caller's connection and sets two outputs. A failed insert returns HISDB_ERROR without
// setting a message.
int sp_register(hisdb* db, hisdb_params* p, void*) {
    const std::string id = hisdb_params_text(p, "PBRID00");
    if (id.empty()) {
        hisdb_params_fail(p, "PBRID00 missing");
        return HISDB_ERROR;
    }
    if (hisdb_exec(db, "insert into BM_ZFRZ00 values ('A3', 8, null)") != HISDB_OK) {
        return HISDB_ERROR;
    }
    hisdb_params_set_text(p, "PDDLSH0", HISDB_OUT, "A3");
    hisdb_params_set_int64(p, "PZXZT00", HISDB_OUT, 1);
    return HISDB_OK;
}

TEST_P(QueryConformance, StoredProcReadsOutputsAndReportsFailures) {
    hisdb_register_procedure(db_, "SP_SF_PAY_YNZFRZ", sp_register, nullptr);
    // The procedure is registered in upper case but called in lower case, so procedure names are
    // matched ignoring case; output names are read the same way.
    db::StoredProc sp(db_, "sp_sf_pay_ynzfrz");
    sp.in("PBRID00", 8.0);
    sp.out("PDDLSH0", HISDB_TEXT);
    sp.out("PZXZT00", HISDB_FLOAT);
    sp.exec();
    EXPECT_EQ(sp.text("pddlsh0"), "A3");
    // PZXZT00 is set as an integer by the procedure but declared HISDB_FLOAT here, and it reads
    // back as the number 1.
    EXPECT_EQ(sp.number("PZXZT00"), 1);
    EXPECT_FALSE(sp.is_null("PZXZT00"));
    EXPECT_TRUE(sp.is_null("NOT_A_PARAM"));
    EXPECT_EQ(sp.text("NOT_A_PARAM"), "");

    db::Query q(db_);
    q.set_sql("select count(*) as N from BM_ZFRZ00");
    q.open();
    // The count is 3: the two seeded rows plus A3.
    EXPECT_EQ(q.field("N").as_string(), "3") << "the procedure wrote on the same connection";

    // clear() drops the inputs and the read outputs, so the next call lacks PBRID00 and the
    // procedure's own failure text becomes the exception message. The unknown procedure's name is
    // checked lower-cased because backends spell it in different cases.
    sp.clear();
    EXPECT_EQ(sp.text("PDDLSH0"), "");
    EXPECT_EQ(error_of([&] { sp.exec(); }), "PBRID00 missing");
    sp.set_proc_name("SP_NOPE");
    EXPECT_THAT(hisdb_conformance::lower(error_of([&] { sp.exec(); })), HasSubstr("sp_nope"));
}

}  // namespace
