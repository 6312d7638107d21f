// The hisdb C API as every backend must behave: connections, statements and
// parameters, the dialect of the hospital's texts, implicit transactions
// with statements that fail alone, sequences, and procedures.
#include "hisdb_conformance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace hisdb_conformance {

using ::testing::HasSubstr;

// Prepares, steps to the end and collects every column as text. Failures use EXPECT, so a bad
// prepare or a step ending in something other than HISDB_DONE marks the test failed but still
// returns. Callers can then go on comparing, the error text appearing in the message.
Rows rows(hisdb* db, const char* sql) {
    hisdb_stmt* st = nullptr;
    EXPECT_EQ(hisdb_prepare(db, sql, &st), HISDB_OK) << sql << ": " << hisdb_errmsg(db);
    Rows out;
    // A failed prepare leaves st null; the empty result makes scalar give "<no row>".
    if (!st) return out;
    int rc;
    while ((rc = hisdb_step(st)) == HISDB_ROW) {
        auto& row = out.emplace_back();
        for (int i = 0; i < hisdb_column_count(st); ++i) row.emplace_back(hisdb_column_text(st, i));
    }
    EXPECT_EQ(rc, HISDB_DONE) << sql << ": " << hisdb_errmsg(db);
    hisdb_finalize(st);
    return out;
}

std::string scalar(hisdb* db, const char* sql) {
    Rows r = rows(db, sql);
    // "<no row>" also covers a first row with no columns.
    return r.empty() || r[0].empty() ? "<no row>" : r[0][0];
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower requires a value representable as
    // unsigned char (or EOF). Bytes of multi-byte text are negative as plain char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The backend makes a fresh database per test. When it cannot, GTEST_SKIP ends SetUp and the body
// is skipped, leaving db_ null, which TearDown checks.
void Conformance::SetUp() {
    std::string why_not;
    database_ = GetParam()->create(why_not);
    if (!database_) GTEST_SKIP() << why_not;
    ASSERT_EQ(hisdb_open(database_->uri().c_str(), &db_), HISDB_OK) << hisdb_open_errmsg();
}

// Extra connections and the main one are closed before database_ is reset, which drops the
// database.
void Conformance::TearDown() {
    for (hisdb* other : others_) hisdb_close(other);
    if (db_) hisdb_close(db_);
    database_.reset();
}

// A failed open is not tracked and returns null, so callers check for it.
hisdb* Conformance::open_again() {
    hisdb* other = nullptr;
    EXPECT_EQ(hisdb_open(database_->uri().c_str(), &other), HISDB_OK) << hisdb_open_errmsg();
    if (other) others_.push_back(other);
    return other;
}

// ASSERT_EQ inside a helper returns only from exec. The calling test body keeps running after a
// failure here.
void Conformance::exec(const char* sql) {
    ASSERT_EQ(hisdb_exec(db_, sql), HISDB_OK) << sql << ": " << hisdb_errmsg(db_);
}

// Becomes the suffix of each instantiated test name, so gtest needs the backend's name to be
// letters, digits and underscores.
std::string backend_name(const ::testing::TestParamInfo<BackendPtr>& info) {
    return info.param->name();
}

void PrintTo(const BackendPtr& backend, std::ostream* os) {
    *os << backend->name();
}

}  // namespace hisdb_conformance

