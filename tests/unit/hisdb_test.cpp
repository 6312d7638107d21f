// The hisdb C API over SQLite: connections and handle checks, statements and
// parameters, the dialect of the hospital's texts, implicit transactions,
// sequences, procedures and database functions.
#include "hisdb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using Rows = std::vector<std::vector<std::string>>;

// Every row of a statement as texts; an error fails the test.
Rows rows(hisdb* db, const char* sql) {
    hisdb_stmt* st = nullptr;
    EXPECT_EQ(hisdb_prepare(db, sql, &st), HISDB_OK) << sql << ": " << hisdb_errmsg(db);
    Rows out;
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
    return r.empty() || r[0].empty() ? "<no row>" : r[0][0];
}

class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("hisdb_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string uri(const char* file) const { return "sqlite:" + (path_ / file).string(); }

private:
    std::filesystem::path path_;
};

class Hisdb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK); }
    void TearDown() override { hisdb_close(db_); }
    void exec(const char* sql) {
        ASSERT_EQ(hisdb_exec(db_, sql), HISDB_OK) << sql << ": " << hisdb_errmsg(db_);
    }
    hisdb* db_ = nullptr;
};

// ---- connections and handles ----------------------------------------------

TEST(HisdbOpen, OpensAndClosesOwnedConnection) {
    hisdb* db = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &db), HISDB_OK);
    EXPECT_EQ(hisdb_is_valid(db), 1);
    EXPECT_STREQ(hisdb_backend(db), "sqlite");
    EXPECT_STREQ(hisdb_errmsg(db), "");
    EXPECT_EQ(hisdb_close(db), HISDB_OK);
    EXPECT_EQ(hisdb_is_valid(db), 0);
    EXPECT_EQ(hisdb_close(db), HISDB_MISUSE);
}

TEST(HisdbOpen, RefusesBadUrisWithATextAndNoHandle) {
    struct Case {
        const char* uri;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"postgres://host/db", HISDB_MISUSE, "postgres"},
        {"mysql:x", HISDB_MISUSE, "mysql"},
        {nullptr, HISDB_MISUSE, "URI"},
        {"sqlite:", HISDB_MISUSE, "path"},
        {"sqlite:/nonexistent-dir/sub/x.db", HISDB_ERROR, "unable to open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri ? c.uri : "(null)");
        hisdb* db = reinterpret_cast<hisdb*>(uintptr_t{0x10});
        EXPECT_EQ(hisdb_open(c.uri, &db), c.status);
        EXPECT_EQ(db, nullptr);
        EXPECT_THAT(hisdb_open_errmsg(), HasSubstr(c.text));
    }
    EXPECT_EQ(hisdb_open("sqlite::memory:", nullptr), HISDB_MISUSE);
    EXPECT_EQ(hisdb_adopt_sqlite(nullptr, nullptr), HISDB_MISUSE);
    hisdb* db = nullptr;
    EXPECT_EQ(hisdb_adopt_sqlite(nullptr, &db), HISDB_MISUSE);
    EXPECT_EQ(db, nullptr);
}

