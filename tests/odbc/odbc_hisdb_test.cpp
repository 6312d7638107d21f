// hisdb through ODBC: the conformance suite every backend passes, run twice
// (a PostgreSQL database through the PostgreSQL driver, a SQLite file
// through the SQLite driver), and what is ODBC's own: the dialect chosen by
// the server the driver reports, the driver's diagnostics, a connection the
// host lends, procedures through the call escape, and the ways a connection
// fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/dialect.h"
#include "db/odbc/odbc_diagnostics.h"
#include "db/odbc/odbc_dialect.h"
#include "hisdb.h"
#include "hisdb_conformance.h"
#include "odbc_drivers.h"
#include "pg_server.h"

namespace {

using hisdb_conformance::lower;
using hisdb_conformance::Rows;
using hisdb_conformance::rows;
using hisdb_conformance::scalar;
using ::testing::HasSubstr;

// ---- the conformance suite ---------------------------------------------------

class PgOverOdbcDatabase : public hisdb_conformance::Database {
public:
    // Owns the scratch database, so the server database outlives the URI handed to the suite and
    // is dropped with this object.
    PgOverOdbcDatabase(std::unique_ptr<pg_testing::ScratchDatabase> db, std::string uri)
        : db_(std::move(db)), uri_(std::move(uri)) {}
    std::string uri() const override { return uri_; }

private:
    std::unique_ptr<pg_testing::ScratchDatabase> db_;
    std::string uri_;
};

class PgOverOdbc : public hisdb_conformance::Backend {
public:
    std::string name() const override { return "odbc"; }
    std::unique_ptr<hisdb_conformance::Database> create(std::string& why_not) override {
        // The driver is checked first, so a missing driver is the reason reported and no scratch
        // database is made for nothing.
        if (odbc_testing::postgres_driver(why_not).empty()) return nullptr;
        auto db = pg_testing::helpers_database(why_not);
        if (!db) return nullptr;
        std::string uri = odbc_testing::postgres_uri(*db, why_not);
        return std::make_unique<PgOverOdbcDatabase>(std::move(db), std::move(uri));
    }
    // PostgreSQL folds unquoted names to lower case, so the suite expects "T" back as "t".
    std::string reported(std::string_view unquoted) const override { return lower(unquoted); }
    void create_sequence(hisdb* db, const std::string& name) const override {
        // ASSERT_EQ in a void function returns only from this call, and the failure carries the
        // server's message.
        ASSERT_EQ(hisdb_exec(db, ("create sequence " + name).c_str()), HISDB_OK)
            << hisdb_errmsg(db);
    }
    std::string missing_table_error(const std::string& table) const override {
        // The suite passes the table as written, and PostgreSQL quotes it lower-cased, as in
        // relation "no_such".
        return "relation \"" + lower(table) + "\" does not exist";
    }
    std::string duplicate_key_error() const override {
        return "duplicate key value violates unique constraint";
    }
};

// A directory of its own, removed with it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X's in place and creates the directory. On failure path_ stays
        // empty and the destructor removes nothing.
        char pattern[] = "/tmp/paxtide-odbc.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class SqliteOverOdbcDatabase : public hisdb_conformance::Database {
public:
    // dir_ is declared before uri_, so it is constructed first and dir_.file() may be called here.
    // Reordering the members would call file() on an unconstructed TempDir.
    explicit SqliteOverOdbcDatabase(std::string& why_not)
        : uri_(odbc_testing::sqlite_uri(dir_.file("his.db"), why_not)) {}
    std::string uri() const override { return uri_; }
    // False only when sqlite_uri found no driver; why_not then holds the reason.
    bool usable() const { return !uri_.empty(); }

private:
    TempDir dir_;
    std::string uri_;
};

