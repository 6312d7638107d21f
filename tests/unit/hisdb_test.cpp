// The hisdb C API over SQLite: the conformance suite on SQLite, and what is
// SQLite's own (adopting a host's sqlite3 connection, the sequence table,
// registered database functions, values by SQLite's storage classes), with
// the handle checks and URI refusals that need no server.
#include "hisdb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hisdb_conformance.h"

namespace {

using hisdb_conformance::Rows;
using hisdb_conformance::rows;
using hisdb_conformance::scalar;
using ::testing::HasSubstr;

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

TEST(HisdbOpen, RefusesBadUrisWithATextAndNoHandle) {
    struct Case {
        const char* uri;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"oracle://host/db", HISDB_MISUSE, "oracle"},
        {"mysql:x", HISDB_MISUSE, "mysql"},
        {nullptr, HISDB_MISUSE, "URI"},
        {"sqlite:", HISDB_MISUSE, "path"},
        {"sqlite:/nonexistent-dir/sub/x.db", HISDB_ERROR, "unable to open"},
        // No server behind the socket: libpq's own text names where it looked.
        {"postgresql://nobody@/his?host=/nonexistent-dir&connect_timeout=2", HISDB_ERROR,
         "/nonexistent-dir"},
        {"postgres://nobody@/his?host=/nonexistent-dir", HISDB_ERROR, "/nonexistent-dir"},
        {"postgresql://[broken", HISDB_ERROR, "IPv6 host address"},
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
    EXPECT_EQ(hisdb_adopt_pg(nullptr, &db), HISDB_MISUSE);
    EXPECT_EQ(db, nullptr);
    EXPECT_THAT(hisdb_open_errmsg(), HasSubstr("no connection"));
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

// A statement this thread has just been using, finalized by another thread,
// is refused here afterwards, as is its connection once that is closed there.
TEST(HisdbHandles, HandlesFreedOnAnotherThreadAreRefused) {
    hisdb* db = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &db), HISDB_OK);
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db, "select 1", &st), HISDB_OK);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    ASSERT_STREQ(hisdb_column_text(st, 0), "1");
    std::thread([&] { EXPECT_EQ(hisdb_finalize(st), HISDB_OK); }).join();
    EXPECT_EQ(hisdb_step(st), HISDB_MISUSE);
    EXPECT_STREQ(hisdb_column_text(st, 0), "");
    EXPECT_EQ(hisdb_is_valid(db), 1);
    std::thread([&] { EXPECT_EQ(hisdb_close(db), HISDB_OK); }).join();
    EXPECT_EQ(hisdb_is_valid(db), 0);
    EXPECT_EQ(hisdb_exec(db, "select 1"), HISDB_MISUSE);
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
    // Opened while the other is still open, so that it cannot be given the
    // freed one's address.
    hisdb* live_db = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &live_db), HISDB_OK);
    ASSERT_EQ(hisdb_close(freed_db), HISDB_OK);
    hisdb_params* freed_p = hisdb_params_new();
    hisdb_params_free(freed_p);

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

// ---- dialect --------------------------------------------------------------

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

// The sequence table rolls back with the transaction, but the connection
// never hands a number out twice: it may already have left the hospital.
TEST_F(Hisdb, SequenceRowRollsBackButNumbersAreNotReused) {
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

// ---- procedures and database functions -------------------------------------

TEST_F(Hisdb, UnknownProcedureIsNotFoundWithoutRunningAnything) {
    hisdb_params* p = hisdb_params_new();
    EXPECT_EQ(hisdb_call(db_, "SP_NOPE", p), HISDB_NOTFOUND);
    EXPECT_STREQ(hisdb_errmsg(db_), "procedure SP_NOPE not found");
    EXPECT_EQ(hisdb_in_transaction(db_), 0);
    hisdb_params_free(p);
}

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

// ---- the conformance suite on SQLite -----------------------------------------

// A database file of its own per test, so that a second connection reaches it.
class SqliteDatabase : public hisdb_conformance::Database {
public:
    std::string uri() const override { return dir_.uri("his.db"); }

private:
    TempDir dir_;
};

class SqliteBackend : public hisdb_conformance::Backend {
public:
    std::string name() const override { return "sqlite"; }
    std::unique_ptr<hisdb_conformance::Database> create(std::string&) override {
        return std::make_unique<SqliteDatabase>();
    }
    std::string reported(std::string_view unquoted) const override { return std::string(unquoted); }
    // A sequence comes to be on its first use.
    void create_sequence(hisdb*, const std::string&) const override {}
    std::string missing_table_error(const std::string& table) const override {
        return "no such table: " + table;
    }
    std::string duplicate_key_error() const override { return "UNIQUE constraint failed"; }
};
}  // namespace