namespace {

using hisdb_conformance::lower;
using hisdb_conformance::Rows;
using hisdb_conformance::rows;
using hisdb_conformance::scalar;
using ::testing::HasSubstr;

// The error text of the connection, folded, contains the (folded) part.
MATCHER_P(MentionsFolded, part, "") {
    // Both sides are folded, so a backend that reports the name in either case matches.
    return lower(arg).find(lower(part)) != std::string::npos;
}

// ---- connections -----------------------------------------------------------

TEST_P(HisdbConformance, ConnectionReportsItsBackendAndCloses) {
    EXPECT_EQ(hisdb_is_valid(db_), 1);
    EXPECT_EQ(hisdb_backend(db_), backend().name());
    EXPECT_STREQ(hisdb_errmsg(db_), "");
    hisdb* other = nullptr;
    ASSERT_EQ(hisdb_open(uri().c_str(), &other), HISDB_OK) << hisdb_open_errmsg();
    EXPECT_EQ(scalar(other, "select 1 as X"), "1");
    // The second close of the same handle returns HISDB_MISUSE, and is_valid reads 0 for it. db_
    // is untouched throughout.
    EXPECT_EQ(hisdb_close(other), HISDB_OK);
    EXPECT_EQ(hisdb_is_valid(other), 0);
    EXPECT_EQ(hisdb_close(other), HISDB_MISUSE);
    EXPECT_EQ(hisdb_is_valid(db_), 1);
}

// ---- statements ------------------------------------------------------------

// One parameter per name whatever its letter case, bound by any spelling;
// a parameter left unbound is NULL; look-alikes inside literals and comments
// are no parameters.
TEST_P(HisdbConformance, NamedParametersBindCaseInsensitively) {
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_,
                            "select :lvBRID00 as A, :LVBRID00 as B, :Other as C, :unset as D, "
                            "':inliteral' as E /* :incomment */ -- :inline\n",
                            &st),
              HISDB_OK)
        << hisdb_errmsg(db_);
    // :lvBRID00 and :LVBRID00 are one parameter, so this one bind fills both column A and column
    // B.
    EXPECT_EQ(hisdb_bind_text(st, "lvbrid00", "x"), HISDB_OK);
    EXPECT_EQ(hisdb_bind_int64(st, "OTHER", 5), HISDB_OK);
    // These names appear only inside the string literal, the block comment or the line comment, so
    // they are not parameters. Binding them gives HISDB_NOTFOUND, with the name in the error text.
    for (const char* name : {"inliteral", "incomment", "inline", "nosuch"}) {
        EXPECT_EQ(hisdb_bind_text(st, name, "y"), HISDB_NOTFOUND) << name;
        EXPECT_THAT(hisdb_errmsg(db_), HasSubstr(name));
    }
    ASSERT_EQ(hisdb_step(st), HISDB_ROW) << hisdb_errmsg(db_);
    EXPECT_STREQ(hisdb_column_text(st, 0), "x");
    EXPECT_STREQ(hisdb_column_text(st, 1), "x");
    EXPECT_STREQ(hisdb_column_text(st, 2), "5");
    // :unset was never bound, so it reads as NULL with text "".
    EXPECT_EQ(hisdb_column_type(st, 3), HISDB_NULL);
    EXPECT_STREQ(hisdb_column_text(st, 3), "");
    EXPECT_STREQ(hisdb_column_text(st, 4), ":inliteral");
    EXPECT_EQ(hisdb_step(st), HISDB_DONE);
    // Binding again runs the statement again with the new value.
    EXPECT_EQ(hisdb_bind_double(st, "LvBrid00", 7), HISDB_OK);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    EXPECT_STREQ(hisdb_column_text(st, 1), "7");
    hisdb_finalize(st);
}

// Names come back as the database reports them and are found in any case.
TEST_P(HisdbConformance, ColumnsAreFoundByNameInAnyCase) {
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "select 1 as BH0000, 2 as mc0000, 3 as \"MixedCase\"", &st),
              HISDB_OK);
    ASSERT_EQ(hisdb_column_count(st), 3);
    // Unquoted aliases come back spelled by the backend's rule; the quoted one keeps its case.
    EXPECT_EQ(hisdb_column_name(st, 0), backend().reported("BH0000"));
    EXPECT_EQ(hisdb_column_name(st, 1), backend().reported("mc0000"));
    EXPECT_STREQ(hisdb_column_name(st, 2), "MixedCase");
    EXPECT_EQ(hisdb_column_index(st, "bh0000"), 0);
    EXPECT_EQ(hisdb_column_index(st, "MC0000"), 1);
    EXPECT_EQ(hisdb_column_index(st, "MIXEDCASE"), 2);
    // A prefix of a column name matches nothing; -1 means not found.
    EXPECT_EQ(hisdb_column_index(st, "BH000"), -1);
    hisdb_finalize(st);
}