class SqliteOverOdbc : public hisdb_conformance::Backend {
public:
    std::string name() const override { return "odbc"; }
    std::unique_ptr<hisdb_conformance::Database> create(std::string& why_not) override {
        auto db = std::make_unique<SqliteOverOdbcDatabase>(why_not);
        if (!db->usable()) return nullptr;
        return db;
    }
    // SQLite keeps the spelling of unquoted names, so nothing is lowered.
    std::string reported(std::string_view unquoted) const override { return std::string(unquoted); }
    // A sequence comes to be on its first use.
    void create_sequence(hisdb*, const std::string&) const override {}
    std::string missing_table_error(const std::string& table) const override {
        // Unlike PostgreSQL's message, SQLite names the table exactly as the statement spelled it.
        return "no such table: " + table;
    }
    std::string duplicate_key_error() const override { return "UNIQUE constraint failed"; }
};

// ---- the dialect of the server the driver reports ------------------------------

// Oracle's SQL is the texts' own: only the named parameters become markers,
// one per place, each knowing its parameter. PostgreSQL and SQLite get the
// native backends' translations.
TEST(OdbcDialect, FollowsTheServerTheDriverReports) {
    using hisdb_core::odbc::dbms_key;
    using hisdb_core::odbc::dialect_for;
    using hisdb_core::odbc::server_of;
    using hisdb_core::odbc::Server;
    // Only the PostgreSQL and SQLite names map to a dialect of their own; any other DBMS name,
    // Oracle included, falls to Server::other.
    EXPECT_EQ(server_of(dbms_key("PostgreSQL")), Server::postgresql);
    EXPECT_EQ(server_of(dbms_key("SQLite")), Server::sqlite);
    EXPECT_EQ(server_of(dbms_key("Oracle")), Server::other);
    EXPECT_EQ(server_of(dbms_key("DM")), Server::other);

    // :lvBRID00 and :LVBRID00 name one parameter, kept in its first spelling; :je is the second.
    // The quoted ':no' is text and stays as it is.
    const std::string text =
        "select SQ_BM_ZFRZ00.NextVal ID, sysdate, nvl(:lvBRID00, 0) B from dual "
        "where BRID00=:LVBRID00 and JE=:je and X=':no'";
    struct Case {
        Server server;
        const char* expected;
    };
    // Server::other only turns the named parameters into ?. The other two also rewrite NextVal and
    // sysdate and drop "from dual", leaving its spaces behind.
    const Case cases[] = {
        {Server::other,
         "select SQ_BM_ZFRZ00.NextVal ID, sysdate, nvl(?, 0) B from dual "
         "where BRID00=? and JE=? and X=':no'"},
        {Server::postgresql,
         "select nextval('SQ_BM_ZFRZ00') ID, LOCALTIMESTAMP(0) AS SYSDATE, nvl(?, 0) B   "
         "where BRID00=? and JE=? and X=':no'"},
        {Server::sqlite,
         "select hisdb_nextval('SQ_BM_ZFRZ00') ID, datetime('now','localtime') AS SYSDATE, "
         "nvl(?, 0) B   where BRID00=? and JE=? and X=':no'"},
    };
    for (const Case& c : cases) {
        const hisdb_core::Translation t = hisdb_core::translate(text, dialect_for(c.server));
        EXPECT_EQ(t.text, c.expected);
        EXPECT_EQ(t.params, (std::vector<std::string>{"lvBRID00", "je"}));
        // One marker per place: both spellings of lvBRID00 map to parameter 1, and je maps to 2.
        EXPECT_EQ(t.markers, (std::vector<int>{1, 1, 2}));
        EXPECT_FALSE(t.several_statements);
    }
    // A semicolon between two statements sets several_statements. A trailing semicolon followed
    // only by a comment does not.
    EXPECT_TRUE(hisdb_core::translate("delete from A; delete from B",
                                      dialect_for(Server::other))
                    .several_statements);
    EXPECT_FALSE(hisdb_core::translate("delete from A;  -- done\n", dialect_for(Server::other))
                     .several_statements);
}

