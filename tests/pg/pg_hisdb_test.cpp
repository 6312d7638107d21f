// hisdb on PostgreSQL: the conformance suite every backend passes, and what
// is PostgreSQL's own: adopting the host's libpq connection, parameters the
// server types from their place, stored functions and procedures called in
// named notation, the Oracle-style helpers of the host database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>

#include "hisdb.h"
#include "hisdb_conformance.h"
#include "pg_server.h"

namespace {

using hisdb_conformance::lower;
using hisdb_conformance::Rows;
using hisdb_conformance::rows;
using hisdb_conformance::scalar;
using ::testing::HasSubstr;

class PgDatabase : public hisdb_conformance::Database {
public:
    explicit PgDatabase(std::unique_ptr<pg_testing::ScratchDatabase> db) : db_(std::move(db)) {}
    std::string uri() const override { return db_->uri(); }

private:
    std::unique_ptr<pg_testing::ScratchDatabase> db_;
};

class PgBackend : public hisdb_conformance::Backend {
public:
    std::string name() const override { return "postgresql"; }
    std::unique_ptr<hisdb_conformance::Database> create(std::string& why_not) override {
        auto db = pg_testing::helpers_database(why_not);
        return db ? std::make_unique<PgDatabase>(std::move(db)) : nullptr;
    }
    // Unquoted names are folded to lower case.
    std::string reported(std::string_view unquoted) const override { return lower(unquoted); }
    void create_sequence(hisdb* db, const std::string& name) const override {
        ASSERT_EQ(hisdb_exec(db, ("create sequence " + name).c_str()), HISDB_OK)
            << hisdb_errmsg(db);
    }
    std::string missing_table_error(const std::string& table) const override {
        return "relation \"" + lower(table) + "\" does not exist";
    }
    std::string duplicate_key_error() const override {
        return "duplicate key value violates unique constraint";
    }
};

// A fresh database with the host's Oracle-style helpers, one connection.
class PgHisdb : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        database_ = pg_testing::helpers_database(why_not);
        if (!database_) GTEST_SKIP() << why_not;
        db_ = pg_testing::open(*database_);
        ASSERT_NE(db_, nullptr);
    }
    void TearDown() override {
        if (db_) hisdb_close(db_);
        database_.reset();
    }
    void exec(const char* sql) {
        ASSERT_EQ(hisdb_exec(db_, sql), HISDB_OK) << sql << ": " << hisdb_errmsg(db_);
    }

    std::unique_ptr<pg_testing::ScratchDatabase> database_;
    hisdb* db_ = nullptr;
};

// ---- adopting the host's connection ------------------------------------------

// The host's connection, its transaction and its encoding: the libraries work
// in the transaction the host has open, and hisdb_close gives the connection
// back as it was (encoding, no statements of ours left on it).
TEST_F(PgHisdb, AdoptedConnectionIsTheHostsAndIsGivenBackClean) {
    PGconn* host = PQconnectdb(database_->uri().c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
    ASSERT_EQ(PQsetClientEncoding(host, "LATIN1"), 0);
    PQclear(PQexec(host, "create table T(A varchar(20))"));
    PQclear(PQexec(host, "begin"));
    PQclear(PQexec(host, "insert into T values ('host')"));

    hisdb* db = nullptr;
    ASSERT_EQ(hisdb_adopt_pg(host, &db), HISDB_OK) << hisdb_open_errmsg();
    EXPECT_STREQ(hisdb_backend(db), "postgresql");
    EXPECT_EQ(hisdb_in_transaction(db), 1) << "the host's open transaction";
    EXPECT_EQ(hisdb_exec(db, "insert into T values ('收费员张三')"), HISDB_OK) << hisdb_errmsg(db);
    EXPECT_EQ(rows(db, "select A from T order by A"), (Rows{{"host"}, {"收费员张三"}}));
    EXPECT_EQ(hisdb_exec(db, "select * from NO_SUCH"), HISDB_ERROR);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_INTRANS) << "a failure undoes only itself";
    EXPECT_EQ(hisdb_exec(db, "COMMIT"), HISDB_OK);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
    EXPECT_EQ(hisdb_close(db), HISDB_OK);

    EXPECT_STREQ(pg_encoding_to_char(PQclientEncoding(host)), "LATIN1");
    PGresult* r = PQexec(host, "select count(*) from pg_prepared_statements");
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "0");
    PQclear(r);
    PQsetClientEncoding(host, "UTF8");
    r = PQexec(host, "select count(*) from T");
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "2") << "both rows committed by the libraries' COMMIT";
    PQclear(r);
    PQfinish(host);
}