// The host keeps its connection: after hisdb_close it still works, and none
// of the port's functions (which live in this library) stays registered on it.
TEST(HisdbAdopt, WorksOnTheHostsConnectionAndLeavesItClean) {
    sqlite3* host = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &host), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(host, "create table T(A text)", nullptr, nullptr, nullptr), SQLITE_OK);
    hisdb* db = nullptr;
    ASSERT_EQ(hisdb_adopt_sqlite(host, &db), HISDB_OK);

    EXPECT_EQ(hisdb_exec(db, "insert into T values (nvl(null, 'x'))"), HISDB_OK);
    EXPECT_EQ(hisdb_in_transaction(db), 1);
    EXPECT_EQ(sqlite3_get_autocommit(host), 0) << "the transaction is on the host's connection";
    EXPECT_EQ(hisdb_exec(db, "COMMIT"), HISDB_OK);
    EXPECT_EQ(sqlite3_get_autocommit(host), 1);

    EXPECT_EQ(hisdb_close(db), HISDB_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(host, "select A from T", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "x");
    sqlite3_finalize(st);
    for (const char* sql :
         {"select nvl(1, 2)", "select decode(1, 1, 2)", "select hisdb_nextval('S')"}) {
        EXPECT_NE(sqlite3_prepare_v2(host, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        sqlite3_finalize(st);
    }
    sqlite3_close(host);
}

// A null, freed or made-up handle is refused by every entry point; a
// made-up address that cannot be read shows that nothing dereferences it.
TEST(HisdbHandles, InvalidHandlesAreRefusedWithoutCrashing) {
    hisdb* freed_db = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &freed_db), HISDB_OK);
    hisdb_stmt* freed_st = nullptr;
    ASSERT_EQ(hisdb_prepare(freed_db, "select 1", &freed_st), HISDB_OK);
    hisdb_stmt* orphan_st = nullptr;  // its connection closes under it
    ASSERT_EQ(hisdb_prepare(freed_db, "select 2", &orphan_st), HISDB_OK);
    ASSERT_EQ(hisdb_finalize(freed_st), HISDB_OK);
    ASSERT_EQ(hisdb_close(freed_db), HISDB_OK);
    hisdb_params* freed_p = hisdb_params_new();
    hisdb_params_free(freed_p);

    hisdb* live_db = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &live_db), HISDB_OK);

    const auto made_up = reinterpret_cast<void*>(uintptr_t{0x18});
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(freed_db), made_up}) {
        auto* db = static_cast<hisdb*>(h);
        EXPECT_EQ(hisdb_is_valid(db), 0);
        EXPECT_EQ(hisdb_close(db), HISDB_MISUSE);
        EXPECT_STREQ(hisdb_errmsg(db), "");
        EXPECT_STREQ(hisdb_backend(db), "");
        EXPECT_EQ(hisdb_exec(db, "select 1"), HISDB_MISUSE);
        EXPECT_EQ(hisdb_changes(db), -1);
        EXPECT_EQ(hisdb_in_transaction(db), 0);
        hisdb_stmt* st = reinterpret_cast<hisdb_stmt*>(uintptr_t{1});
        EXPECT_EQ(hisdb_prepare(db, "select 1", &st), HISDB_MISUSE);
        EXPECT_EQ(st, nullptr);
        EXPECT_EQ(hisdb_register_procedure(db, "P", nullptr, nullptr), HISDB_MISUSE);
        EXPECT_EQ(hisdb_call(db, "P", nullptr), HISDB_MISUSE);
    }
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(freed_st),
                    static_cast<void*>(orphan_st), made_up, static_cast<void*>(live_db)}) {
        auto* st = static_cast<hisdb_stmt*>(h);
        EXPECT_EQ(hisdb_bind_text(st, "a", "x"), HISDB_MISUSE);
        EXPECT_EQ(hisdb_bind_double(st, "a", 1), HISDB_MISUSE);
        EXPECT_EQ(hisdb_bind_int64(st, "a", 1), HISDB_MISUSE);
        EXPECT_EQ(hisdb_bind_null(st, "a"), HISDB_MISUSE);
        EXPECT_EQ(hisdb_step(st), HISDB_MISUSE);
        EXPECT_EQ(hisdb_column_count(st), 0);
        EXPECT_STREQ(hisdb_column_name(st, 0), "");
        EXPECT_EQ(hisdb_column_index(st, "a"), -1);
        EXPECT_EQ(hisdb_column_type(st, 0), -1);
        EXPECT_STREQ(hisdb_column_text(st, 0), "");
        EXPECT_EQ(hisdb_column_double(st, 0), 0);
        EXPECT_EQ(hisdb_finalize(st), HISDB_MISUSE);
    }
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(freed_p), made_up}) {
        auto* p = static_cast<hisdb_params*>(h);
        EXPECT_EQ(hisdb_params_set_text(p, "a", HISDB_IN, "x"), HISDB_MISUSE);
        EXPECT_EQ(hisdb_params_set_double(p, "a", HISDB_IN, 1), HISDB_MISUSE);
        EXPECT_EQ(hisdb_params_set_int64(p, "a", HISDB_IN, 1), HISDB_MISUSE);
        EXPECT_EQ(hisdb_params_declare(p, "a", HISDB_OUT, HISDB_TEXT), HISDB_MISUSE);
        EXPECT_EQ(hisdb_params_count(p), 0);
        EXPECT_STREQ(hisdb_params_name(p, 0), "");
        EXPECT_EQ(hisdb_params_direction(p, 0), -1);
        EXPECT_EQ(hisdb_params_type(p, "a"), -1);
        EXPECT_EQ(hisdb_params_is_null(p, "a"), 1);
        EXPECT_STREQ(hisdb_params_text(p, "a"), "");
        EXPECT_EQ(hisdb_params_double(p, "a"), 0);
        hisdb_params_fail(p, "x");
        hisdb_params_free(p);
        EXPECT_EQ(hisdb_call(live_db, "P", p), h ? HISDB_MISUSE : HISDB_NOTFOUND);
    }
    // Null texts on a live connection.
    EXPECT_EQ(hisdb_exec(live_db, nullptr), HISDB_MISUSE);
    hisdb_stmt* st = nullptr;
    EXPECT_EQ(hisdb_prepare(live_db, nullptr, &st), HISDB_MISUSE);
    EXPECT_EQ(hisdb_prepare(live_db, "select 1", nullptr), HISDB_MISUSE);
    EXPECT_EQ(hisdb_prepare(live_db, "  -- nothing\n", &st), HISDB_MISUSE);
    EXPECT_EQ(hisdb_call(live_db, nullptr, nullptr), HISDB_MISUSE);
    EXPECT_EQ(hisdb_register_procedure(live_db, nullptr, nullptr, nullptr), HISDB_MISUSE);
    ASSERT_EQ(hisdb_prepare(live_db, "select :a as A", &st), HISDB_OK);
    EXPECT_EQ(hisdb_bind_text(st, nullptr, "x"), HISDB_MISUSE);
    EXPECT_EQ(hisdb_column_index(st, nullptr), -1);
    EXPECT_STREQ(hisdb_column_name(st, 1), "");
    EXPECT_STREQ(hisdb_column_name(st, -1), "");
    hisdb_finalize(st);
    hisdb_close(live_db);
}