// What the operator and the day log see of a driver's diagnostic: the
// database's own sentence, without the drivers' wrapping.
TEST(OdbcDiagnostics, OperatorSeesTheDatabasesOwnSentence) {
    struct Case {
        const char* driver;
        const char* shown;
    };
    // Leading [..] tags are stripped, and so are PostgreSQL's "ERROR: " prefix and its ";\nError
    // while executing the query" tail with the DETAIL line. An unterminated bracket, a text that
    // is only tags, and an empty text are kept. Surrounding spaces are trimmed.
    const Case cases[] = {
        {"ERROR: 余额不足(x);\nError while executing the query", "余额不足(x)"},
        {"ERROR: duplicate key value violates unique constraint \"u_pkey\"\nDETAIL: Key (x)=(1) "
         "already exists.;\nError while executing the query",
         "duplicate key value violates unique constraint \"u_pkey\""},
        {"[unixODBC][Driver Manager]Data source name not found and no default driver specified",
         "Data source name not found and no default driver specified"},
        {"[Oracle][ODBC][Ora]ORA-20001: 余额不足\nORA-06512: at line 1",
         "ORA-20001: 余额不足\nORA-06512: at line 1"},
        {"[SQLite]no such table: NO_SUCH (1)", "no such table: NO_SUCH (1)"},
        {"  plain text; kept  ", "plain text; kept"},
        {"[unterminated", "[unterminated"},
        {"[A][B]", "[A][B]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hisdb_core::odbc::operator_message(c.driver), c.shown) << c.driver;
    }
}

// ---- connections that cannot be made or are lost --------------------------------

TEST(OdbcConnect, FailuresCarryTheDriversTextAndSqlstate) {
    hisdb* db = nullptr;
    // With neither Driver nor DSN the driver manager refuses the connection. Its IM002 comes back
    // through hisdb_open_sqlstate, and db stays null.
    EXPECT_EQ(hisdb_open("odbc:Database=his;UID=cashier", &db), HISDB_ERROR);
    EXPECT_EQ(db, nullptr);
    EXPECT_THAT(hisdb_open_errmsg(), HasSubstr("no default driver specified"));
    EXPECT_STREQ(hisdb_open_sqlstate(), "IM002");

    EXPECT_EQ(hisdb_open("odbc:DSN=NO_SUCH_HIS_DSN", &db), HISDB_ERROR);
    EXPECT_THAT(hisdb_open_errmsg(), HasSubstr("Data source name not found"));

    EXPECT_EQ(hisdb_open("odbc:Driver=/nonexistent/libnodriver.so;Database=x", &db), HISDB_ERROR);
    EXPECT_THAT(hisdb_open_errmsg(), HasSubstr("/nonexistent/libnodriver.so"));

    std::string why_not;
    const std::string driver = odbc_testing::postgres_driver(why_not);
    // The checks below need the real PostgreSQL driver; without it they are skipped with the
    // reason, not failed.
    if (driver.empty()) GTEST_SKIP() << why_not;
    // Servername points to a directory that does not exist, so the connect fails. The message must
    // name that directory but never echo the PWD value.
    EXPECT_EQ(hisdb_open(("odbc:Driver=" + driver +
                          ";Servername=/nonexistent-dir;Database=his;UID=cashier;PWD=s3cret")
                             .c_str(),
                         &db),
              HISDB_ERROR);
    EXPECT_THAT(hisdb_open_errmsg(), HasSubstr("/nonexistent-dir"));
    EXPECT_THAT(hisdb_open_errmsg(), ::testing::Not(HasSubstr("s3cret")));
    EXPECT_EQ(db, nullptr);
    // A null ODBC handle is refused as misuse before anything is touched.
    EXPECT_EQ(hisdb_adopt_odbc(nullptr, &db), HISDB_MISUSE);
}

// A fresh PostgreSQL database with the host's helpers, one connection to it
// through the PostgreSQL driver.
class PgOdbc : public ::testing::Test {
protected:
    // A missing driver or server skips the test; only a failing open counts as a failure.
    void SetUp() override {
        std::string why_not;
        if (odbc_testing::postgres_driver(why_not).empty()) GTEST_SKIP() << why_not;
        database_ = pg_testing::helpers_database(why_not);
        if (!database_) GTEST_SKIP() << why_not;
        uri_ = odbc_testing::postgres_uri(*database_, why_not);
        ASSERT_EQ(hisdb_open(uri_.c_str(), &db_), HISDB_OK) << hisdb_open_errmsg();
    }
    void TearDown() override {
        // The connection is closed before database_ is reset, so it is gone before the scratch
        // database is dropped.
        if (db_) hisdb_close(db_);
        database_.reset();
    }
    void exec(const char* sql) {
        ASSERT_EQ(hisdb_exec(db_, sql), HISDB_OK) << sql << ": " << hisdb_errmsg(db_);
    }

    std::unique_ptr<pg_testing::ScratchDatabase> database_;
    std::string uri_;
    hisdb* db_ = nullptr;
};

TEST_F(PgOdbc, ReportsTheServerBehindTheDriver) {
    EXPECT_STREQ(hisdb_backend(db_), "odbc");
    EXPECT_STREQ(hisdb_dbms(db_), "postgresql");
    // A null handle yields "" rather than a crash.
    EXPECT_STREQ(hisdb_dbms(nullptr), "");
}

// A statement the server rejects: its text and SQLSTATE, and the
// transaction goes on; a whole lost connection: an error on every call,
// never a crash, and the handle still closes.
TEST_F(PgOdbc, RejectedStatementsAndALostConnectionAreClearErrors) {
    exec("create table T(A integer primary key)");
    // COMMIT ends the implicit transaction, so the table survives the rollbacks and errors below.
    exec("COMMIT");
    exec("insert into T values (1)");
    // The second insert of 1 fails with 23505 and the missing table with 42P01. The transaction
    // still counts as open afterwards, so row 2 and the COMMIT succeed and the count is 2.
    EXPECT_EQ(hisdb_exec(db_, "insert into T values (1)"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("duplicate key value violates unique constraint"));
    EXPECT_STREQ(hisdb_sqlstate(db_), "23505");
    EXPECT_EQ(hisdb_exec(db_, "select * from NO_SUCH"), HISDB_ERROR);
    EXPECT_STREQ(hisdb_sqlstate(db_), "42P01");
    EXPECT_EQ(hisdb_in_transaction(db_), 1);
    exec("insert into T values (2)");
    exec("COMMIT");
    EXPECT_EQ(scalar(db_, "select count(*) from T"), "2");
    // After a successful call the SQLSTATE reads "".
    EXPECT_STREQ(hisdb_sqlstate(db_), "");

    // The server ends this session while a transaction is open.
    exec("insert into T values (3)");
    // This session's backend pid, ended from a second connection so the first loses its server
    // mid-transaction with row 3 uncommitted.
    const std::string pid = scalar(db_, "select pg_backend_pid()");
    hisdb* admin = pg_testing::open(*database_);
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(scalar(admin, ("select pg_terminate_backend(" + pid + ")").c_str()), "1");
    hisdb_close(admin);
    // Every later call fails, whether exec, call or COMMIT, yet close still succeeds. db_ is
    // nulled so TearDown does not close it a second time.
    EXPECT_EQ(hisdb_exec(db_, "insert into T values (4)"), HISDB_ERROR);
    EXPECT_STRNE(hisdb_errmsg(db_), "");
    hisdb_params* p = hisdb_params_new();
    EXPECT_NE(hisdb_call(db_, "SP_ANY", p), HISDB_OK);
    hisdb_params_free(p);
    EXPECT_NE(hisdb_exec(db_, "COMMIT"), HISDB_OK);
    EXPECT_EQ(hisdb_close(db_), HISDB_OK);
    db_ = nullptr;

    hisdb* again = pg_testing::open(*database_);
    ASSERT_NE(again, nullptr);
    // Two rows: row 3 belonged to the transaction the server ended.
    EXPECT_EQ(scalar(again, "select count(*) from T"), "2") << "nothing of the lost transaction";
    hisdb_close(again);
}

// ---- the host's own connection ---------------------------------------------------

// An ODBC connection as a host holds it.
class HostConnection {
public:
    // Allocates the environment, declares ODBC 3, allocates the connection and connects without
    // prompting. The text is copied because SQLDriverConnect takes a non-const buffer. ok_ records
    // only whether the connect succeeded.
    explicit HostConnection(const std::string& connection) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string text = connection;
        ok_ = SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr,
                                             reinterpret_cast<SQLCHAR*>(text.data()),
                                             static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                                             nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~HostConnection() {
        // Rolls back first, so whatever a test left open is discarded before the disconnect.
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    bool ok() const { return ok_; }
    SQLHDBC handle() const { return dbc_; }
    void autocommit(bool on) {
        SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                          0);
    }
    bool autocommit() const {
        // Autocommit is read back from the driver, so tests see the mode the connection is really
        // in after hisdb has had it.
        SQLULEN mode = 0;
        SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr);
        return mode == SQL_AUTOCOMMIT_ON;
    }
    // Runs a statement; false when it fails.
    bool run(const std::string& sql) {
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
        std::string text = sql;
        // Copied because SQLExecDirect takes a non-const buffer. The statement handle is freed
        // whether or not the statement ran.
        const bool ok = SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()),
                                                    static_cast<SQLINTEGER>(text.size())));
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return ok;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool ok_ = false;
};