TEST(PgAdopt, RefusesAConnectionThatIsNotOpen) {
    PGconn* broken = PQconnectdb("postgresql://nobody@/x?host=/nonexistent-dir");
    hisdb* db = nullptr;
    EXPECT_EQ(hisdb_adopt_pg(broken, &db), HISDB_MISUSE);
    EXPECT_EQ(db, nullptr);
    EXPECT_THAT(hisdb_open_errmsg(), HasSubstr("/nonexistent-dir"));
    PQfinish(broken);
}

// ---- statements --------------------------------------------------------------

// Values go as text of no declared type: the server converts them to what
// their place calls for, as the hospital's database converts implicitly.
TEST_F(PgHisdb, ParametersTakeTheTypeOfTheirPlace) {
    exec("create table P(N numeric, C varchar(20), F char(12))");
    exec("insert into P values (7, '7', 'ZY2024001')");
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_,
                            "select count(*) as K from P where N=:n and C=:c and F=:f and "
                            "N+:one=8 and :n2 is not null and :missing is null",
                            &st),
              HISDB_OK)
        << hisdb_errmsg(db_);
    hisdb_bind_text(st, "n", "7");             // text to a numeric column
    hisdb_bind_double(st, "c", 7);             // number to a text column
    hisdb_bind_text(st, "f", "ZY2024001   ");  // padded to the CHAR(12) column
    hisdb_bind_int64(st, "one", 1);
    hisdb_bind_double(st, "n2", 2.5);  // a bare "is not null" gives no type: text
    ASSERT_EQ(hisdb_step(st), HISDB_ROW) << hisdb_errmsg(db_);
    EXPECT_STREQ(hisdb_column_text(st, 0), "1");
    hisdb_finalize(st);

    // A text that is not a number where a number belongs is the server's error.
    ASSERT_EQ(hisdb_prepare(db_, "select count(*) from P where N=:n", &st), HISDB_OK);
    hisdb_bind_text(st, "n", "abc");
    EXPECT_EQ(hisdb_step(st), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("invalid input syntax for type numeric"));
    hisdb_finalize(st);
}

// Statements are prepared once per text; a table changed through the port
// is seen by the next statement of the same text.
TEST_F(PgHisdb, KeptStatementsFollowTableChanges) {
    exec("create table T(A integer)");
    exec("insert into T values (1)");
    EXPECT_EQ(rows(db_, "select * from T"), (Rows{{"1"}}));
    exec("drop table T");
    exec("create table T(A integer, B varchar(5))");
    exec("insert into T values (2, 'b')");
    EXPECT_EQ(rows(db_, "select * from T"), (Rows{{"2", "b"}}));
    exec("COMMIT");

    // Changed by another connection: the kept statement fails once with the
    // server's text, and the next use prepares it afresh.
    hisdb* other = pg_testing::open(*database_);
    ASSERT_EQ(hisdb_exec(other, "alter table T add column C integer"), HISDB_OK);
    ASSERT_EQ(hisdb_exec(other, "COMMIT"), HISDB_OK);
    hisdb_close(other);
    EXPECT_EQ(hisdb_exec(db_, "select * from T"), HISDB_ERROR);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("must not change result type"));
    EXPECT_EQ(rows(db_, "select * from T"), (Rows{{"2", "b", ""}}));
}

// A function body is a literal of its own: the texts' parameters, "from
// dual" and sequences are not looked for inside it.
TEST_F(PgHisdb, DollarQuotedBodiesAreLeftAsWritten) {
    exec(R"(create function F_SLICE(n integer) returns text language sql as $body$
              select array_to_string((array['a','b','c'])[2:n], ',') || (select 'x' from dual)
            $body$)");
    exec(R"(create function F_TAG(v text) returns text language plpgsql as $$
            begin return v || ':tag'; end $$)");
    hisdb_stmt* st = nullptr;
    ASSERT_EQ(hisdb_prepare(db_, "select F_SLICE(:n) as A, F_TAG(:v) as B from dual", &st),
              HISDB_OK)
        << hisdb_errmsg(db_);
    hisdb_bind_int64(st, "n", 3);
    hisdb_bind_text(st, "v", "$$");
    ASSERT_EQ(hisdb_step(st), HISDB_ROW) << hisdb_errmsg(db_);
    EXPECT_STREQ(hisdb_column_text(st, 0), "b,cx");
    EXPECT_STREQ(hisdb_column_text(st, 1), "$$:tag");
    hisdb_finalize(st);
}