TEST_P(HisdbConformance, ValuesReadAsTextAndAsNumbers) {
    struct Case {
        const char* expr;
        int type;
        const char* text;
        double number;
    };
    // Floats read back in their shortest written form: 0.1 + 0.2 reads "0.3" and 100.0 reads
    // "100". 9007199254740993 is 2^53 + 1; its text stays exact as an integer even though the
    // double rounds it. Text is read as a number from its numeric value, spaces allowed: "' 12.5
    // '" gives 12.5. Non-numbers give 0.
    const Case cases[] = {
        {"0.1 + 0.2", HISDB_FLOAT, "0.3", 0.1 + 0.2},
        {"100.0", HISDB_FLOAT, "100", 100},
        {"12.5", HISDB_FLOAT, "12.5", 12.5},
        {"0.01", HISDB_FLOAT, "0.01", 0.01},
        {"-30.5", HISDB_FLOAT, "-30.5", -30.5},
        {"42", HISDB_INTEGER, "42", 42},
        {"9007199254740993", HISDB_INTEGER, "9007199254740993", 9007199254740993.0},
        {"'007'", HISDB_TEXT, "007", 7},
        {"' 12.5 '", HISDB_TEXT, " 12.5 ", 12.5},
        {"'abc'", HISDB_TEXT, "abc", 0},
        {"''", HISDB_TEXT, "", 0},
        {"'陈明'", HISDB_TEXT, "陈明", 0},
        {"null", HISDB_NULL, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        hisdb_stmt* st = nullptr;
        ASSERT_EQ(hisdb_prepare(db_, ("select " + std::string(c.expr) + " as V").c_str(), &st),
                  HISDB_OK)
            << hisdb_errmsg(db_);
        ASSERT_EQ(hisdb_step(st), HISDB_ROW);
        EXPECT_EQ(hisdb_column_type(st, 0), c.type);
        EXPECT_STREQ(hisdb_column_text(st, 0), c.text);
        EXPECT_DOUBLE_EQ(hisdb_column_double(st, 0), c.number);
        hisdb_finalize(st);
    }
}

// Ids and amounts travel as doubles: a whole one stored into a text column
// reads back as the hospital writes it, without ".0"; amounts keep their
// digits.
TEST_P(HisdbConformance, DoublesKeepTheirWrittenForm) {
    exec("create table T(A varchar(20), B double precision)");
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "insert into T values (:a, :b)", &st), HISDB_OK);
    // Each value is bound as a double into both the varchar and the double column. The varchar
    // then reads "100", not "100.0", and 12.35 and -0.01 keep their digits.
    for (double v : {100.0, 12.35, -0.01}) {
        hisdb_bind_double(st, "a", v);
        hisdb_bind_double(st, "b", v);
        EXPECT_EQ(hisdb_step(st), HISDB_DONE) << hisdb_errmsg(db_);
        EXPECT_EQ(hisdb_changes(db_), 1);
    }
    hisdb_finalize(st);
    EXPECT_EQ(rows(db_, "select A, B from T order by B"),
              (Rows{{"-0.01", "-0.01"}, {"12.35", "12.35"}, {"100", "100"}}));
    exec("update T set A = 'x'");
    // hisdb_changes counts the rows of the last statement, so the update over all 3 rows reports
    // 3.
    EXPECT_EQ(hisdb_changes(db_), 3);
}

TEST_P(HisdbConformance, DatabaseErrorsCarryTheDatabasesText) {
    EXPECT_EQ(hisdb_exec(db_, "selec 1"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("syntax error"));
    EXPECT_EQ(hisdb_exec(db_, "select 1"), HISDB_OK);
    // A successful statement clears the previous error text.
    EXPECT_STREQ(hisdb_errmsg(db_), "");
    EXPECT_EQ(hisdb_exec(db_, "select * from NO_SUCH"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr(backend().missing_table_error("NO_SUCH")));
    // A second statement in the text would be silently skipped.
    EXPECT_EQ(hisdb_exec(db_, "create table A(x integer); create table B(x integer)"), HISDB_ERROR);
    EXPECT_EQ(hisdb_exec(db_, "create table A(x integer);  "), HISDB_OK) << hisdb_errmsg(db_);
    // A failing step reports the constraint.
    exec("create table U(x integer primary key)");
    exec("insert into U values (1)");
    EXPECT_EQ(hisdb_exec(db_, "insert into U values (1)"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr(backend().duplicate_key_error()));
}

// The hospital's database undoes only the statement that failed; the flows
// go on after a failed lookup and commit what they wrote before it.
TEST_P(HisdbConformance, FailedStatementUndoesOnlyItself) {
    // The table is committed first, so the failures below happen inside the transaction that
    // inserting 1 opened. A duplicate key, a missing table and a failed prepare leave the
    // transaction open with row 1 in it, and the final COMMIT keeps rows 1 and 2.
    exec("create table U(x integer primary key)");
    exec("COMMIT");
    exec("insert into U values (1)");
    EXPECT_EQ(hisdb_exec(db_, "insert into U values (1)"), HISDB_ERROR);
    EXPECT_EQ(hisdb_exec(db_, "select * from NO_SUCH"), HISDB_ERROR);
    hisdb_stmt* st = nullptr;
    EXPECT_EQ(hisdb_prepare(db_, "selec nothing", &st), HISDB_ERROR) << "a failed prepare too";
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    exec("insert into U values (2)");
    exec("COMMIT");
    EXPECT_EQ(rows(db_, "select x from U order by x"), (Rows{{"1"}, {"2"}}));

    // A failure as the first statement leaves the transaction it opened.
    exec("COMMIT");
    // After COMMIT, the failing insert is the first statement and still opens a transaction.
    // Inserting 3 and rolling back then removes only 3, so the count stays 2.
    EXPECT_EQ(hisdb_exec(db_, "insert into U values (2)"), HISDB_ERROR);
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    exec("insert into U values (3)");
    exec("Rollback");
    EXPECT_EQ(scalar(db_, "select count(*) from U"), "2");
}

// ---- dialect ---------------------------------------------------------------

TEST_P(HisdbConformance, DictionaryStatementWithGluedAliasesRuns) {
    // The aliases are glued to the closing parenthesis with no space or AS. Of the 'D' rows,
    // ordered by XSXH00, k1 comes before k2, and trim strips the padding in " k2 " and "v1 ".
    exec(
        "create table BM_TYZD00(ZDMC00 varchar(100), BH0000 varchar(100), MC0000 varchar(2000), "
        "XSXH00 integer)");
    exec(
        "insert into BM_TYZD00 values ('D', ' k2 ', ' v2', 2), ('D', 'k1', 'v1 ', 1), "
        "('E', 'x', 'y', 0)");
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_,
                            "select trim(BH0000)BH0000,trim(MC0000)MC0000 from BM_TYZD00 "
                            "where ZDMC00=:lvZDMC00 order by XSXH00 ",
                            &st),
              HISDB_OK)
        << hisdb_errmsg(db_);
    ASSERT_EQ(hisdb_bind_text(st, "lvZDMC00", "D"), HISDB_OK);
    // Column names can be read after prepare and bind, before any step.
    EXPECT_EQ(hisdb_column_name(st, 0), backend().reported("BH0000"));
    EXPECT_EQ(hisdb_column_name(st, 1), backend().reported("MC0000"));
    std::vector<std::string> got;
    while (hisdb_step(st) == HISDB_ROW) {
        got.push_back(std::string(hisdb_column_text(st, hisdb_column_index(st, "bh0000"))) + "=" +
                      hisdb_column_text(st, hisdb_column_index(st, "mc0000")));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"k1=v1", "k2=v2"}));
    hisdb_finalize(st);
}