// The host's open transaction is the one the libraries work in; a failing
// statement of theirs neither commits nor rolls it back; their COMMIT ends
// it; the connection goes back to the host usable.
TEST_F(PgOdbc, AdoptedConnectionKeepsTheHostsTransaction) {
    exec("create table T(A varchar(20))");
    exec("COMMIT");
    std::string why_not;
    HostConnection host(odbc_testing::postgres_connection(*database_, why_not));
    ASSERT_TRUE(host.ok());
    // In manual commit the host's insert opens a transaction that is still open when the
    // connection is lent.
    host.autocommit(false);
    ASSERT_TRUE(host.run("insert into T values ('host')"));

    hisdb* lent = nullptr;
    // No new connection is made: hisdb works on the host's own SQLHDBC.
    ASSERT_EQ(hisdb_adopt_odbc(host.handle(), &lent), HISDB_OK) << hisdb_open_errmsg();
    EXPECT_STREQ(hisdb_backend(lent), "odbc");
    EXPECT_EQ(hisdb_in_transaction(lent), 1) << "the host may have one open";
    EXPECT_EQ(hisdb_exec(lent, "insert into T values ('收费员张三')"), HISDB_OK)
        << hisdb_errmsg(lent);
    // The failing select must not roll back anything: both the host's row and the library's row
    // are still visible afterwards.
    EXPECT_EQ(hisdb_exec(lent, "select * from NO_SUCH"), HISDB_ERROR);
    EXPECT_EQ(rows(lent, "select A from T order by A"), (Rows{{"host"}, {"收费员张三"}}));
    // db_ is a separate session, so it sees neither row until the lent connection commits.
    EXPECT_EQ(scalar(db_, "select count(*) from T"), "0") << "nothing committed yet";
    EXPECT_EQ(hisdb_exec(lent, "COMMIT"), HISDB_OK);
    EXPECT_EQ(hisdb_in_transaction(lent), 0);
    EXPECT_EQ(hisdb_close(lent), HISDB_OK);

    exec("Rollback");  // this connection's own snapshot
    // The two rows are 'host' and '收费员张三', both committed by the lent connection's COMMIT.
    EXPECT_EQ(scalar(db_, "select count(*) from T"), "2");
    EXPECT_FALSE(host.autocommit()) << "the host's mode is the host's";
    // The host's connection is still connected and usable after hisdb_close.
    EXPECT_TRUE(host.run("insert into T values ('after')")) << "still the host's to use";
}