// A host's function is the database's own business on PostgreSQL.
TEST_F(PgHisdb, HostFunctionsAreRefused) {
    auto fn = [](hisdb*, hisdb_params*, void*) { return HISDB_OK; };
    EXPECT_EQ(hisdb_register_function(db_, "SF_X", 0, fn, nullptr), HISDB_MISUSE);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("SF_X"));
}

// ---- stored procedures ---------------------------------------------------------

// The database's procedures, called by the host's names in any case: inputs
// in named notation (one left out takes its default), outputs by name,
// INOUT both ways, outputs nobody declared added under the server's names.
TEST_F(PgHisdb, StoredFunctionsAreCalledByNameWithNamedParameters) {
    exec("create table LOG(DDLSH0 varchar(50), JE numeric)");
    exec(R"(create function SP_SF_PAY_TEST(PDDLSH0 text, PJFJE00 numeric, PBZ text default 'none',
                INOUT PCOUNT integer default 0, OUT PZXZT00 numeric, OUT PERRMSG text,
                OUT PEXTRA text)
            language plpgsql as $$
            begin
              insert into LOG values (PDDLSH0, PJFJE00);
              PCOUNT := PCOUNT + 1;
              PZXZT00 := 1;
              PERRMSG := PBZ || ':' || PJFJE00;
              PEXTRA := 'x';
            end $$)");
    exec("COMMIT");

    hisdb_params* p = hisdb_params_new();
    hisdb_params_set_text(p, "PDDLSH0", HISDB_IN, "D001");
    hisdb_params_set_double(p, "pjfje00", HISDB_IN, 12.5);
    hisdb_params_set_int64(p, "PCount", HISDB_INOUT, 41);
    hisdb_params_declare(p, "PZXZT00", HISDB_OUT, HISDB_FLOAT);
    hisdb_params_declare(p, "PERRMSG", HISDB_OUT, HISDB_TEXT);
    ASSERT_EQ(hisdb_call(db_, "sp_sf_pay_TEST", p), HISDB_OK) << hisdb_errmsg(db_);
    EXPECT_STREQ(hisdb_params_text(p, "PZXZT00"), "1");
    EXPECT_DOUBLE_EQ(hisdb_params_double(p, "PZXZT00"), 1);
    EXPECT_EQ(hisdb_params_type(p, "PZXZT00"), HISDB_FLOAT) << "the declared type stays";
    EXPECT_STREQ(hisdb_params_text(p, "PERRMSG"), "none:12.5");
    EXPECT_STREQ(hisdb_params_text(p, "PCOUNT"), "42");
    EXPECT_STREQ(hisdb_params_name(p, 2), "PCount") << "the caller's spelling stays";
    EXPECT_STREQ(hisdb_params_text(p, "PEXTRA"), "x");
    EXPECT_EQ(hisdb_in_transaction(db_), 1) << "the call runs in the implicit transaction";
    exec("Rollback");
    EXPECT_EQ(scalar(db_, "select count(*) from LOG"), "0");
    hisdb_params_free(p);
}

TEST_F(PgHisdb, StoredFunctionFailuresReachTheCallerAndTheTransactionGoesOn) {
    exec("create table LOG(T varchar(20))");
    exec(R"(create function SP_FAIL(PA text) returns void language plpgsql as $$
            begin insert into LOG values ('partial'); raise exception '余额不足(%)', PA; end $$)");
    exec("COMMIT");
    exec("insert into LOG values ('before')");
    hisdb_params* p = hisdb_params_new();
    hisdb_params_set_text(p, "PA", HISDB_IN, "x");
    EXPECT_EQ(hisdb_call(db_, "SP_FAIL", p), HISDB_ERROR);
    EXPECT_STREQ(hisdb_errmsg(db_), "余额不足(x)");

    hisdb_params_set_text(p, "PNOT_A_PARAMETER", HISDB_IN, "y");
    EXPECT_EQ(hisdb_call(db_, "SP_FAIL", p), HISDB_NOTFOUND) << "no function takes these names";
    EXPECT_EQ(hisdb_call(db_, "SP_NONE", nullptr), HISDB_NOTFOUND);
    EXPECT_THAT(hisdb_errmsg(db_), HasSubstr("sp_none"));
    EXPECT_EQ(hisdb_call(db_, "SP_X; drop table LOG", nullptr), HISDB_MISUSE);
    hisdb_params* bad = hisdb_params_new();
    hisdb_params_set_text(bad, "P A", HISDB_IN, "y");
    EXPECT_EQ(hisdb_call(db_, "SP_FAIL", bad), HISDB_MISUSE);
    hisdb_params_free(bad);

    exec("COMMIT");
    EXPECT_EQ(rows(db_, "select T from LOG"), (Rows{{"before"}}));
    hisdb_params_free(p);
}