// Only dual as the table after FROM is dropped, whatever its case or spacing, with an alias, in a
// subquery or as the outer table. The same words inside a literal are kept, as are columns named
// DUAL or FROM_DUAL.
TEST_P(HisdbConformance, FromDualIsDroppedOnlyAsTheTableName) {
    exec("create table T(DUAL varchar(10), FROM_DUAL varchar(10))");
    exec("insert into T values ('d', 'f')");
    EXPECT_EQ(rows(db_, "select 1 as A from dual"), (Rows{{"1"}}));
    EXPECT_EQ(rows(db_, "Select  2 as A  FROM  Dual "), (Rows{{"2"}}));
    EXPECT_EQ(rows(db_, "select 3 X from DUAL d where 1=1"), (Rows{{"3"}}));
    EXPECT_EQ(rows(db_, "select (select 4 from dual) as A from dual"), (Rows{{"4"}}));
    EXPECT_EQ(rows(db_, "select 'x from dual' as A from dual"), (Rows{{"x from dual"}}));
    EXPECT_EQ(rows(db_, "select DUAL, T.dual, FROM_DUAL from T"), (Rows{{"d", "d", "f"}}));
}

// nvl and decode on values of a column's type, as the hospital's statements
// use them (the host database provides both).
TEST_P(HisdbConformance, NvlAndDecodeOnTypedValues) {
    exec("create table V(N numeric(12,2), C varchar(10), F char(1))");
    // Ordered by N with NULL first, the rows are (null, null, '0'), (0, '', null) and (12.5, 'a',
    // '1'). So nvl(C, 'b') gives "b", "" and "a": the empty string is not replaced. A decode
    // without a default gives NULL, which reads as "".
    exec("insert into V values (null, null, '0'), (12.5, 'a', '1'), (0, '', null)");
    struct Case {
        const char* expr;
        Rows expected;  // one row per row of V, ordered by N (NULL first)
    };
    const Case cases[] = {
        {"nvl(N, 0) + 2.5", {{"2.5"}, {"2.5"}, {"15"}}},
        {"nvl(C, 'b')", {{"b"}, {""}, {"a"}}},
        {"decode(F, '0', '1', '0')", {{"1"}, {"0"}, {"0"}}},
        {"decode(F, '0', 'zero', '1', 'one', 'other')", {{"zero"}, {"other"}, {"one"}}},
        {"decode(F, null, 'none', 'some')", {{"some"}, {"none"}, {"some"}}},
        {"decode(N, 12.5, 'paid', 'open')", {{"open"}, {"open"}, {"paid"}}},
        {"decode(F, '1', 'one')", {{""}, {""}, {"one"}}},
    };
    for (const Case& c : cases) {
        const std::string sql = "select " + std::string(c.expr) +
                                " as R from V order by case when N is null then 0 else 1 end, N";
        EXPECT_EQ(rows(db_, sql.c_str()), c.expected) << c.expr;
    }
    // nvl also works on a NULL typed by cast, not only on a column.
    EXPECT_EQ(scalar(db_, "select nvl(cast(null as varchar(10)), 'b') as R from dual"), "b");
}