HISDB_CONFORMANCE_SUITE(Sqlite, std::make_shared<SqliteBackend>());

namespace {

// ---- two desks on one file ------------------------------------------------

// Desk A has opened the hospital's file and made table T; desk B opens it
// the way each test needs.
class HisdbFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(hisdb_open(dir_.uri("his.db").c_str(), &a), HISDB_OK);
        ASSERT_EQ(hisdb_exec(a, "create table T(A text)"), HISDB_OK);
        ASSERT_EQ(hisdb_exec(a, "COMMIT"), HISDB_OK);
    }
    void TearDown() override {
        if (b != nullptr) hisdb_close(b);
        if (host_ != nullptr) sqlite3_close(host_);
        hisdb_close(a);
    }
    void open_b() { ASSERT_EQ(hisdb_open(dir_.uri("his.db").c_str(), &b), HISDB_OK); }
    // Desk B as a host's own connection, with the busy time-out it chose.
    void adopt_b(int busy_timeout_ms) {
        ASSERT_EQ(sqlite3_open((dir_.uri("his.db").substr(7)).c_str(), &host_), SQLITE_OK);
        sqlite3_busy_timeout(host_, busy_timeout_ms);
        ASSERT_EQ(hisdb_adopt_sqlite(host_, &b), HISDB_OK);
    }

    hisdb* a = nullptr;
    hisdb* b = nullptr;

  private:
    TempDir dir_;
    sqlite3* host_ = nullptr;
};

// A file the port opens is in WAL mode: a desk reading never waits for
// another desk's write.
TEST_F(HisdbFile, OpensInWalModeAndReadersDoNotWaitForAWriter) {
    open_b();
    EXPECT_EQ(scalar(a, "PRAGMA journal_mode"), "wal");
    ASSERT_EQ(hisdb_exec(a, "insert into T values ('x')"), HISDB_OK);  // not committed
    EXPECT_EQ(scalar(b, "select count(*) from T"), "0");
    EXPECT_EQ(hisdb_exec(b, "COMMIT"), HISDB_OK);
    EXPECT_EQ(hisdb_exec(a, "COMMIT"), HISDB_OK);
    // A database in memory has no file to change the mode of.
    hisdb* memory = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &memory), HISDB_OK);
    EXPECT_EQ(scalar(memory, "PRAGMA journal_mode"), "memory");
    hisdb_close(memory);
}

// A desk whose transaction has read, then writes while another desk is
// writing: it waits for the other desk's COMMIT instead of failing at once
// (SQLite refuses to let a reader wait for the write lock), and its write
// lands after the other's.
TEST_F(HisdbFile, WriteAfterAReadWaitsForAnotherDesksWrite) {
    open_b();
    // Desk B reads (its transaction starts), desk A writes and holds the lock.
    EXPECT_EQ(scalar(b, "select count(*) from T"), "0");
    ASSERT_EQ(hisdb_exec(a, "insert into T values ('a')"), HISDB_OK);
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        hisdb_exec(a, "COMMIT");
    });
    const int rc = hisdb_exec(b, "insert into T values ('b')");
    release.join();
    EXPECT_EQ(rc, HISDB_OK) << hisdb_errmsg(b);
    EXPECT_EQ(hisdb_exec(b, "COMMIT"), HISDB_OK) << hisdb_errmsg(b);
    EXPECT_EQ(scalar(a, "select group_concat(A, ',') from T"), "a,b");
    EXPECT_EQ(hisdb_exec(a, "COMMIT"), HISDB_OK);
}

// A write that waits longer than the connection's busy time-out fails with
// the database's own words, and its transaction can still be rolled back.
TEST_F(HisdbFile, WriteThatWaitsTooLongFailsWithTheDatabasesWords) {
    adopt_b(100);
    EXPECT_EQ(scalar(b, "select count(*) from T"), "0");
    ASSERT_EQ(hisdb_exec(a, "insert into T values ('a')"), HISDB_OK);
    EXPECT_EQ(hisdb_exec(b, "insert into T values ('b')"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(b), HasSubstr("database is locked"));
    EXPECT_EQ(hisdb_exec(b, "Rollback"), HISDB_OK);
    EXPECT_EQ(hisdb_exec(a, "COMMIT"), HISDB_OK);
}

}  // namespace

// ---- statements kept per connection ----------------------------------------