// ---- statements -----------------------------------------------------------

// One parameter per name whatever its letter case, bound by any spelling;
// a parameter left unbound is NULL; look-alikes inside literals and comments
// are no parameters.
TEST_F(Hisdb, NamedParametersBindCaseInsensitively) {
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_,
                            "select :lvBRID00 as A, :LVBRID00 as B, :Other as C, :unset as D, "
                            "':inliteral' as E /* :incomment */ -- :inline\n",
                            &st),
              HISDB_OK);
    EXPECT_EQ(hisdb_bind_text(st, "lvbrid00", "x"), HISDB_OK);
    EXPECT_EQ(hisdb_bind_int64(st, "OTHER", 5), HISDB_OK);
    for (const char* name : {"inliteral", "incomment", "inline", "nosuch"}) {
        EXPECT_EQ(hisdb_bind_text(st, name, "y"), HISDB_NOTFOUND) << name;
        EXPECT_THAT(hisdb_errmsg(db_), HasSubstr(name));
    }
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    EXPECT_STREQ(hisdb_column_text(st, 0), "x");
    EXPECT_STREQ(hisdb_column_text(st, 1), "x");
    EXPECT_STREQ(hisdb_column_text(st, 2), "5");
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

TEST_F(Hisdb, ColumnsAreFoundByNameInAnyCase) {
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "select 1 as BH0000, 2 as mc0000, 3 as \"MixedCase\"", &st),
              HISDB_OK);
    ASSERT_EQ(hisdb_column_count(st), 3);
    EXPECT_STREQ(hisdb_column_name(st, 0), "BH0000");
    EXPECT_STREQ(hisdb_column_name(st, 1), "mc0000");
    EXPECT_EQ(hisdb_column_index(st, "bh0000"), 0);
    EXPECT_EQ(hisdb_column_index(st, "MC0000"), 1);
    EXPECT_EQ(hisdb_column_index(st, "MIXEDCASE"), 2);
    EXPECT_EQ(hisdb_column_index(st, "BH000"), -1);
    hisdb_finalize(st);
}