TEST_P(HisdbConformance, SysdateIsTheLocalTime) {
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "select sysdate from dual", &st), HISDB_OK) << hisdb_errmsg(db_);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    EXPECT_EQ(hisdb_column_index(st, "SYSDATE"), 0);
    // sysdate reads as text in the form YYYY-MM-DD HH:MM:SS, under its own name.
    EXPECT_THAT(hisdb_column_text(st, 0),
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    hisdb_finalize(st);
}

// ---- sequences -------------------------------------------------------------

TEST_P(HisdbConformance, SequencesCountFromOneInAnySpelling) {
    for (const char* name : {"SQ_X", "SQ_OTHER", "SQ_BM_ZFPTCS_NBID00", "SQ_T", "SQ_NEVER"}) {
        // Each sequence is made known through the backend before the statements below use it.
        backend().create_sequence(db_, name);
    }
    // Sequence names and NextVal/CurrVal match in any case. CurrVal gives the last number drawn
    // without drawing another, and each sequence counts on its own.
    EXPECT_EQ(scalar(db_, "select SQ_X.NextVal as ID from dual"), "1");
    EXPECT_EQ(scalar(db_, "select sq_x.nextval as ID from dual"), "2");
    EXPECT_EQ(scalar(db_, "select SQ_X.CurrVal as ID from dual"), "2");
    EXPECT_EQ(scalar(db_, "select SQ_OTHER.NEXTVAL as ID from dual"), "1");

    // Unnamed, the column has the pseudo-column's name; named, the given one.
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "select SQ_BM_ZFPTCS_NBID00.Nextval   from  dual", &st), HISDB_OK);
    EXPECT_EQ(hisdb_column_index(st, "Nextval"), 0);
    hisdb_finalize(st);
    ASSERT_EQ(hisdb_prepare(db_, "Select SQ_X.NextVal Val from Dual", &st), HISDB_OK);
    EXPECT_EQ(hisdb_column_index(st, "Val"), 0);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    // 3 because this is the third draw from SQ_X; preparing the SQ_BM_ZFPTCS_NBID00 statement
    // above drew nothing.
    EXPECT_STREQ(hisdb_column_text(st, 0), "3");
    hisdb_finalize(st);

    // Inside other statements, and once per row.
    exec("create table T(ID integer, N varchar(10))");
    exec("insert into T values (SQ_T.nextval, 'a')");
    // The insert-select draws once per selected row. T holds one row, so one new ID, 2, is drawn.
    exec("insert into T select SQ_T.nextval, N from T");
    EXPECT_EQ(rows(db_, "select ID, N from T order by ID"), (Rows{{"1", "a"}, {"2", "a"}}));

    // CurrVal on a sequence this connection never drew from fails, and the error names the
    // sequence.
    EXPECT_EQ(hisdb_exec(db_, "select SQ_NEVER.CurrVal from dual"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), MentionsFolded("SQ_NEVER"));
}

// A number may already have left the hospital: it is never handed out twice,
// even when the transaction that drew it rolls back.
TEST_P(HisdbConformance, SequenceNumbersAreNotReusedAfterRollback) {
    backend().create_sequence(db_, "SQ_R");
    exec("COMMIT");
    EXPECT_EQ(scalar(db_, "select SQ_R.nextval from dual"), "1");
    exec("COMMIT");
    EXPECT_EQ(scalar(db_, "select SQ_R.nextval from dual"), "2");
    EXPECT_EQ(scalar(db_, "select SQ_R.nextval from dual"), "3");
    exec("Rollback");
    // The rollback undoes no draw: 2 and 3 were drawn in the rolled-back transaction, and the next
    // number is 4.
    EXPECT_EQ(scalar(db_, "select SQ_R.nextval from dual"), "4");
}

// ---- transactions ----------------------------------------------------------