// A connection lent in autocommit mode is worked on with manual commit and
// given back in autocommit mode, unless work of the libraries is still open:
// switching back would commit it.
TEST_F(PgOdbc, AutocommitConnectionIsGivenBackWithoutCommittingOpenWork) {
    exec("create table T(A varchar(20))");
    exec("COMMIT");
    std::string why_not;
    HostConnection host(odbc_testing::postgres_connection(*database_, why_not));
    ASSERT_TRUE(host.ok());
    // A fresh connection starts in autocommit, the case this test covers.
    ASSERT_TRUE(host.autocommit());

    hisdb* lent = nullptr;
    ASSERT_EQ(hisdb_adopt_odbc(host.handle(), &lent), HISDB_OK) << hisdb_open_errmsg();
    // Lent in autocommit, no transaction is open. 'a' is rolled back and 'b' committed, so only
    // 'b' remains.
    EXPECT_EQ(hisdb_in_transaction(lent), 0);
    EXPECT_EQ(hisdb_exec(lent, "insert into T values ('a')"), HISDB_OK);
    EXPECT_EQ(hisdb_exec(lent, "Rollback"), HISDB_OK);
    EXPECT_EQ(hisdb_exec(lent, "insert into T values ('b')"), HISDB_OK);
    EXPECT_EQ(hisdb_exec(lent, "COMMIT"), HISDB_OK);
    EXPECT_EQ(hisdb_close(lent), HISDB_OK);
    // With nothing left open, closing restores the host's autocommit.
    EXPECT_TRUE(host.autocommit());
    EXPECT_EQ(rows(db_, "select A from T"), (Rows{{"b"}}));

    ASSERT_EQ(hisdb_adopt_odbc(host.handle(), &lent), HISDB_OK) << hisdb_open_errmsg();
    // 'open' is left uncommitted. Closing keeps manual commit, because turning autocommit on would
    // commit it. db_ therefore still counts only 'b'.
    EXPECT_EQ(hisdb_exec(lent, "insert into T values ('open')"), HISDB_OK);
    EXPECT_EQ(hisdb_close(lent), HISDB_OK);
    EXPECT_FALSE(host.autocommit()) << "left in manual commit: the row is not committed";
    exec("Rollback");
    EXPECT_EQ(scalar(db_, "select count(*) from T"), "1");
}