TEST_F(Hisdb, ValuesReadAsTextAndAsNumbers) {
    struct Case {
        const char* expr;
        int type;
        const char* text;
        double number;
    };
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
        {"null", HISDB_NULL, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        hisdb_stmt* st = nullptr;
        ASSERT_EQ(hisdb_prepare(db_, ("select " + std::string(c.expr) + " as V").c_str(), &st),
                  HISDB_OK);
        ASSERT_EQ(hisdb_step(st), HISDB_ROW);
        EXPECT_EQ(hisdb_column_type(st, 0), c.type);
        EXPECT_STREQ(hisdb_column_text(st, 0), c.text);
        EXPECT_DOUBLE_EQ(hisdb_column_double(st, 0), c.number);
        hisdb_finalize(st);
    }
}

// Ids travel as doubles; stored into a text column they must read back as
// the hospital writes them, without ".0".
TEST_F(Hisdb, WholeDoubleBindsAsIntegerSoTextColumnsKeepIt) {
    exec("create table T(A text, B real)");
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "insert into T values (:a, :b)", &st), HISDB_OK);
    hisdb_bind_double(st, "a", 100.0);
    hisdb_bind_double(st, "b", 100.0);
    EXPECT_EQ(hisdb_step(st), HISDB_DONE);
    hisdb_finalize(st);
    EXPECT_EQ(rows(db_, "select A, typeof(A), B, typeof(B) from T"),
              (Rows{{"100", "text", "100", "real"}}));
    EXPECT_EQ(hisdb_changes(db_), 1);
}

TEST_F(Hisdb, DatabaseErrorsCarrySqliteText) {
    EXPECT_EQ(hisdb_exec(db_, "selec 1"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("syntax error"));
    EXPECT_EQ(hisdb_exec(db_, "select 1"), HISDB_OK);
    EXPECT_STREQ(hisdb_errmsg(db_), "");
    EXPECT_EQ(hisdb_exec(db_, "select * from NO_SUCH"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("no such table: NO_SUCH"));
    // A second statement in the text would be silently skipped.
    EXPECT_EQ(hisdb_exec(db_, "create table A(x); create table B(x)"), HISDB_ERROR);
    EXPECT_EQ(hisdb_exec(db_, "create table A(x);  "), HISDB_OK);
    // A failing step reports the constraint.
    exec("create table U(x primary key)");
    exec("insert into U values (1)");
    EXPECT_EQ(hisdb_exec(db_, "insert into U values (1)"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("UNIQUE constraint failed"));
}

// ---- dialect --------------------------------------------------------------

TEST_F(Hisdb, DictionaryStatementWithGluedAliasesRuns) {
    exec("create table BM_TYZD00(ZDMC00 text, BH0000 text, MC0000 text, XSXH00 integer)");
    exec(
        "insert into BM_TYZD00 values ('D', ' k2 ', ' v2', 2), ('D', 'k1', 'v1 ', 1), "
        "('E', 'x', 'y', 0)");
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_,
                            "select trim(BH0000)BH0000,trim(MC0000)MC0000 from BM_TYZD00 "
                            "where ZDMC00=:lvZDMC00 order by XSXH00 ",
                            &st),
              HISDB_OK);
    ASSERT_EQ(hisdb_bind_text(st, "lvZDMC00", "D"), HISDB_OK);
    EXPECT_STREQ(hisdb_column_name(st, 0), "BH0000");
    EXPECT_STREQ(hisdb_column_name(st, 1), "MC0000");
    std::vector<std::string> got;
    while (hisdb_step(st) == HISDB_ROW) {
        got.push_back(std::string(hisdb_column_text(st, hisdb_column_index(st, "bh0000"))) + "=" +
                      hisdb_column_text(st, hisdb_column_index(st, "mc0000")));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"k1=v1", "k2=v2"}));
    hisdb_finalize(st);
}