// A host's connection shows which statements the port keeps on it.
class HisdbKeptStatements : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &host_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(host_, "create table T(A text primary key)", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        ASSERT_EQ(hisdb_adopt_sqlite(host_, &db_), HISDB_OK);
        ASSERT_EQ(hisdb_exec(db_, "insert into T values ('a')"), HISDB_OK);
        ASSERT_EQ(hisdb_exec(db_, "insert into T values ('b')"), HISDB_OK);
        ASSERT_EQ(hisdb_exec(db_, "COMMIT"), HISDB_OK);
    }
    void TearDown() override {
        if (db_ != nullptr) hisdb_close(db_);
        sqlite3_close(host_);
    }
    // Texts of the statements open on the connection (those starting so).
    std::vector<std::string> kept(const std::string& starting = "") const {
        std::vector<std::string> texts;
        for (sqlite3_stmt* st = sqlite3_next_stmt(host_, nullptr); st != nullptr;
             st = sqlite3_next_stmt(host_, st)) {
            const std::string text = sqlite3_sql(st);
            if (text.rfind(starting, 0) == 0) texts.push_back(text);
        }
        return texts;
    }
    hisdb_stmt* prepare(const char* sql) {
        hisdb_stmt* st = nullptr;
        EXPECT_EQ(hisdb_prepare(db_, sql, &st), HISDB_OK) << sql << ": " << hisdb_errmsg(db_);
        return st;
    }
    sqlite3* host_ = nullptr;
    hisdb* db_ = nullptr;
};

// The same text is compiled once; each use starts with nothing bound, and
// the next cursor sees none of the previous one's values.
TEST_F(HisdbKeptStatements, SameTextIsReusedWithItsValuesCleared) {
    const char* sql = "select count(*), :k from T where A = :k";
    hisdb_stmt* st = prepare(sql);
    ASSERT_EQ(hisdb_bind_text(st, "k", "a"), HISDB_OK);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    EXPECT_STREQ(hisdb_column_text(st, 0), "1");
    hisdb_finalize(st);
    EXPECT_THAT(kept("select"), ::testing::ElementsAre("select count(*), ?1 from T where A = ?1"));

    st = prepare(sql);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    EXPECT_STREQ(hisdb_column_text(st, 0), "0") << "the parameter is NULL again";
    EXPECT_EQ(hisdb_column_type(st, 1), HISDB_NULL);
    hisdb_finalize(st);
    EXPECT_EQ(kept("select").size(), 1u) << "compiled once";
}

// Beyond the bound the least recently used statement is finalized; one used
// again stays. (The set-up's inserts, BEGIN and COMMIT are older still and
// go first.)
TEST_F(HisdbKeptStatements, LeastRecentlyUsedIsFinalizedBeyondTheBound) {
    const auto text = [](int i) { return "select " + std::to_string(i); };
    for (int i = 0; i < 64; ++i) ASSERT_EQ(hisdb_exec(db_, text(i).c_str()), HISDB_OK);
    ASSERT_EQ(hisdb_exec(db_, text(0).c_str()), HISDB_OK);  // used again: the newest
    ASSERT_EQ(hisdb_exec(db_, text(64).c_str()), HISDB_OK);
    const std::vector<std::string> texts = kept();
    EXPECT_EQ(texts.size(), 64u);
    EXPECT_THAT(texts, ::testing::Contains(text(0)));
    EXPECT_THAT(texts, ::testing::Contains(text(64)));
    EXPECT_THAT(texts, ::testing::Not(::testing::Contains(text(1))));
}

// A table changed between two uses of the same text: the second use reads
// the table as it is now, before and after its first row.
TEST_F(HisdbKeptStatements, SchemaChangeBetweenUsesGivesTheNewColumns) {
    ASSERT_EQ(hisdb_exec(db_, "select * from T"), HISDB_OK);
    ASSERT_EQ(hisdb_exec(db_, "alter table T add column B text default 'x'"), HISDB_OK);
    ASSERT_EQ(hisdb_exec(db_, "COMMIT"), HISDB_OK);
    hisdb_stmt* st = prepare("select * from T");
    EXPECT_EQ(hisdb_column_count(st), 2);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    ASSERT_EQ(hisdb_column_count(st), 2);
    EXPECT_STREQ(hisdb_column_name(st, 1), "B");
    EXPECT_STREQ(hisdb_column_text(st, 1), "x");
    hisdb_finalize(st);
}