// ---- stored procedures through the call escape ------------------------------------

// The server's own list of parameters orders the call; inputs by name in any
// case (one left out is NULL), INOUT both ways, outputs nobody declared
// added under the server's names, the caller's spelling kept.
TEST_F(PgOdbc, ProceduresAreCalledThroughTheCallEscape) {
    exec("create table LOG(DDLSH0 varchar(50), JE numeric)");
    // PBZ and PCOUNT have defaults, and PEXTRA is an output the caller never declares.
    exec(R"(create function SP_SF_PAY_TEST(PDDLSH0 text, PJFJE00 numeric, PBZ text default 'none',
                INOUT PCOUNT integer default 0, OUT PZXZT00 numeric, OUT PERRMSG text,
                OUT PEXTRA text)
            language plpgsql as $$
            begin
              insert into LOG values (PDDLSH0, PJFJE00);
              PCOUNT := PCOUNT + 1;
              PZXZT00 := 1;
              PERRMSG := coalesce(PBZ, '<null>') || ':' || PJFJE00;
              PEXTRA := '收费';
            end $$)");
    exec("COMMIT");

    hisdb_params* p = hisdb_params_new();
    // Names are given in mixed case ("pjfje00", "PCount"), and PBZ is left out. The left-out
    // parameter arrives as NULL, not as its default, so PERRMSG reads "<null>:12.5".
    hisdb_params_set_text(p, "PDDLSH0", HISDB_IN, "D001");
    hisdb_params_set_double(p, "pjfje00", HISDB_IN, 12.5);
    hisdb_params_set_int64(p, "PCount", HISDB_INOUT, 41);
    hisdb_params_declare(p, "PZXZT00", HISDB_OUT, HISDB_FLOAT);
    hisdb_params_declare(p, "PERRMSG", HISDB_OUT, HISDB_TEXT);
    ASSERT_EQ(hisdb_call(db_, "sp_sf_pay_TEST", p), HISDB_OK) << hisdb_errmsg(db_);
    EXPECT_STREQ(hisdb_params_text(p, "PZXZT00"), "1");
    // The server returns a numeric, but PZXZT00 keeps the FLOAT type it was declared with; its
    // text is "1".
    EXPECT_EQ(hisdb_params_type(p, "PZXZT00"), HISDB_FLOAT) << "the declared type stays";
    EXPECT_STREQ(hisdb_params_text(p, "PERRMSG"), "<null>:12.5");
    // PCOUNT goes in as 41 and comes back as 41 + 1 = 42. It is read by the server's name but
    // listed at index 2 under the caller's "PCount".
    EXPECT_STREQ(hisdb_params_text(p, "PCOUNT"), "42");
    EXPECT_STREQ(hisdb_params_name(p, 2), "PCount") << "the caller's spelling stays";
    // PEXTRA was never declared; the call added it under the server's name.
    EXPECT_STREQ(hisdb_params_text(p, "PEXTRA"), "收费");
    EXPECT_EQ(hisdb_in_transaction(db_), 1) << "the call runs in the implicit transaction";
    EXPECT_EQ(scalar(db_, "select count(*) from LOG"), "1");
    exec("Rollback");
    EXPECT_EQ(scalar(db_, "select count(*) from LOG"), "0");

    // Again, from the kept list of parameters.
    ASSERT_EQ(hisdb_call(db_, "SP_SF_PAY_TEST", p), HISDB_OK) << hisdb_errmsg(db_);
    // The INOUT value 42 from the first call is sent back in, giving 43.
    EXPECT_STREQ(hisdb_params_text(p, "PCOUNT"), "43");
    hisdb_params_free(p);
}