TEST_F(Hisdb, FromDualIsDroppedOnlyAsTheTableName) {
    exec("create table T(DUAL text, FROM_DUAL text)");
    exec("insert into T values ('d', 'f')");
    EXPECT_EQ(rows(db_, "select 1 as A from dual"), (Rows{{"1"}}));
    EXPECT_EQ(rows(db_, "Select  2 as A  FROM  Dual "), (Rows{{"2"}}));
    EXPECT_EQ(rows(db_, "select 3 X from DUAL d where 1=1"), (Rows{{"3"}}));
    EXPECT_EQ(rows(db_, "select (select 4 from dual) as A from dual"), (Rows{{"4"}}));
    EXPECT_EQ(rows(db_, "select 'x from dual' as A from dual"), (Rows{{"x from dual"}}));
    EXPECT_EQ(rows(db_, "select DUAL, T.dual, FROM_DUAL from T"), (Rows{{"d", "d", "f"}}));
}

TEST_F(Hisdb, NvlAndDecodeFollowTheHospitalDatabase) {
    struct Case {
        const char* expr;
        const char* text;
    };
    const Case cases[] = {
        {"nvl(null, 'b')", "b"},
        {"nvl('a', 'b')", "a"},
        {"nvl('', 'b')", ""},
        {"nvl(null, null)", ""},
        {"nvl(null, 0) + 2.5", "2.5"},
        {"decode(1, 1, 'one', 'other')", "one"},
        {"decode(3, 1, 'one', 2, 'two', 'other')", "other"},
        {"decode(3, 1, 'one', 2, 'two')", ""},
        {"decode(null, 1, 'one', null, 'null', 'other')", "null"},
        {"decode(1, null, 'null', 'other')", "other"},
        {"decode('0', '0', '1', '0')", "1"},
        {"decode('1', '0', '1', '0')", "0"},
        {"decode(2, '2', 'number and text')", "number and text"},
        {"decode('abc', 0, 'wrong', 'right')", "right"},
        {"decode(1.0, 1, 'yes', 'no')", "yes"},
        {"decode('A', 'a', 'wrong', 'right')", "right"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scalar(db_, ("select " + std::string(c.expr) + " as V from dual").c_str()),
                  c.text)
            << c.expr;
    }
    EXPECT_EQ(hisdb_exec(db_, "select decode(1, 2)"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("decode"));
}

TEST_F(Hisdb, SysdateIsTheLocalTime) {
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "select sysdate from dual", &st), HISDB_OK);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    EXPECT_EQ(hisdb_column_index(st, "SYSDATE"), 0);
    EXPECT_THAT(hisdb_column_text(st, 0),
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    hisdb_finalize(st);
}

// ---- sequences ------------------------------------------------------------