// A database procedure (CREATE PROCEDURE) is called with CALL, its outputs
// passed as NULL placeholders.
TEST_F(PgHisdb, DatabaseProceduresAreCalledWithCall) {
    exec(R"(create procedure SP_PROC(PA numeric, OUT PB numeric, INOUT PC text default '')
            language plpgsql as $$ begin PB := PA * 2; PC := PC || '!'; end $$)");
    hisdb_params* p = hisdb_params_new();
    hisdb_params_set_double(p, "PA", HISDB_IN, 21);
    hisdb_params_declare(p, "PB", HISDB_OUT, HISDB_FLOAT);
    hisdb_params_set_text(p, "PC", HISDB_INOUT, "ok");
    ASSERT_EQ(hisdb_call(db_, "SP_PROC", p), HISDB_OK) << hisdb_errmsg(db_);
    EXPECT_STREQ(hisdb_params_text(p, "PB"), "42");
    EXPECT_STREQ(hisdb_params_text(p, "PC"), "ok!");
    hisdb_params_free(p);
}

// ---- the host database's Oracle-style helpers ------------------------------------

// Without orafce the schema's own nvl and decode take literals of any kind,
// as the hospital's database does.
TEST(PgOracleHelpers, OwnDefinitionsWithoutOrafce) {
    std::string why_not;
    auto database = pg_testing::helpers_database(why_not, true);
    if (!database) GTEST_SKIP() << why_not;
    hisdb* db = pg_testing::open(*database);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(scalar(db, "select count(*) from pg_extension where extname = 'orafce'"), "0");
    struct Case {
        const char* expr;
        const char* text;
    };
    const Case cases[] = {
        {"nvl(null, 'b')", "b"},
        {"nvl('a', 'b')", "a"},
        {"nvl(null, 0) + 2.5", "2.5"},
        {"decode(1, 1, 'one', 'other')", "one"},
        {"decode(3, 1, 'one', 2, 'two', 'other')", "other"},
        {"decode(3, 1, 'one', 2, 'two')", ""},
        {"decode(null, 1, 'one', null, 'null', 'other')", "null"},
        {"decode('0', '0', '1', '0')", "1"},
        {"decode(2, '2', 'number and text')", "number and text"},
        {"decode(1.0, 1, 'yes', 'no')", "yes"},
        {"decode('A', 'a', 'wrong', 'right')", "right"},
        {"decode(1, 1, 10, 20) + 1", "11"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scalar(db, ("select " + std::string(c.expr) + " as V from dual").c_str()), c.text)
            << c.expr;
    }
    // (A statement's "from dual" is dropped; a qualified name is not.)
    EXPECT_EQ(scalar(db, "select dummy from public.dual"), "X");
    hisdb_close(db);
}

// Where the server has orafce, it provides the helpers, and its schema is on
// the path of every later connection to the database.
TEST(PgOracleHelpers, OrafceWhereTheServerHasIt) {
    std::string why_not;
    auto database = pg_testing::helpers_database(why_not);
    if (!database) GTEST_SKIP() << why_not;
    hisdb* db = pg_testing::open(*database);
    ASSERT_NE(db, nullptr);
    if (scalar(db, "select count(*) from pg_available_extensions where name = 'orafce'") == "0") {
        hisdb_close(db);
        GTEST_SKIP() << "this server has no orafce";
    }
    EXPECT_EQ(scalar(db, "select count(*) from pg_extension where extname = 'orafce'"), "1");
    EXPECT_THAT(scalar(db, "show search_path"), HasSubstr("oracle"));
    EXPECT_EQ(
        scalar(db,
               "select n.nspname from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
               "where p.proname = 'nvl' limit 1"),
        "oracle");
    hisdb_close(db);
}

}  // namespace

HISDB_CONFORMANCE_SUITE(Postgresql, std::make_shared<PgBackend>());