// Another connection changes the table while our statement is kept: SQLite
// compiles it again when it runs, and its rows carry the new columns.
TEST(HisdbKeptStatementsFile, SchemaChangeByAnotherConnectionGivesTheNewColumns) {
    TempDir dir;
    hisdb* ours = nullptr;
    hisdb* theirs = nullptr;
    ASSERT_EQ(hisdb_open(dir.uri("his.db").c_str(), &ours), HISDB_OK);
    ASSERT_EQ(hisdb_open(dir.uri("his.db").c_str(), &theirs), HISDB_OK);
    ASSERT_EQ(hisdb_exec(ours, "create table T(A text)"), HISDB_OK);
    ASSERT_EQ(hisdb_exec(ours, "insert into T values ('a')"), HISDB_OK);
    ASSERT_EQ(hisdb_exec(ours, "COMMIT"), HISDB_OK);
    ASSERT_EQ(scalar(ours, "select * from T"), "a");
    ASSERT_EQ(hisdb_exec(ours, "COMMIT"), HISDB_OK);

    ASSERT_EQ(hisdb_exec(theirs, "alter table T add column B text default 'x'"), HISDB_OK);
    ASSERT_EQ(hisdb_exec(theirs, "COMMIT"), HISDB_OK);

    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(ours, "select * from T", &st), HISDB_OK);
    ASSERT_EQ(hisdb_step(st), HISDB_ROW);
    ASSERT_EQ(hisdb_column_count(st), 2);
    EXPECT_STREQ(hisdb_column_name(st, 1), "B");
    EXPECT_STREQ(hisdb_column_text(st, 1), "x");
    hisdb_finalize(st);
    hisdb_close(theirs);
    hisdb_close(ours);
}

// Two cursors on the same text at once: the second gets a statement of its
// own, and neither disturbs the other's rows.
TEST_F(HisdbKeptStatements, SecondCursorOnTheSameTextGetsItsOwnStatement) {
    const char* sql = "select A from T order by A";
    hisdb_stmt* first = prepare(sql);
    ASSERT_EQ(hisdb_step(first), HISDB_ROW);
    EXPECT_STREQ(hisdb_column_text(first, 0), "a");

    hisdb_stmt* second = prepare(sql);
    EXPECT_EQ(kept("select").size(), 2u);
    int n = 0;
    while (hisdb_step(second) == HISDB_ROW) ++n;
    EXPECT_EQ(n, 2);
    hisdb_finalize(second);
    EXPECT_EQ(kept("select").size(), 1u) << "the second one is finalized, not kept";

    ASSERT_EQ(hisdb_step(first), HISDB_ROW);
    EXPECT_STREQ(hisdb_column_text(first, 0), "b");
    EXPECT_EQ(hisdb_step(first), HISDB_DONE);
    hisdb_finalize(first);
    EXPECT_EQ(kept("select").size(), 1u);
}

// A statement whose run failed is finalized, not handed out again; the text
// works afresh on its next use.
TEST_F(HisdbKeptStatements, FailedStatementIsDroppedAndTheTextWorksAgain) {
    const char* sql = "insert into T values (:a)";
    hisdb_stmt* st = prepare(sql);
    ASSERT_EQ(hisdb_bind_text(st, "a", "a"), HISDB_OK);
    EXPECT_EQ(hisdb_step(st), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("UNIQUE"));
    hisdb_finalize(st);
    EXPECT_THAT(kept("insert into T values (?1)"), ::testing::IsEmpty());

    st = prepare(sql);
    ASSERT_EQ(hisdb_bind_text(st, "a", "c"), HISDB_OK);
    EXPECT_EQ(hisdb_step(st), HISDB_DONE);
    hisdb_finalize(st);
    ASSERT_EQ(hisdb_exec(db_, "COMMIT"), HISDB_OK);
    EXPECT_EQ(scalar(db_, "select count(*) from T"), "3");
}

// Closing the port's connection finalizes every statement it kept, also one
// a cursor still held: the host's connection is left with none of ours.
TEST_F(HisdbKeptStatements, ReleasedConnectionKeepsNoStatement) {
    ASSERT_EQ(hisdb_exec(db_, "select A from T"), HISDB_OK);
    hisdb_stmt* open = prepare("select A from T where A = 'a'");
    ASSERT_EQ(hisdb_step(open), HISDB_ROW);
    EXPECT_EQ(kept("select").size(), 2u);
    ASSERT_EQ(hisdb_close(db_), HISDB_OK);
    db_ = nullptr;
    EXPECT_THAT(kept(), ::testing::IsEmpty());
    EXPECT_EQ(sqlite3_close(host_), SQLITE_OK) << "nothing of ours holds the connection open";
    host_ = nullptr;
}