TEST_F(Hisdb, SequencesCountFromOneInAnySpelling) {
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
    EXPECT_STREQ(hisdb_column_text(st, 0), "3");
    hisdb_finalize(st);

    // Inside other statements, and once per row.
    exec("create table T(ID integer, N text)");
    exec("insert into T values (SQ_T.nextval, 'a')");
    exec("insert into T select SQ_T.nextval, N from T");
    EXPECT_EQ(rows(db_, "select ID, N from T order by ID"), (Rows{{"1", "a"}, {"2", "a"}}));

    EXPECT_EQ(hisdb_exec(db_, "select SQ_NEVER.CurrVal from dual"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("SQ_NEVER"));
}

// The sequence table rolls back with the transaction, but the connection
// never hands a number out twice: it may already have left the hospital.
TEST_F(Hisdb, SequenceNumbersAreNotReusedAfterRollback) {
    EXPECT_EQ(scalar(db_, "select SQ_R.nextval from dual"), "1");
    exec("COMMIT");
    EXPECT_EQ(scalar(db_, "select SQ_R.nextval from dual"), "2");
    EXPECT_EQ(scalar(db_, "select SQ_R.nextval from dual"), "3");
    exec("Rollback");
    EXPECT_EQ(scalar(db_, "select value from hisdb_sequences where name = 'SQ_R'"), "1");
    EXPECT_EQ(scalar(db_, "select SQ_R.nextval from dual"), "4");
}

TEST_F(Hisdb, HostSeedsASequenceThroughItsTable) {
    exec(
        "create table if not exists hisdb_sequences("
        "name text primary key collate nocase, value integer not null)");
    exec("insert into hisdb_sequences values ('sq_seeded', 99)");
    EXPECT_EQ(scalar(db_, "select SQ_SEEDED.NextVal from dual"), "100");
}

// ---- transactions ---------------------------------------------------------

TEST_F(Hisdb, ImplicitTransactionEndsOnlyWithCommitOrRollback) {
    EXPECT_EQ(hisdb_in_transaction(db_), 0);
    exec("create table T(A)");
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

    for (const char* end : {"COMMIT", "commit;", "  Commit \n", "ROLLBACK", "Rollback;",
                            "rollback work", "COMMIT TRANSACTION ;"}) {
        exec("insert into T values (3)");
        ASSERT_EQ(hisdb_in_transaction(db_), 1);
        EXPECT_EQ(hisdb_exec(db_, end), HISDB_OK) << end;
        EXPECT_EQ(hisdb_in_transaction(db_), 0) << end;
    }
    EXPECT_EQ(hisdb_exec(db_, "commit now"), HISDB_ERROR) << "not a transaction end";
}

TEST_F(Hisdb, PreparedStatementsOpenAndEndTransactionsWhenStepped) {
    exec("create table T(A)");
    exec("COMMIT");
    hisdb_stmt* insert = nullptr;
    hisdb_stmt* rollback = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "insert into T values (:a)", &insert), HISDB_OK);
    ASSERT_EQ(hisdb_prepare(db_, "Rollback", &rollback), HISDB_OK);
    EXPECT_EQ(hisdb_in_transaction(db_), 0) << "preparing runs nothing";
    hisdb_bind_int64(insert, "a", 1);
    EXPECT_EQ(hisdb_step(insert), HISDB_DONE);
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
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
TEST(HisdbFile, SecondConnectionSeesRowsOnlyAfterCommit) {
    TempDir dir;
    const std::string uri = dir.uri("his.db");
    hisdb* writer = nullptr;
    hisdb* reader = nullptr;
    ASSERT_EQ(hisdb_open(uri.c_str(), &writer), HISDB_OK);
    ASSERT_EQ(hisdb_exec(writer, "create table T(A)"), HISDB_OK);
    ASSERT_EQ(hisdb_exec(writer, "COMMIT"), HISDB_OK);
    ASSERT_EQ(hisdb_open(uri.c_str(), &reader), HISDB_OK);

    ASSERT_EQ(hisdb_exec(writer, "insert into T values (1)"), HISDB_OK);
    EXPECT_EQ(scalar(reader, "select count(*) from T"), "0");
    ASSERT_EQ(hisdb_exec(reader, "Rollback"), HISDB_OK);
    ASSERT_EQ(hisdb_exec(writer, "COMMIT"), HISDB_OK) << hisdb_errmsg(writer);
    EXPECT_EQ(scalar(reader, "select count(*) from T"), "1");

    hisdb_close(reader);
    hisdb_close(writer);
}

// ---- procedures -----------------------------------------------------------