TEST_F(PgOdbc, ProcedureFailuresReachTheCallerAndTheTransactionGoesOn) {
    exec("create table LOG(T varchar(20))");
    exec(R"(create function SP_FAIL(PA text) returns void language plpgsql as $$
            begin insert into LOG values ('partial'); raise exception '余额不足(%)', PA; end $$)");
    exec("COMMIT");
    // 'before' is inserted in the open transaction that the failing call must leave intact.
    exec("insert into LOG values ('before')");
    hisdb_params* p = hisdb_params_new();
    hisdb_params_set_text(p, "PA", HISDB_IN, "x");
    EXPECT_EQ(hisdb_call(db_, "SP_FAIL", p), HISDB_ERROR);
    // The raise text arrives without the driver's wrapping. P0001 is the SQLSTATE of a plpgsql
    // raise exception.
    EXPECT_STREQ(hisdb_errmsg(db_), "余额不足(x)");
    EXPECT_STREQ(hisdb_sqlstate(db_), "P0001");

    hisdb_params_set_text(p, "PNOT_A_PARAMETER", HISDB_IN, "y");
    // An input name that matches no parameter of SP_FAIL makes the procedure not found rather than
    // an error from the server.
    EXPECT_EQ(hisdb_call(db_, "SP_FAIL", p), HISDB_NOTFOUND) << "no procedure takes these names";
    EXPECT_EQ(hisdb_call(db_, "SP_NONE", nullptr), HISDB_NOTFOUND);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("SP_NONE"));
    // A name carrying ; and a further statement is refused as misuse, before anything is sent.
    EXPECT_EQ(hisdb_call(db_, "SP_X; drop table LOG", nullptr), HISDB_MISUSE);

    exec("COMMIT");
    // Only 'before' is committed; the 'partial' row of the failed call is gone.
    EXPECT_EQ(rows(db_, "select T from LOG"), (Rows{{"before"}}));
    hisdb_params_free(p);
}