TEST_P(HisdbConformance, ImplicitTransactionEndsOnlyWithCommitOrRollback) {
    // A fresh connection has no open transaction; even the create table opens one.
    EXPECT_EQ(hisdb_in_transaction(db_), 0);
    exec("create table T(A integer)");
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    exec("COMMIT");
    EXPECT_EQ(hisdb_in_transaction(db_), 0);

    exec("insert into T values (1)");
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    exec("Rollback");
    EXPECT_EQ(hisdb_in_transaction(db_), 0);
    EXPECT_EQ(scalar(db_, "select count(*) from T"), "0");

    exec("insert into T values (2)");
    exec("commit");
    exec("rollback");  // nothing open: nothing happens
    EXPECT_EQ(scalar(db_, "select count(*) from T"), "1");
    // A select opens the transaction too.
    EXPECT_EQ(hisdb_in_transaction(db_), 1);

    // Accepted endings vary in case, a trailing semicolon, surrounding whitespace, WORK, and
    // TRANSACTION followed by a spaced semicolon. "commit now" is not one of them and fails.
    for (const char* end : {"COMMIT", "commit;", "  Commit \n", "ROLLBACK", "Rollback;",
                            "rollback work", "COMMIT TRANSACTION ;"}) {
        exec("insert into T values (3)");
        ASSERT_EQ(hisdb_in_transaction(db_), 1);
        EXPECT_EQ(hisdb_exec(db_, end), HISDB_OK) << end;
        EXPECT_EQ(hisdb_in_transaction(db_), 0) << end;
    }
    EXPECT_EQ(hisdb_exec(db_, "commit now"), HISDB_ERROR) << "not a transaction end";
}

TEST_P(HisdbConformance, PreparedStatementsOpenAndEndTransactionsWhenStepped) {
    exec("create table T(A integer)");
    exec("COMMIT");
    hisdb_stmt* insert = nullptr;
    hisdb_stmt* rollback = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "insert into T values (:a)", &insert), HISDB_OK);
    ASSERT_EQ(hisdb_prepare(db_, "Rollback", &rollback), HISDB_OK);
    EXPECT_EQ(hisdb_in_transaction(db_), 0) << "preparing runs nothing";
    hisdb_bind_int64(insert, "a", 1);
    EXPECT_EQ(hisdb_step(insert), HISDB_DONE);
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    // A Rollback statement has no result columns.
    EXPECT_EQ(hisdb_column_count(rollback), 0);
    EXPECT_EQ(hisdb_step(rollback), HISDB_DONE);
    EXPECT_EQ(hisdb_in_transaction(db_), 0);
    EXPECT_EQ(hisdb_step(insert), HISDB_DONE) << "a finished statement runs again";
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    EXPECT_EQ(hisdb_step(rollback), HISDB_DONE);
    EXPECT_EQ(scalar(db_, "select count(*) from T"), "0");
    hisdb_finalize(insert);
    hisdb_finalize(rollback);
}

// What one session writes, another sees only after COMMIT. Each session sits
// in its own transaction, so the reader ends its own before it can see more.
TEST_P(HisdbConformance, SecondConnectionSeesRowsOnlyAfterCommit) {
    exec("create table T(A integer)");
    exec("COMMIT");
    hisdb* reader = open_again();
    ASSERT_NE(reader, nullptr);

    exec("insert into T values (1)");
    // The reader sees nothing uncommitted, and its select opens its own transaction. It must roll
    // that back before a later read can see the writer's committed row.
    EXPECT_EQ(scalar(reader, "select count(*) from T"), "0");
    ASSERT_EQ(hisdb_exec(reader, "Rollback"), HISDB_OK);
    exec("COMMIT");
    EXPECT_EQ(scalar(reader, "select count(*) from T"), "1");
}

// ---- procedures ------------------------------------------------------------

// SP_DOUBLE(PA in) -> PB = 2 * PA, PMSG text; writes a row of its own on the
// caller's connection.
int sp_double(hisdb* db, hisdb_params* p, void* user) {
    // Counts calls through the user pointer. It refuses to run without an open transaction. It
    // reads the input as "pa", which finds PA in any case, and sets PB and pmsg as outputs.
    ++*static_cast<int*>(user);
    if (hisdb_in_transaction(db) != 1) {
        hisdb_params_fail(p, "called outside a transaction");
        return HISDB_ERROR;
    }
    const int rc = hisdb_exec(db, "insert into LOG values ('sp_double')");
    if (rc != HISDB_OK) return rc;  // the statement's text reaches the caller
    hisdb_params_set_double(p, "PB", HISDB_OUT, 2 * hisdb_params_double(p, "pa"));
    hisdb_params_set_text(p, "pmsg", HISDB_OUT, "done");
    return HISDB_OK;
}

// The text given to hisdb_params_fail becomes the caller's error message exactly.
int sp_fail(hisdb*, hisdb_params* p, void*) {
    hisdb_params_fail(p, "余额不足");
    return HISDB_ERROR;
}

// The call returns HISDB_ERROR with the exception's what() as its message, as
// ProcedureFailuresReachTheCaller checks.
int sp_throw(hisdb*, hisdb_params*, void*) {
    throw std::runtime_error("callback threw");
}

int sp_close(hisdb* db, hisdb_params* p, void*) {
    // Passes hisdb_close's return code back through the CLOSE output, so the test can see what
    // closing from inside the call gives.
    hisdb_params_set_int64(p, "CLOSE", HISDB_OUT, hisdb_close(db));
    return HISDB_OK;
}