// SP_DOUBLE(PA in) -> PB = 2 * PA, PMSG text; writes a row of its own on the
// caller's connection.
int sp_double(hisdb* db, hisdb_params* p, void* user) {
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

int sp_fail(hisdb*, hisdb_params* p, void*) {
    hisdb_params_fail(p, "余额不足");
    return HISDB_ERROR;
}

int sp_throw(hisdb*, hisdb_params*, void*) {
    throw std::runtime_error("callback threw");
}

int sp_close(hisdb* db, hisdb_params* p, void*) {
    hisdb_params_set_int64(p, "CLOSE", HISDB_OUT, hisdb_close(db));
    return HISDB_OK;
}

TEST_F(Hisdb, ProceduresRunInTheCallersTransaction) {
    exec("create table LOG(T text)");
    exec("COMMIT");
    int calls = 0;
    ASSERT_EQ(hisdb_register_procedure(db_, "SP_DOUBLE", sp_double, &calls), HISDB_OK);
    hisdb_params* p = hisdb_params_new();
    hisdb_params_set_double(p, "PA", HISDB_IN, 6.25);
    hisdb_params_declare(p, "PB", HISDB_OUT, HISDB_FLOAT);
    hisdb_params_declare(p, "PMSG", HISDB_OUT, HISDB_TEXT);
    EXPECT_EQ(hisdb_params_is_null(p, "PB"), 1);

    ASSERT_EQ(hisdb_call(db_, "sp_double", p), HISDB_OK) << hisdb_errmsg(db_);
    EXPECT_EQ(calls, 1);
    EXPECT_STREQ(hisdb_params_text(p, "pb"), "12.5");
    EXPECT_DOUBLE_EQ(hisdb_params_double(p, "PB"), 12.5);
    EXPECT_STREQ(hisdb_params_text(p, "PMSG"), "done");
    EXPECT_EQ(hisdb_params_type(p, "PB"), HISDB_FLOAT);
    EXPECT_EQ(hisdb_params_count(p), 3);
    EXPECT_EQ(hisdb_params_direction(p, 1), HISDB_OUT);

    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    EXPECT_EQ(scalar(db_, "select count(*) from LOG"), "1");
    exec("Rollback");
    EXPECT_EQ(scalar(db_, "select count(*) from LOG"), "0") << "the procedure's row rolls back";

    // The row's failure inside the procedure reaches the caller.
    exec("drop table LOG");
    EXPECT_EQ(hisdb_call(db_, "SP_DOUBLE", p), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("no such table: LOG"));
    hisdb_params_free(p);
}

TEST_F(Hisdb, ProcedureFailuresReachTheCaller) {
    hisdb_params* p = hisdb_params_new();
    EXPECT_EQ(hisdb_call(db_, "SP_NOPE", p), HISDB_NOTFOUND);
    EXPECT_STREQ(hisdb_errmsg(db_), "procedure SP_NOPE not found");

    hisdb_register_procedure(db_, "SP_X", sp_fail, nullptr);
    EXPECT_EQ(hisdb_call(db_, "sp_x", p), HISDB_ERROR);
    EXPECT_STREQ(hisdb_errmsg(db_), "余额不足");

    hisdb_register_procedure(db_, "sp_x", sp_throw, nullptr);  // replaces
    EXPECT_EQ(hisdb_call(db_, "SP_X", p), HISDB_ERROR);
    EXPECT_STREQ(hisdb_errmsg(db_), "callback threw");

    hisdb_register_procedure(db_, "SP_X", nullptr, nullptr);  // removes
    EXPECT_EQ(hisdb_call(db_, "SP_X", p), HISDB_NOTFOUND);

    hisdb_register_procedure(db_, "SP_CLOSE", sp_close, nullptr);
    EXPECT_EQ(hisdb_call(db_, "SP_CLOSE", p), HISDB_OK);
    EXPECT_STREQ(hisdb_params_text(p, "CLOSE"), "2") << "closing from inside is refused";
    EXPECT_EQ(hisdb_is_valid(db_), 1);
    hisdb_params_free(p);
}

// ---- database functions ---------------------------------------------------

// SF_JOIN(a, b): a || '-' || b, NULL when a is NULL; fails on "bad".
int sf_join(hisdb*, hisdb_params* args, void*) {
    if (hisdb_params_is_null(args, "1")) return HISDB_OK;
    const std::string a = hisdb_params_text(args, "1");
    if (a == "bad") {
        hisdb_params_fail(args, "SF_JOIN refused");
        return HISDB_ERROR;
    }
    const std::string joined = a + "-" + hisdb_params_text(args, "2");
    hisdb_params_set_text(args, "result", HISDB_OUT, joined.c_str());
    return HISDB_OK;
}

// SF_COUNT(): rows of T, read through the same connection from inside a
// running statement.
int sf_count(hisdb* db, hisdb_params* args, void*) {
    hisdb_stmt* st = nullptr;
    if (hisdb_prepare(db, "select count(*) from T", &st) != HISDB_OK) return HISDB_ERROR;
    const int rc = hisdb_step(st);
    if (rc == HISDB_ROW) {
        hisdb_params_set_double(args, "result", HISDB_OUT, hisdb_column_double(st, 0));
    }
    hisdb_finalize(st);
    return rc == HISDB_ROW ? HISDB_OK : HISDB_ERROR;
}

// SF_REENTER(): touches the very statement that is calling it; the result
// lists the statuses it got.
int sf_reenter(hisdb*, hisdb_params* args, void* user) {
    hisdb_stmt* self = *static_cast<hisdb_stmt**>(user);
    const std::string statuses = std::to_string(hisdb_step(self)) + "," +
                                 std::to_string(hisdb_bind_text(self, "a", "x")) + "," +
                                 std::to_string(hisdb_finalize(self));
    hisdb_params_set_text(args, "result", HISDB_OUT, statuses.c_str());
    return HISDB_OK;
}

TEST_F(Hisdb, HostFunctionCannotPullItsStatementAway) {
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_register_function(db_, "SF_REENTER", 0, sf_reenter, &st), HISDB_OK);
    ASSERT_EQ(hisdb_prepare(db_, "select SF_REENTER() as R, :a as A", &st), HISDB_OK);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    EXPECT_STREQ(hisdb_column_text(st, 0), "2,2,2");
    EXPECT_EQ(hisdb_finalize(st), HISDB_OK);
}