// A PostgreSQL procedure is out of the driver's call escape's reach: it is
// called in the server's own form.
TEST_F(PgOdbc, DatabaseProceduresAreCalledInTheServersForm) {
    // A CREATE PROCEDURE, unlike the functions above, is called in PostgreSQL's own form rather
    // than through the driver's escape.
    exec(R"(create procedure SP_PROC(PA numeric, OUT PB numeric, INOUT PC text default '')
            language plpgsql as $$ begin PB := PA * 2; PC := PC || '!'; end $$)");
    hisdb_params* p = hisdb_params_new();
    hisdb_params_set_double(p, "PA", HISDB_IN, 21);
    hisdb_params_declare(p, "PB", HISDB_OUT, HISDB_FLOAT);
    hisdb_params_set_text(p, "PC", HISDB_INOUT, "ok");
    ASSERT_EQ(hisdb_call(db_, "SP_PROC", p), HISDB_OK) << hisdb_errmsg(db_);
    // 21 * 2 = 42, and 'ok' || '!' gives "ok!".
    EXPECT_STREQ(hisdb_params_text(p, "PB"), "42");
    EXPECT_STREQ(hisdb_params_text(p, "PC"), "ok!");
    hisdb_params_free(p);
}

// ---- SQLite through its driver -------------------------------------------------------

// SQLite has no procedures and takes no host function through a driver:
// both say so without running anything.
TEST(SqliteOdbc, ProceduresAndFunctionsAreTheHostsToRegister) {
    std::string why_not;
    TempDir dir;
    // The file lives in dir, which is removed at the end of the test.
    const std::string uri = odbc_testing::sqlite_uri(dir.file("his.db"), why_not);
    if (uri.empty()) GTEST_SKIP() << why_not;
    hisdb* db = nullptr;
    ASSERT_EQ(hisdb_open(uri.c_str(), &db), HISDB_OK) << hisdb_open_errmsg();
    EXPECT_STREQ(hisdb_dbms(db), "sqlite");
    EXPECT_EQ(hisdb_call(db, "SP_NONE", nullptr), HISDB_NOTFOUND);
    // A lambda without captures converts to the plain function pointer hisdb_register_function
    // takes.
    auto fn = [](hisdb*, hisdb_params*, void*) { return HISDB_OK; };
    EXPECT_EQ(hisdb_register_function(db, "SF_X", 0, fn, nullptr), HISDB_MISUSE);
    EXPECT_THAT(hisdb_errmsg(db), HasSubstr("SF_X"));
    // Without the helper extension the texts' functions are missing, and the
    // driver says which.
    hisdb_close(db);
    // sqlite_uri appends LoadExt last, so cutting at "LoadExt=" drops only the helper extension.
    const std::string bare = uri.substr(0, uri.find("LoadExt="));
    ASSERT_EQ(hisdb_open(bare.c_str(), &db), HISDB_OK) << hisdb_open_errmsg();
    // nvl comes from the helper extension, so without it the driver rejects the call and names the
    // function.
    EXPECT_EQ(hisdb_exec(db, "select nvl(null, 1) from dual"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db), HasSubstr("nvl"));
    hisdb_close(db);
}

}  // namespace

// One conformance suite per backend; both backends report the name "odbc".
HISDB_CONFORMANCE_SUITE(OdbcPostgresql, std::make_shared<PgOverOdbc>());
HISDB_CONFORMANCE_SUITE(OdbcSqlite, std::make_shared<SqliteOverOdbc>());