// A host may register a procedure on any backend; it runs in the caller's
// transaction.
TEST_P(HisdbConformance, RegisteredProceduresRunInTheCallersTransaction) {
    exec("create table LOG(T varchar(20))");
    exec("COMMIT");
    int calls = 0;
    // &calls is the user pointer, which sp_double increments.
    ASSERT_EQ(hisdb_register_procedure(db_, "SP_DOUBLE", sp_double, &calls), HISDB_OK);
    hisdb_params* p = hisdb_params_new();
    hisdb_params_set_double(p, "PA", HISDB_IN, 6.25);
    hisdb_params_declare(p, "PB", HISDB_OUT, HISDB_FLOAT);
    hisdb_params_declare(p, "PMSG", HISDB_OUT, HISDB_TEXT);
    // A declared output is NULL until the procedure sets it.
    EXPECT_EQ(hisdb_params_is_null(p, "PB"), 1);

    // The table was committed just before, so the call itself opens the transaction that sp_double
    // requires.
    ASSERT_EQ(hisdb_call(db_, "sp_double", p), HISDB_OK) << hisdb_errmsg(db_);
    EXPECT_EQ(calls, 1);
    // 2 * 6.25 = 12.5, found through "pb" in any case.
    EXPECT_STREQ(hisdb_params_text(p, "pb"), "12.5");
    EXPECT_DOUBLE_EQ(hisdb_params_double(p, "PB"), 12.5);
    EXPECT_STREQ(hisdb_params_text(p, "PMSG"), "done");
    EXPECT_EQ(hisdb_params_type(p, "PB"), HISDB_FLOAT);
    // Three parameters: PA, PB and PMSG. Setting "pmsg" filled the declared PMSG instead of adding
    // a fourth. Index 1 is PB, the second declared, so its direction is OUT.
    EXPECT_EQ(hisdb_params_count(p), 3);
    EXPECT_EQ(hisdb_params_direction(p, 1), HISDB_OUT);

    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    EXPECT_EQ(scalar(db_, "select count(*) from LOG"), "1");
    exec("Rollback");
    EXPECT_EQ(scalar(db_, "select count(*) from LOG"), "0") << "the procedure's row rolls back";

    // The row's failure inside the procedure reaches the caller.
    exec("drop table LOG");
    // With LOG dropped, the procedure's insert fails. sp_double returns that code, and the caller
    // gets the missing-table text.
    EXPECT_EQ(hisdb_call(db_, "SP_DOUBLE", p), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr(backend().missing_table_error("LOG")));
    hisdb_params_free(p);
}

TEST_P(HisdbConformance, ProcedureFailuresReachTheCaller) {
    hisdb_params* p = hisdb_params_new();
    // An unregistered procedure gives HISDB_NOTFOUND, naming it in any case.
    EXPECT_EQ(hisdb_call(db_, "SP_NOPE", p), HISDB_NOTFOUND);
    EXPECT_THAT(hisdb_errmsg(db_), MentionsFolded("SP_NOPE"));

    hisdb_register_procedure(db_, "SP_X", sp_fail, nullptr);
    EXPECT_EQ(hisdb_call(db_, "sp_x", p), HISDB_ERROR);
    EXPECT_STREQ(hisdb_errmsg(db_), "余额不足");

    hisdb_register_procedure(db_, "sp_x", sp_throw, nullptr);  // replaces
    EXPECT_EQ(hisdb_call(db_, "SP_X", p), HISDB_ERROR);
    EXPECT_STREQ(hisdb_errmsg(db_), "callback threw");

    // Registering a null callback under a name removes that procedure, so the call is no longer
    // found.
    hisdb_register_procedure(db_, "SP_X", nullptr, nullptr);  // removes
    EXPECT_EQ(hisdb_call(db_, "SP_X", p), HISDB_NOTFOUND);

    hisdb_register_procedure(db_, "SP_CLOSE", sp_close, nullptr);
    EXPECT_EQ(hisdb_call(db_, "SP_CLOSE", p), HISDB_OK);
    // The call itself succeeds, but the close made inside it does not return HISDB_OK, and db_
    // stays valid.
    EXPECT_STREQ(hisdb_params_text(p, "CLOSE"), "2") << "closing from inside is refused";
    EXPECT_EQ(hisdb_is_valid(db_), 1);
    hisdb_params_free(p);
}

// ---- tracing ---------------------------------------------------------------

// One traced event: kind, text and the values as "NAME=<type>:<text>".
struct Traced {
    int kind;
    std::string text;
    std::vector<std::string> values;
    bool operator==(const Traced&) const = default;
};