TEST_F(Hisdb, HostFunctionsAreCallableFromStatements) {
    ASSERT_EQ(hisdb_register_function(db_, "SF_JOIN", 2, sf_join, nullptr), HISDB_OK);
    ASSERT_EQ(hisdb_register_function(db_, "SF_COUNT", 0, sf_count, nullptr), HISDB_OK);
    exec("create table T(A)");
    exec("insert into T values (1), (2)");

    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "Select  SF_JOIN(:LvA,:lvB)FHXX00  from dual", &st), HISDB_OK);
    hisdb_bind_text(st, "lva", "x");
    hisdb_bind_double(st, "LVB", 2.5);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    EXPECT_STREQ(hisdb_column_name(st, 0), "FHXX00");
    EXPECT_STREQ(hisdb_column_text(st, 0), "x-2.5");
    hisdb_finalize(st);

    EXPECT_EQ(rows(db_, "select sf_join(null, 1), SF_COUNT() from dual"), (Rows{{"", "2"}}));
    EXPECT_EQ(hisdb_exec(db_, "select SF_JOIN('bad', 1) from dual"), HISDB_ERROR);
    EXPECT_STREQ(hisdb_errmsg(db_), "SF_JOIN refused");
    EXPECT_EQ(hisdb_exec(db_, "select SF_JOIN(1) from dual"), HISDB_ERROR) << "two arguments";
    EXPECT_EQ(hisdb_register_function(db_, "SF_X", 0, nullptr, nullptr), HISDB_MISUSE);
    EXPECT_EQ(hisdb_register_function(db_, "SF_X", 500, sf_count, nullptr), HISDB_MISUSE);
}

}  // namespace