// Lets gtest print a mismatching event readably when the event lists differ.
void PrintTo(const Traced& t, std::ostream* os) {
    *os << "{" << t.kind << ", \"" << t.text << "\", {";
    for (const auto& v : t.values) *os << v << " ";
    *os << "}}";
}

// ctx is the events vector. values may be null, in which case no values are recorded. Each value
// is written as NAME=<type number>:<text>, or NAME=null.
void record(void* ctx, const char* text, int kind, const hisdb_params* values) {
    Traced t{kind, text, {}};
    for (int i = 0; values && i < hisdb_params_count(values); ++i) {
        const char* name = hisdb_params_name(values, i);
        const std::string value = hisdb_params_is_null(values, name)
                                      ? "null"
                                      : std::to_string(hisdb_params_type(values, name)) + ":" +
                                            hisdb_params_text(values, name);
        t.values.push_back(std::string(name) + "=" + value);
    }
    static_cast<std::vector<Traced>*>(ctx)->push_back(std::move(t));
}

// What a benchmark needs to count round trips and replay them: each execution
// once with the values it ran with, each call with its inputs and then its
// outputs, work a procedure does marked nested, every COMMIT/Rollback issued; nothing once
// the trace is removed.
TEST_P(HisdbConformance, TraceReportsEachRoundTripWithItsValues) {
    // The tables are made and committed before the trace is set, so none of this appears in the
    // events.
    exec("create table T(A varchar(10), B integer, C numeric(10,2))");
    exec("create table LOG(T varchar(20))");
    exec("COMMIT");
    int calls = 0;
    ASSERT_EQ(hisdb_register_procedure(db_, "SP_DOUBLE", sp_double, &calls), HISDB_OK);
    std::vector<Traced> events;
    ASSERT_EQ(hisdb_set_trace(db_, record, &events), HISDB_OK);

    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "insert into T values (:a, :B, :c)", &st), HISDB_OK);
    hisdb_bind_text(st, "A", "甲");
    hisdb_bind_int64(st, "b", 7);
    hisdb_bind_double(st, "c", 2.5);
    EXPECT_EQ(hisdb_step(st), HISDB_DONE) << hisdb_errmsg(db_);
    // Rebinding only a keeps B and c from the previous step. B is rebound as text "8", so its
    // traced type is the text type.
    hisdb_bind_null(st, "a");  // the others keep their values
    hisdb_bind_text(st, "b", "8");
    EXPECT_EQ(hisdb_step(st), HISDB_DONE) << hisdb_errmsg(db_);
    hisdb_finalize(st);
    // The select yields 4 rows but is one execution, so it is traced once.
    EXPECT_EQ(rows(db_, "select B from T union all select B + 10 from T").size(), 4u);

    hisdb_params* p = hisdb_params_new();
    hisdb_params_set_double(p, "PA", HISDB_IN, 6.25);
    hisdb_params_declare(p, "PB", HISDB_OUT, HISDB_FLOAT);
    ASSERT_EQ(hisdb_call(db_, "sp_double", p), HISDB_OK) << hisdb_errmsg(db_);
    hisdb_params_free(p);
    exec("COMMIT");
    exec("rollback");  // nothing open: still issued, still reported

    // With the trace removed, the COMMIT that follows is not recorded. Setting a trace on a null
    // connection gives HISDB_MISUSE.
    ASSERT_EQ(hisdb_set_trace(db_, nullptr, nullptr), HISDB_OK);
    exec("COMMIT");
    EXPECT_EQ(hisdb_set_trace(nullptr, record, &events), HISDB_MISUSE);

    const std::string insert = "insert into T values (:a, :B, :c)";
    // The call is traced with its inputs (PB still null), then the nested insert, then the return
    // with its outputs, pmsg spelled as the callback wrote it. Each COMMIT and Rollback is traced
    // with its text.
    const std::vector<Traced> expected = {
        {HISDB_TRACE_STATEMENT, insert, {"a=3:甲", "B=1:7", "c=2:2.5"}},
        {HISDB_TRACE_STATEMENT, insert, {"a=null", "B=3:8", "c=2:2.5"}},
        {HISDB_TRACE_STATEMENT, "select B from T union all select B + 10 from T", {}},
        {HISDB_TRACE_PROCEDURE, "sp_double", {"PA=2:6.25", "PB=null"}},
        {HISDB_TRACE_STATEMENT | HISDB_TRACE_NESTED, "insert into LOG values ('sp_double')", {}},
        {HISDB_TRACE_RETURN, "sp_double", {"PA=2:6.25", "PB=2:12.5", "pmsg=3:done"}},
        {HISDB_TRACE_COMMIT, "COMMIT", {}},
        {HISDB_TRACE_ROLLBACK, "rollback", {}},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(calls, 1);
}

}  // namespace
