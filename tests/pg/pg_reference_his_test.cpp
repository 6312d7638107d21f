// The reference HIS on PostgreSQL against the SQLite one, payment and
// insurance sides: the same tables, columns, seed rows and sequences, and
// database functions and stored procedures that answer alike, for the
// statements and calls the flows make.
#include <gmock/gmock.h>
#include <libpq-fe.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "db/query.h"
#include "hisdb_conformance.h"
#include "insurance.h"
#include "pg_server.h"
#include "reference_his.h"

namespace {

using hisdb_conformance::lower;
using Value = std::variant<std::string, double>;
using Rows = std::vector<std::vector<std::string>>;

// Both reference databases, freshly installed.
class ReferenceHisPair : public ::testing::Test {
  protected:
    // A missing PostgreSQL server skips the test. Otherwise a fresh PostgreSQL reference database
    // and an in-memory SQLite database, installed with both the payment and the insurance parts,
    // are compared statement by statement.
    void SetUp() override {
        std::string why_not;
        database_ = pg_testing::reference_database(why_not);
        if (!database_) GTEST_SKIP() << why_not;
        pg_ = pg_testing::open(*database_);
        ASSERT_NE(pg_, nullptr);
        ASSERT_EQ(hisdb_open("sqlite::memory:", &sqlite_), HISDB_OK);
        refhis::install(sqlite_);
        refhis::install_insurance(sqlite_);
    }
    // Each handle is closed only if it was opened, since SetUp may have skipped or failed midway.
    // The PostgreSQL connection is closed before the scratch database is released.
    void TearDown() override {
        if (pg_) hisdb_close(pg_);
        if (sqlite_) hisdb_close(sqlite_);
        database_.reset();
    }

    // Every row of a statement as texts, columns in the statement's order.
    static Rows select(hisdb* db, const std::string& sql,
                       const std::vector<std::pair<std::string, Value>>& params = {}) {
        // Text values are bound as strings and numbers as doubles, so each database receives the
        // parameter types the flows bind.
        db::Query q(db);
        q.set_sql(sql);
        for (const auto& [name, value] : params) {
            if (const auto* text = std::get_if<std::string>(&value)) {
                q.param(name, *text);
            } else {
                q.param(name, std::get<double>(value));
            }
        }
        q.open();
        Rows out;
        for (; !q.eof(); q.next()) {
            auto& row = out.emplace_back();
            // Values are read as text in the statement's column order. The databases therefore
            // have to agree on the formatting of numbers too, for example 69.5 rather than 69.50.
            for (const std::string& column : q.column_names()) {
                row.push_back(q.field(column).as_string());
            }
        }
        return out;
    }

    // The rows of a table, sorted as texts (the databases' collations may
    // differ), without the columns that hold the time of day.
    static Rows table(hisdb* db, const std::string& name) {
        db::Query q(db);
        // There is no `order by`; the rows are sorted afterwards as text vectors, which makes the
        // comparison independent of storage order and collation.
        q.set_sql("select * from " + name);
        q.open();
        // Columns are matched in lower case because PostgreSQL reports unquoted names folded to
        // lower case. Times of day written while the test runs differ between the two databases.
        static const std::set<std::string> clock_columns = {"czrq00", "jysj00", "djsj00"};
        Rows out;
        for (; !q.eof(); q.next()) {
            auto& row = out.emplace_back();
            for (const std::string& column : q.column_names()) {
                if (!clock_columns.count(lower(column))) row.push_back(q.field(column).as_string());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The scratch database owns the PostgreSQL reference database for the test's lifetime, and
    // `pg_` is a connection to it.
    std::unique_ptr<pg_testing::ScratchDatabase> database_;
    hisdb* pg_ = nullptr;
    hisdb* sqlite_ = nullptr;
};

// ---- schema and seed -------------------------------------------------------------

std::map<std::string, std::vector<std::string>> sqlite_tables(hisdb* db) {
    // Maps each table, by lower-case name, to its column names in declaration order. SQLite's own
    // tables and `hisdb_sequences`, which holds the SQLite side's sequence values, are left out;
    // the sequences are compared separately in the test below.
    std::map<std::string, std::vector<std::string>> out;
    db::Query tables(db);
    tables.set_sql(
        "select name from sqlite_master where type='table' and name not like 'sqlite%' "
        "and name <> 'hisdb_sequences'");
    tables.open();
    for (; !tables.eof(); tables.next()) {
        const std::string name = tables.field("name").as_string();
        db::Query columns(db);
        // Ordering by `cid` gives declaration order, the counterpart of PostgreSQL's
        // `ordinal_position`.
        columns.set_sql("select name from pragma_table_info(:t) order by cid");
        columns.param("t", name);
        columns.open();
        auto& list = out[lower(name)];
        for (; !columns.eof(); columns.next())
            list.push_back(lower(columns.field("name").as_string()));
    }
    return out;
}

std::map<std::string, std::vector<std::string>> pg_tables(hisdb* db) {
    // Only base tables in `public` are read, so views and the system catalogs stay out. Names come
    // back in lower case already, because the schema uses unquoted identifiers.
    std::map<std::string, std::vector<std::string>> out;
    db::Query columns(db);
    columns.set_sql(
        "select c.table_name, c.column_name from information_schema.columns c "
        "join information_schema.tables t using (table_schema, table_name) "
        "where c.table_schema = 'public' and t.table_type = 'BASE TABLE' "
        "order by c.table_name, c.ordinal_position");
    columns.open();
    for (; !columns.eof(); columns.next()) {
        out[columns.field("table_name").as_string()].push_back(
            columns.field("column_name").as_string());
    }
    return out;
}

TEST_F(ReferenceHisPair, SchemaSeedAndSequencesAreTheSame) {
    const auto tables = sqlite_tables(sqlite_);
    ASSERT_FALSE(tables.empty());
    // The two maps must match on table set, column names and column order.
    EXPECT_EQ(pg_tables(pg_), tables);
    // Views have no base-table rows to compare, so only their column lists, in order, are checked
    // here.
    for (const std::string view : {"VW_SF_BRZFFS", "BM_BRZFFS"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(select(pg_,
                         "select column_name from information_schema.columns "
                         "where table_name = '" + lower(view) + "' order by ordinal_position"),
                  [&] {
                      Rows r;
                      for (const auto& row : select(sqlite_, "select name from pragma_table_info('" +
                                                                 view + "') order by cid")) {
                          r.push_back({lower(row[0])});
                      }
                      return r;
                  }());
    }

    // Every table's seed rows, sorted and without the clock columns, must be identical.
    for (const auto& [name, columns] : tables) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table(pg_, name), table(sqlite_, name));
    }

    // The SQLite names are uppercased for sorting and then lowered, so the order matches
    // PostgreSQL's sorting of lower-case `sequencename`.
    Rows sequences;
    for (const auto& row :
         select(sqlite_, "select upper(name), value from hisdb_sequences order by upper(name)")) {
        sequences.push_back({lower(row[0]), row[1]});
    }
    // The last number handed out (or the one before the first).
    EXPECT_EQ(select(pg_,
                     "select sequencename, coalesce(last_value, start_value - increment_by) "
                     "from pg_sequences where schemaname = 'public' order by sequencename"),
              sequences);
}

TEST_F(ReferenceHisPair, InstallingAgainKeepsTheData) {
    // Running the installer twice over an installed database must not add seed rows. `BM_TYZD00`'s
    // row count is the witness.
    const Rows before = select(pg_, "select count(*) from BM_TYZD00");
    refhis::install(pg_);
    refhis::install(pg_);
    EXPECT_EQ(select(pg_, "select count(*) from BM_TYZD00"), before);
    refhis::register_routines(pg_);  // nothing to register: they live in the database
}

// ---- database functions ------------------------------------------------------------

// The flows' own statements over the functions, with values bound the way the
// flows bind them.
TEST_F(ReferenceHisPair, DatabaseFunctionsAnswerAlike) {
    // A statement as a flow issues it, together with the values bound to it.
    struct Probe {
        std::string sql;
        std::vector<std::pair<std::string, Value>> params;
    };
    // The statements are kept exactly as the flows write them, including `dual`, the doubled
    // spaces and the alias glued to the closing parenthesis, so each database must parse them as
    // written.
    const std::string tyzd = "select SF_SF_TYZD00(:lvZDMC00,:lvBH0000) as FHXX00 from dual";
    const std::string jklxmc = "Select  SF_SF_PAY_JKLXMC(:LvJKLXBH,:LvJKFHLX)FHXX00  from dual";
    // The `%s` receives one of the two routing function names through `snprintf` below.
    const std::string paylx0 =
        "Select  %s(:LvJKLXBH,:LvMKLXMC,:LvMZZYBZ,:LvJFBZ00,:LvZFFS00,:LvZFFSMC,:LvCSLX00,"
        ":LvNAME00,:LvVALUE0,:LvJKFHLX)FHXX00  from dual";
    const std::string payzt0_mz =
        "Select  SF_SF_PAYZT0(:LvJGBM00,:LvJKXYBM,:LvJKXYXX,:LvVALUE0)FHXX00  from dual";
    const std::string payzt0_zy =
        "Select  SF_ZY_PAYZT0(:LvJGBM00,:LvJKXYBM,:LvJKXYXX,:LvVALUE0,:LvBYRC00)FHXX00  from dual";
    const std::string card = "Select  SF_SF_ICKH00_CARDNO(:lvICKH00)FHXX00  from dual";

    // Besides known keys, the probes include misses: an unknown key, type 777, an unknown card and
    // an empty card. The databases must also answer alike where nothing is found. The padded card
    // checks how surrounding spaces are handled.
    std::vector<Probe> probes = {
        {tyzd, {{"lvZDMC00", "支付统一平台参数"}, {"lvBH0000", "appid"}}},
        {tyzd, {{"lvZDMC00", "支付统一平台参数"}, {"lvBH0000", "nosuch"}}},
        {jklxmc, {{"LvJKLXBH", 3.0}, {"LvJKFHLX", 0.0}}},
        {jklxmc, {{"LvJKLXBH", 3.0}, {"LvJKFHLX", 1.0}}},
        {jklxmc, {{"LvJKLXBH", 3.0}, {"LvJKFHLX", 2.0}}},
        {jklxmc, {{"LvJKLXBH", 777.0}, {"LvJKFHLX", 0.0}}},
        {"Select  SF_SF_GETYYID00() YYID00  from dual", {}},
        {card, {{"lvICKH00", "IC0100001"}}},
        {card, {{"lvICKH00", " IC0100003 "}}},
        {card, {{"lvICKH00", "UNKNOWN"}}},
        {card, {{"lvICKH00", ""}}},
        {"Select SQ_BM_ZFRZ00_DDLSH0.NextVal Val from Dual", {}},
        {" SELECT *  FROM VW_SF_BRZFFS WHERE ZFFSBH = :lvZFFSBH", {{"lvZFFSBH", 24.0}}},
    };
    // Channel routing: side, type, method, direction and kind.
    for (const char* function : {"SF_SF_PAYLX0", "SF_ZY_PAYLX0"}) {
        // `paylx0` is about 170 characters and the function names are short, so 512 bytes leave
        // room.
        char sql[512];
        std::snprintf(sql, sizeof sql, paylx0.c_str(), function);
        // 2 functions × 5 types × 3 payment methods × 2 answer kinds add 60 probes, with 777 and
        // the empty method as the misses.
        for (double type : {3.0, 4.0, 5.0, 6.0, 777.0}) {
            for (const char* method : {"8", "24", ""}) {
                for (const char* kind : {"3", "2"}) {
                    probes.push_back({sql,
                                      {{"LvJKLXBH", type},
                                       {"LvMKLXMC", ""},
                                       {"LvMZZYBZ", "0"},
                                       {"LvJFBZ00", "0"},
                                       {"LvZFFS00", method},
                                       {"LvZFFSMC", ""},
                                       {"LvCSLX00", "0"},
                                       {"LvNAME00", "支付统一平台参数"},
                                       {"LvVALUE0", ""},
                                       {"LvJKFHLX", kind}}});
                }
            }
        }
    }
    // The bank terminal's sign-in message, and nothing for anything else.
    const std::string other =
        "select SF_ZY_PAY_OTHER(:PBRID00, :PZYGHID, :PZYHGHH, :PCZY000, :PCZYXM0, :PMZZYBZ, "
        ":PJFBZ00, :PZFFS00, :PZFFSMC, :PJFJE00, :PFKTM00, :PTKDDH0, :PZDBH00, :PZFQDBM, "
        ":PJKLXMC, :PJKQQCS, :PZFMXBH, :PCZYKS0  ) as BW0000 from dual ";
    // 3 terminals (plain, padded, empty) × 2 message kinds add 6 probes of the bank-terminal
    // function.
    for (const char* terminal : {"T0001", " 终端01 ", ""}) {
        for (const char* kind : {"签到", "结算"}) {
            probes.push_back({other,
                              {{"PBRID00", 100001.0},
                               {"PZYGHID", 0.0},
                               {"PZYHGHH", ""},
                               {"PCZY000", 1001.0},
                               {"PCZYXM0", "收费员张三"},
                               {"PMZZYBZ", "0"},
                               {"PJFBZ00", "0"},
                               {"PZFFS00", 8.0},
                               {"PZFFSMC", "银行卡"},
                               {"PJFJE00", ""},
                               {"PFKTM00", ""},
                               {"PTKDDH0", ""},
                               {"PZDBH00", terminal},
                               {"PZFQDBM", "AHUNION"},
                               {"PJKLXMC", kind},
                               {"PJKQQCS", ""},
                               {"PZFMXBH", ""},
                               {"PCZYKS0", 12.0}}});
        }
    }
    // Paid states: known channel, letter of a channel, unknown channel.
    const std::vector<std::vector<std::string>> states = {
        {"YHPAY", "000000", ""}, {"yhpay", " 000000 ", ""}, {"VMPAY", "SUCCESS", ""},
        {"VMPAY", "fail", ""},   {"NOSUCH", "00", ""},      {"NOSUCH", "x", "M"},
        {"", "success", "M"},    {"", "SUCCESS", ""},       {"LKWL", "", ""},
    };
    // Each of the 9 channel and answer combinations is asked of the outpatient and the inpatient
    // state function, which adds 18 probes.
    for (const auto& s : states) {
        probes.push_back(
            {payzt0_mz,
             {{"LvJGBM00", s[0]}, {"LvJKXYBM", s[1]}, {"LvJKXYXX", "msg"}, {"LvVALUE0", s[2]}}});
        probes.push_back({payzt0_zy,
                          {{"LvJGBM00", s[0]},
                           {"LvJKXYBM", s[1]},
                           {"LvJKXYXX", "msg"},
                           {"LvVALUE0", s[2]},
                           {"LvBYRC00", "0"}}});
    }

    // The insurance side's functions and its cache's sequence.
    const std::string ybjkmc = "select SF_ZY_YBJKMC(:lvJKLXBH,:lvFHLX00)FHXX00 from dual";
    // Type 3101 is asked for each of the four answer kinds, and type 9 adds a miss.
    for (double kind : {0.0, 1.0, 2.0, 3.0}) {
        probes.push_back({ybjkmc, {{"lvJKLXBH", 3101.0}, {"lvFHLX00", kind}}});
    }
    probes.push_back({ybjkmc, {{"lvJKLXBH", 9.0}, {"lvFHLX00", 0.0}}});
    const std::string zfqdbm =
        "select SF_SF_PAYZFQDBM(:lvMZZYBZ,:lvZFFS00,:lvZFMXBH,:lvLOGCS0,:lvBYCS00) AS FHXX00 "
        "from dual ";
    // Sides 0 and 1 × ways 24, 25 and 999 add 6 probes.
    for (const char* side : {"0", "1"}) {
        for (double way : {24.0, 25.0, 999.0}) {
            probes.push_back({zfqdbm,
                              {{"lvMZZYBZ", side},
                               {"lvZFFS00", way},
                               {"lvZFMXBH", ""},
                               {"lvLOGCS0", ""},
                               {"lvBYCS00", ""}}});
        }
    }
    const std::string request =
        "select SF_SF_PUBLIC_REQEUST_VARSTR(:PJKCJBH, :PYWCJBH, :PJKLXBH, :PMZZYBZ,:PCZY000, "
        ":PCZYKS0, :PBRID00, :PBWFHLX,:PDDLSH0, :PINTXML) as FHXX00  from dual";
    // The same card-reading request is built for both platforms, and the module code travels
    // inside `PINTXML`.
    for (const char* platform : {"YH", "VM"}) {
        probes.push_back({request,
                          {{"PJKCJBH", platform},
                           {"PYWCJBH", "2"},
                           {"PJKLXBH", "20017"},
                           {"PMZZYBZ", "0"},
                           {"PCZY000", 1001.0},
                           {"PCZYKS0", 12.0},
                           {"PBRID00", 100001.0},
                           {"PBWFHLX", 0.0},
                           {"PDDLSH0", "PZ01"},
                           {"PINTXML", "<INXML><MKDM00>7</MKDM00></INXML>"}}});
    }
    // Drawing from the cache's sequence once on each side also checks that both start at the same
    // number.
    probes.push_back({"select SQ_BM_JKFHZ0_ID0000.nextval  from  dual", {}});

    for (const Probe& p : probes) {
        std::string trace = p.sql;
        // Numbers print through `to_string`, so 3.0 appears in the trace as 3.000000.
        for (const auto& [name, value] : p.params) {
            trace += " " + name + "=" +
                     (std::holds_alternative<std::string>(value)
                          ? std::get<std::string>(value)
                          : std::to_string(std::get<double>(value)));
        }
        SCOPED_TRACE(trace);
        const Rows expected = select(sqlite_, p.sql, p.params);
        // A probe that answers no rows on SQLite would compare equal to an empty PostgreSQL
        // answer. Requiring at least one row keeps every probe meaningful.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(select(pg_, p.sql, p.params), expected);
    }
    // The answers themselves, so that both cannot be wrong together.
    EXPECT_EQ(select(pg_, jklxmc, {{"LvJKLXBH", 3.0}, {"LvJKFHLX", 0.0}}),
              (Rows{{"门诊扫码支付"}}));
    EXPECT_EQ(select(pg_, card, {{"lvICKH00", "IC0100001"}}), (Rows{{"KM0100001"}}));
    EXPECT_EQ(
        select(pg_, payzt0_mz,
               {{"LvJGBM00", "NOSUCH"}, {"LvJKXYBM", "x"}, {"LvJKXYXX", ""}, {"LvVALUE0", "M"}}),
        (Rows{{"0"}}));
    EXPECT_EQ(select(pg_, ybjkmc, {{"lvJKLXBH", 3101.0}, {"lvFHLX00", 2.0}}), (Rows{{"生育登记"}}));
}

// ---- stored procedures ---------------------------------------------------------------

struct Call {
    // The stored procedure to call, by name.
    std::string procedure;
    // Input parameters by name, either text or number.
    std::vector<std::pair<std::string, Value>> in;
    // Output parameters by name, each with its hisdb type, in the order they are reported.
    std::vector<std::pair<std::string, int>> out;
};

// The outputs of a call as "NAME=text", in the order declared; a failure as
// "failed: ..." (the texts differ between the databases, the fact does not).
std::vector<std::string> run(hisdb* db, const Call& call) {
    // Text inputs are bound as text and numbers as doubles, the same as in `select`.
    db::StoredProc sp(db, call.procedure);
    for (const auto& [name, value] : call.in) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            sp.in(name, *text);
        } else {
            sp.in(name, std::get<double>(value));
        }
    }
    for (const auto& [name, type] : call.out) sp.out(name, type);
    try {
        sp.exec();
    } catch (const db::Error&) {
        return {"failed"};
    }
    std::vector<std::string> out;
    // Each output is read back as text after a successful call, in the declared order.
    for (const auto& [name, type] : call.out) out.push_back(name + "=" + sp.text(name));
    return out;
}

// A registration as the platform-client flow makes it.
Call registration(std::map<std::string, Value> changes) {
    // The defaults describe an outpatient payment of 12.5 by way 24 for patient 100001. The map
    // sorts the inputs by name, which is harmless because they are bound by name.
    std::map<std::string, Value> in = {
        {"PJKLXBH", 3.0},      {"PBRID00", 100001.0},  {"PZYGHID", 5001.0},
        {"PZYHGHH", "MZ0001"}, {"PCZY000", 1001.0},    {"PCZYXM0", "收费员张三"},
        {"PMZZYBZ", "0"},      {"PJFBZ00", "0"},       {"PJZDH00", 9001.0},
        {"PYJDH00", 0.0},      {"PZFFS00", 24.0},      {"PZFFSMC", "微信扫码"},
        {"PJFJE00", 12.5},     {"PFKTM00", "1345678"}, {"PTKDDH0", ""},
        {"PINCS00", "其他"},   {"PCOMMIT", "N"},
    };
    // A change replaces a default or adds an input the defaults lack.
    for (auto& [name, value] : changes) in[name] = value;
    Call call{"SP_SF_PAY_ZFRZ00",
              {in.begin(), in.end()},
              {{"PZXZT00", HISDB_FLOAT}, {"PDDLSH0", HISDB_TEXT}, {"PERRMSG", HISDB_TEXT}}};
    return call;
}

Call booking(const char* procedure, std::map<std::string, Value> changes) {
    // The procedure name decides the extra inputs: a top-up takes `IN_DEPOSITTYPE` and
    // `IN_CHANNELTYPE`, a withdrawal `IN_WITHDRAWTYPE` and `IN_TKJYLX`.
    const bool top_up = std::string(procedure) == "SP_PAY_YJJ_ZHCZ";
    std::map<std::string, Value> in = {
        {"IN_OPERETORID", "1001"},
        {"IN_OPERETORNAME", "收费员张三"},
        {"IN_TERMNO", ""},
        {"IN_CARDTYPE", "03"},
        {"IN_CARDNO", "KM0100001"},
        {"IN_ACCOUNTTYPE", "01"},
        {"IN_IDNO", ""},
        {"IN_AMOUNT", "100.00"},
        {"IN_OUTRECHARGENO", "O1"},
        {"IN_RECHARGENO", ""},
        {"IN_EXTERNALNO", ""},
        {"IN_POSTRANS", ""},
        {"IN_NOTES", "缴费充值"},
    };
    if (top_up) {
        in["IN_DEPOSITTYPE"] = "07";
        in["IN_CHANNELTYPE"] = "01";
    } else {
        in["IN_WITHDRAWTYPE"] = "07";
        in["IN_TKJYLX"] = "01";
    }
    for (auto& [name, value] : changes) in[name] = value;
    return Call{procedure,
                {in.begin(), in.end()},
                {{"OUT_RETCODE", HISDB_TEXT},
                 {"OUT_RETMSG", HISDB_TEXT},
                 {"OUT_BALANCE", HISDB_FLOAT},
                 {"OUT_TRACENO", HISDB_TEXT}}};
}

// One cashier's sequence of calls, main paths and refusals, made on both
// databases: the outputs and every row they leave are the same.
TEST_F(ReferenceHisPair, StoredProceduresAnswerAndWriteAlike) {
    // Today's date comes from SQLite's local clock, the date the procedures put into the order
    // numbers. `paid_order` is the number the first registration is expected to receive.
    const std::string today = select(sqlite_, "select strftime('%Y%m%d','now','localtime')")[0][0];
    const std::string paid_order = today + "100001";
    // Writes the paid answer code 000000 into the order's log row on both databases. The refunds
    // that follow then find a paid original, as if the platform had answered.
    const auto mark_paid = [&](const std::string& order) {
        for (hisdb* db : {sqlite_, pg_}) {
            db::Query q(db);
            q.set_sql("update BM_ZFRZ00 set JKXYBM='000000' where DDLSH0=:o");
            q.param("o", order);
            q.exec();
        }
    };
    // Each call is a lambda, so a step such as `mark_paid` runs right before its own call and
    // after the calls ahead of it have written their rows.
    std::vector<std::function<Call()>> calls = {
        [] { return registration({}); },
        [&] {
            // A refund of 5 against the 12.5 paid by the first registration, registered under the
            // refund flag `PJFBZ00` 1.
            mark_paid(paid_order);
            return registration({{"PJFBZ00", "1"}, {"PTKDDH0", paid_order}, {"PJFJE00", -5.0}});
        },
        [&] {
            // The first refund's order is marked paid before a second refund of 10 against the
            // same original. The two refunds add up to 15 against a payment of 12.5.
            mark_paid(today + "100002");
            return registration({{"PJFBZ00", "1"}, {"PTKDDH0", paid_order}, {"PJFJE00", -10.0}});
        },
        [] {
            // The refusals that follow each change one input: an unknown original, an unknown
            // interface type, side 2, direction "x", amount 0 and an unknown patient.
            return registration({{"PJFBZ00", "1"}, {"PTKDDH0", "NOSUCH"}});
        },
        [] {
            return registration({{"PJKLXBH", 12345.0}});
        },
        [] {
            return registration({{"PMZZYBZ", "2"}});
        },
        [] {
            return registration({{"PJFBZ00", "x"}});
        },
        [] {
            return registration({{"PJFJE00", 0.0}});
        },
        [] {
            return registration({{"PBRID00", 999.0}});
        },
        [] {
            // A registration on the other side, with stay 6002, a prepayment number and way 8 for
            // 2000.
            return registration({{"PJKLXBH", 21.0},
                                 {"PMZZYBZ", "1"},
                                 {"PZYGHID", 6002.0},
                                 {"PZYHGHH", "ZY2024002"},
                                 {"PYJDH00", 700001.0},
                                 {"PZFFS00", 8.0},
                                 {"PJFJE00", 2000.0}});
        },
        [] {
            // The `PZYHGHH` text of this registration is the same one the `SP_SF_PAY_OTHER` call
            // below passes.
            return registration({{"PZYHGHH", "门诊建档"}, {"PJKLXBH", 2.0}});
        },
        [&] {
            // A full POS journal entry for the paid order, followed by the same order again with
            // only its number, so both databases handle the repeat and the missing inputs alike.
            return Call{"SP_SF_PAY_POSLSZ",
                        {{"PDDLSH0", paid_order},
                         {"PMZZYBZ", "0"},
                         {"PJFBZ00", "0"},
                         {"PZFFSBH", 8.0},
                         {"PBRID00", 100001.0},
                         {"PBRXM00", "陈明"},
                         {"PZYID00", 0.0},
                         {"PZYH000", ""},
                         {"PCZY000", 1001.0},
                         {"PCZYXM0", "收费员张三"},
                         {"PCZYKS0", 12.0},
                         {"PDJH000", 500001.0},
                         {"PJFJE00", 12.5},
                         {"PYHJYXX", "6222****1234"},
                         {"PBYRC00", ""},
                         {"PQDCJBM", "YHPAY"}},
                        {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
        },
        [&] {
            return Call{"SP_SF_PAY_POSLSZ",
                        {{"PDDLSH0", paid_order}},
                        {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
        },
        // The bank part of a deposit, once per order, and only of an order.
        [&] {
            return Call{"SP_SF_PAY_OTHER",
                        {{"PDDLSH0", paid_order},
                         {"PMZZYBZ", "0"},
                         {"PJFBZ00", "0"},
                         {"PZFFSBH", 8.0},
                         {"PZFMXBH", "K"},
                         {"PBRID00", 100001.0},
                         {"PBRXM00", "陈明"},
                         {"PZYGHID", 5001.0},
                         {"PZYHGHH", "门诊建档"},
                         {"PCZY000", 1001.0},
                         {"PCZYXM0", "收费员张三"},
                         {"PCZYKS0", 12.0},
                         {"PDJH000", 500001.0},
                         {"PJFJE00", 12.5},
                         {"PYHJYXX", ""},
                         {"PBYRC00", ""},
                         {"PQDCJBM", "YHPAY"}},
                        {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
        },
        [&] {
            // The repeat for an order already booked, followed by an unknown order.
            return Call{"SP_SF_PAY_OTHER",
                        {{"PDDLSH0", paid_order}},
                        {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
        },
        [] {
            return Call{"SP_SF_PAY_OTHER",
                        {{"PDDLSH0", "NOSUCH"}},
                        {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
        },
        [] { return booking("SP_PAY_YJJ_ZHCZ", {}); },
        [] { return booking("SP_PAY_YJJ_ZHCZ", {}); },
        [] {
            return booking("SP_PAY_YJJ_ZHTK", {{"IN_AMOUNT", "30.5"}, {"IN_OUTRECHARGENO", "O2"}});
        },
        [] {
            // A withdrawal of 100 after the 30.5 one has left 69.5 in the account.
            return booking("SP_PAY_YJJ_ZHTK", {{"IN_AMOUNT", "100"}, {"IN_OUTRECHARGENO", "O3"}});
        },
        [] {
            // The rest change one input each: account type 02 with a stay's number, account type
            // 09, another card, a non-numeric amount and an empty outside serial.
            return booking(
                "SP_PAY_YJJ_ZHCZ",
                {{"IN_ACCOUNTTYPE", "02"}, {"IN_CARDNO", "ZY2024001"}, {"IN_OUTRECHARGENO", "O4"}});
        },
        [] {
            return booking("SP_PAY_YJJ_ZHCZ",
                           {{"IN_ACCOUNTTYPE", "09"}, {"IN_OUTRECHARGENO", "O5"}});
        },
        [] {
            return booking("SP_PAY_YJJ_ZHCZ",
                           {{"IN_CARDNO", "NB0100003"}, {"IN_OUTRECHARGENO", "O6"}});
        },
        [] {
            return booking("SP_PAY_YJJ_ZHCZ", {{"IN_AMOUNT", "abc"}, {"IN_OUTRECHARGENO", "O7"}});
        },
        [] {
            return booking("SP_PAY_YJJ_ZHTK", {{"IN_OUTRECHARGENO", ""}});
        },
        [&] {
            // A refund of 120 on stay 6001 of patient 100002, with the side `PMZZYBZ` set to 1.
            return Call{"SP_ZY_PAY_YNCYJSSJXR",
                        {{"PDDLSH0", paid_order},
                         {"PJKLXBH", 6.0},
                         {"PBRID00", 100002.0},
                         {"PZYGHID", 6001.0},
                         {"PZYHGHH", "ZY2024001"},
                         {"PCZY000", 1002.0},
                         {"PCZYXM0", "收费员李四"},
                         {"PMZZYBZ", "1"},
                         {"PJFBZ00", "1"},
                         {"PZFFS00", 24.0},
                         {"PZFFSMC", "微信扫码"},
                         {"PJFJE00", -120.0},
                         {"PCOMMIT", "N"}},
                        {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
        },
        [] {
            // The same procedure for stay 6009, with most inputs missing.
            return Call{"SP_ZY_PAY_YNCYJSSJXR",
                        {{"PZYGHID", 6009.0}, {"PBRID00", 100002.0}, {"PJFJE00", -1.0}},
                        {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
        },
    };
    // The hospital's refund steps on the refund order registered above.
    const std::string refund_order = today + "100002";
    // Every refund step shares the order, patient 100001, the amount of 5 and no commit. Any extra
    // inputs are appended after these.
    const auto refund_step = [&](const char* procedure, const std::string& order,
                                 std::vector<std::pair<std::string, Value>> extra) {
        std::vector<std::pair<std::string, Value>> in = {
            {"PDDLSH0", order}, {"PBRID00", 100001.0}, {"PJFJE00", -5.0}, {"PCOMMIT", "N"}};
        in.insert(in.end(), extra.begin(), extra.end());
        return Call{procedure, in, {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
    };
    const std::vector<std::pair<std::string, Value>> mode_inputs = {
        {"PJKLXBH", 7.0},    {"PZYGHID", 0.0},          {"PZYHGHH", ""},
        {"PCZY000", 1001.0}, {"PCZYXM0", "收费员张三"}, {"PMZZYBZ", "0"},
        {"PZFFS00", 24.0},   {"PZFFSMC", "微信扫码"},   {"PQTBYCS", "refund"}};
    // The 8 `PYNZXMS` values × 2 directions add 16 confirmation calls on the refund order,
    // including the empty value and 9.
    for (const char* mode : {"", "0", "1", "2", "3", "4", "5", "9"}) {
        for (const char* direction : {"1", "0"}) {
            auto in = mode_inputs;
            in.push_back({"PYNZXMS", mode});
            in.push_back({"PJFBZ00", direction});
            // The lambda captures by value, so each call keeps its own inputs. A capture by
            // reference would point at the loop's `in`, which is gone by the time the call is
            // built.
            calls.push_back([=] { return refund_step("SP_SF_PAY_YNZFQR", refund_order, in); });
        }
    }
    calls.push_back([=] { return refund_step("SP_SF_PAY_YNZFQR", "NOSUCH", mode_inputs); });
    calls.push_back([=] {
        return refund_step("SP_SF_PAY_YNVMTK", refund_order,
                           {{"PCZY000", 1001.0},
                            {"PCZYXM0", "收费员张三"},
                            {"PZFFS00", 24.0},
                            {"PZFFSMC", "微信扫码"}});
    });
    calls.push_back([=] { return refund_step("SP_SF_PAY_YNVMTK", "NOSUCH", {}); });
    // The hospital's reversal on both sides, once for the refund order and once for an unknown
    // order.
    for (const char* procedure : {"SP_SF_PAY_YNZFHG", "SP_ZY_PAY_YNZFHG"}) {
        calls.push_back([=] {
            return refund_step(procedure, refund_order, {{"PMZZYBZ", "0"}, {"PJFBZ00", "1"}});
        });
        calls.push_back([=] { return refund_step(procedure, "NOSUCH", {}); });
    }

    for (std::size_t i = 0; i < calls.size(); ++i) {
        // The call is built only now, so side steps such as `mark_paid` run in sequence. SQLite
        // runs first and gives the expected outputs.
        const Call call = calls[i]();
        SCOPED_TRACE("call " + std::to_string(i) + ": " + call.procedure);
        const std::vector<std::string> expected = run(sqlite_, call);
        EXPECT_EQ(run(pg_, call), expected);
        // This check only excludes thrown errors. Refusals arrive as outputs, and the equality
        // above compares them.
        EXPECT_NE(expected.front(), "failed");
    }
    // Every table the sequence writes must end up with the same rows on both databases.
    for (const char* name : {"BM_ZFRZ00", "BM_ZFRZMX", "SF_POSLSZ", "SF_YHJFDJ", "SF_BRZHXX",
                             "ZY_YJJZH0", "BM_YJJLS0", "ZY_BRXXB0"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table(pg_, name), table(sqlite_, name));
    }
    // What the sequence made, so that both cannot be wrong together.
    EXPECT_EQ(select(pg_, "select ZHYE00 from SF_BRZHXX where BRID00=100001"), (Rows{{"69.5"}}));
    EXPECT_EQ(select(pg_, "select count(*) from BM_ZFRZMX where DDLSH0=:o", {{"o", paid_order}}),
              (Rows{{"10"}}));
}

// ---- the vendor channels' procedures ------------------------------------------------

// A registration of a vendor channel's order as the dispatcher makes it: an
// outpatient settlement paid through JKZLPAY.
Call channel_order(std::map<std::string, Value> changes,
                   const char* procedure = "SP_SF_PAY_YNZFRZ") {
    // The defaults describe patient 100001 paying 12.5 by way 24 through the `PZFQDBM` channel at
    // terminal T01. A change replaces a default or adds an input.
    std::map<std::string, Value> in = {
        {"PJKLXBH", 4.0},    {"PBRID00", 100001.0},     {"PZYGHID", 5001.0},
        {"PZYHGHH", "MZ01"}, {"PCZY000", 1001.0},       {"PCZYXM0", "收费员张三"},
        {"PMZZYBZ", "0"},    {"PJFBZ00", "0"},          {"PJZDH00", 9001.0},
        {"PYJDH00", 0.0},    {"PZFFS00", 24.0},         {"PZFFSMC", "微信扫码"},
        {"PJFJE00", 12.5},   {"PFKTM00", "1345678901"}, {"PTKDDH0", ""},
        {"PPJXH00", ""},     {"PZDBH00", "T01"},        {"PZFQDBM", "JKZLPAY"},
        {"PZPKHYH", ""},     {"PZPDWMC", ""},           {"PZPH000", ""},
        {"PINCS00", "其他"}, {"PZFMXBH", "K"},          {"PCZYKS0", 12.0},
        {"PCOMMIT", "N"},
    };
    for (auto& [name, value] : changes) in[name] = value;
    return Call{procedure,
                {in.begin(), in.end()},
                {{"PZXZT00", HISDB_FLOAT}, {"PDDLSH0", HISDB_TEXT}, {"PERRMSG", HISDB_TEXT}}};
}

Call wristband(const char* procedure, std::map<std::string, Value> changes) {
    // The defaults are for stay 6002 of patient 100001 with type 2000.
    std::map<std::string, Value> in = {
        {"PJKLXBH", 2000.0},      {"PBRID00", 100001.0}, {"PZYGHID", 6002.0},
        {"PZYHGHH", "ZY2024002"}, {"PCZY000", 1002.0},   {"PCZYXM0", "收费员李四"},
        {"PCZYKS0", 21.0},        {"PMZZYBZ", "1"},      {"PCJBM00", "JKZL"},
        {"PJKQQCS", "<req/>"},    {"PKCCS00", "k=v"},    {"PCOMMIT", "N"}};
    for (auto& [name, value] : changes) in[name] = value;
    // Passing an order number marks the call as a confirmation. A confirmation does not get the
    // `PDDLSH0` output, which only a new registration reports back.
    const bool confirmation = in.count("PDDLSH0") > 0;
    Call call{procedure, {in.begin(), in.end()}, {{"PZXZT00", HISDB_FLOAT}}};
    if (!confirmation) call.out.push_back({"PDDLSH0", HISDB_TEXT});
    call.out.push_back({"PERRMSG", HISDB_TEXT});
    return call;
}

Call platform_booking(const char* procedure, std::map<std::string, Value> changes) {
    // `PINCS00` packs the amount, the platform serial and an optional note, separated by `|`. The
    // refusals below use a negative amount and an amount without a serial.
    std::map<std::string, Value> in = {{"PJKLXBH", 1001.0},
                                       {"PBRID00", 100001.0},
                                       {"PCARDNO", "KM0100001"},
                                       {"PCZY000", 1001.0},
                                       {"PCZYXM0", "收费员张三"},
                                       {"PMZZYBZ", "0"},
                                       {"PINCS00", "100.5|PT001|自助机充值"},
                                       {"PCOMMIT", "N"}};
    for (auto& [name, value] : changes) in[name] = value;
    return Call{procedure,
                {in.begin(), in.end()},
                {{"PZXZT00", HISDB_FLOAT},
                 {"PDDLSH0", HISDB_TEXT},
                 {"PRECODE", HISDB_TEXT},
                 {"PERRMSG", HISDB_TEXT}}};
}

// Orders of the vendor channels with their refunds, queries and
// confirmations, wristband orders and numbers, and the prepaid platforms'
// bookings, main paths and refusals, made on both databases: the outputs and
// every row they leave are the same.
TEST_F(ReferenceHisPair, VendorChannelProceduresAnswerAndWriteAlike) {
    // Today's date from SQLite's local clock. `paid` and `refund` are the numbers the first order
    // and the first refund are expected to receive.
    const std::string today = select(sqlite_, "select strftime('%Y%m%d','now','localtime')")[0][0];
    const std::string paid = today + "100001";
    const std::string refund = today + "100002";
    // The stay 6001 row gets a `CYRQ00` on both databases before any call, so the wristband calls
    // on that stay below run against this state.
    for (hisdb* db : {sqlite_, pg_}) {
        db::exec(db, "update ZY_BRXXB0 set CYRQ00='2024-03-09' where ZYID00=6001");
    }
    // What the platform answered for the payment, as the channel records it.
    const auto platform_answered = [&] {
        // Every `BM_ZFRZMX` row holding those field codes is updated, on both databases alike.
        for (hisdb* db : {sqlite_, pg_}) {
            db::exec(db, "update BM_ZFRZMX set JKFHZ0='PT9' where ZDBM00='OrderId'");
            db::exec(db, "update BM_ZFRZMX set JKFHZ0='QD9' where ZDBM00='TransactionId'");
        }
    };
    // Confirms an order on either side with refund flag 0 and no commit.
    const auto confirmation = [](const char* procedure, const std::string& order) {
        return Call{procedure,
                    {{"PDDLSH0", order}, {"PJFBZ00", "0"}, {"PCOMMIT", "N"}},
                    {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
    };
    const std::vector<std::function<Call()>> calls = {
        [] { return channel_order({}); },
        [&] {
            // This refund against the paid order comes before its confirmation and is expected to
            // be refused as call 1. The identical call 3, made after the confirmation, is
            // accepted.
            return channel_order({{"PJFBZ00", "1"}, {"PTKDDH0", paid}, {"PJFJE00", -5.0}});
        },
        [&] {
            platform_answered();
            return confirmation("SP_SF_PAY_YNZFQR", paid);
        },
        [&] {
            return channel_order({{"PJFBZ00", "1"}, {"PTKDDH0", paid}, {"PJFJE00", -5.0}});
        },
        [&] { return confirmation("SP_ZY_PAY_YNZFQR", refund); },
        [&] {
            // A refund of 8 after the accepted 5 on a 12.5 payment is refused as call 5.
            return channel_order({{"PJFBZ00", "1"}, {"PTKDDH0", paid}, {"PJFJE00", -8.0}});
        },
        [&] {
            // Calls 6 to 8 carry amount 0 against existing orders and are accepted. Call 9 names
            // an unknown original and is refused.
            return channel_order({{"PTKDDH0", paid}, {"PJFJE00", 0.0}, {"PFKTM00", ""}});
        },
        [&] {
            return channel_order({{"PJKLXBH", 10.0}, {"PTKDDH0", paid}, {"PJFJE00", 0.0}});
        },
        [&] {
            return channel_order({{"PJFBZ00", "1"}, {"PTKDDH0", refund}, {"PJFJE00", 0.0}});
        },
        [] {
            return channel_order({{"PTKDDH0", "NOSUCH"}});
        },
        [] {
            // Call 10 uses another channel code and way 25 and is accepted. Calls 11 to 15 each
            // change one input and are all refused.
            return channel_order({{"PZFQDBM", "yjpay"}, {"PZFFS00", 25.0}});
        },
        [] {
            return channel_order({{"PJKLXBH", 12345.0}});
        },
        [] {
            return channel_order({{"PMZZYBZ", "2"}});
        },
        [] {
            return channel_order({{"PJFBZ00", "x"}});
        },
        [] {
            return channel_order({{"PJFJE00", 0.0}});
        },
        [] {
            return channel_order({{"PBRID00", 999.0}});
        },
        [] {
            return channel_order({{"PJKLXBH", 5.0},
                                  {"PMZZYBZ", "1"},
                                  {"PZYGHID", 6002.0},
                                  {"PZYHGHH", "ZY2024002"},
                                  {"PYJDH00", 700001.0}},
                                 "SP_ZY_PAY_YNZFRZ");
        },
        [] { return wristband("SP_ZY_WDFCTK_JKRZ00", {}); },
        [&] {
            // `WD` plus today plus 1 is the number that the wristband registration of call 17 is
            // expected to receive. Call 18 confirms it.
            return wristband("SP_ZY_WDFCTK_JKQR00", {{"PDDLSH0", "WD" + today + "1"}});
        },
        [&] {
            // The same confirmation with stay 6001 instead of 6002 is refused as call 19.
            return wristband("SP_ZY_WDFCTK_JKQR00",
                             {{"PDDLSH0", "WD" + today + "1"}, {"PZYGHID", 6001.0}});
        },
        [] {
            return wristband("SP_ZY_WDFCTK_JKQR00", {{"PDDLSH0", "WDNOSUCH"}});
        },
        [] {
            return wristband("SP_ZY_WDFCTK_JKRZ00", {{"PZYGHID", 6009.0}});
        },
        [] {
            return wristband("SP_ZY_WDFCTK_JKRZ00", {{"PBRID00", 100002.0}});
        },
        [] {
            // Call 23 pairs stay 6001, the one whose `CYRQ00` was set above, with patient 100002,
            // and is expected to be refused. Call 24 is refused as well, because its `PCJBM00` is
            // a blank.
            return wristband("SP_ZY_WDFCTK_JKRZ00", {{"PZYGHID", 6001.0}, {"PBRID00", 100002.0}});
        },
        [] {
            return wristband("SP_ZY_WDFCTK_JKRZ00", {{"PCJBM00", " "}});
        },
        [] {
            // These calls declare no outputs, so success gives an empty list, which the refusal
            // check counts as accepted. Stay 6009, which is unknown, must throw (call 28).
            return Call{"SP_ZY_SCQROVMWDH",
                        {{"PZYGHID", 0.0}, {"PZYHGHH", "ZY2024001"}, {"PCZY000", 1002.0}},
                        {}};
        },
        [] {
            return Call{"SP_ZY_SCQROVMWDH", {{"PZYGHID", 6002.0}, {"PCZY000", 1002.0}}, {}};
        },
        [] {
            return Call{"SP_ZY_SCQROVMWDH", {{"PZYGHID", 6001.0}, {"PCZY000", 1001.0}}, {}};
        },
        [] {
            return Call{"SP_ZY_SCQROVMWDH", {{"PZYGHID", 6009.0}}, {}};
        },
        [] { return platform_booking("SP_TESSEL_YJJPTJK", {}); },
        [] {
            return platform_booking(
                "SP_JKT_YJJYCCZ",
                {{"PBRID00", 0.0}, {"PCARDNO", "IC0100001"}, {"PINCS00", "20|JK7"}});
        },
        [] {
            return platform_booking("SP_TESSEL_YJJYCCZ",
                                    {{"PMZZYBZ", "1"}, {"PINCS00", "300|PT002"}});
        },
        [] {
            return platform_booking("SP_JKT_YJJPTJK", {{"PINCS00", "1|JK8"}});
        },
        [] {
            return platform_booking("SP_TESSEL_YJJPTJK", {{"PBRID00", 999.0}});
        },
        [] {
            return platform_booking("SP_TESSEL_YJJPTJK", {{"PCARDNO", "NOCARD"}});
        },
        [] {
            return platform_booking("SP_TESSEL_YJJPTJK", {{"PCARDNO", "KM0100002"}});
        },
        [] {
            return platform_booking("SP_TESSEL_YJJPTJK", {{"PINCS00", "-5|PT009"}});
        },
        [] {
            return platform_booking("SP_TESSEL_YJJPTJK", {{"PINCS00", "5"}});
        },
        [] {
            return platform_booking("SP_JKT_YJJPTJK", {{"PMZZYBZ", "1"},
                                                       {"PBRID00", 100002.0},
                                                       {"PCARDNO", "KM0100002"},
                                                       {"PINCS00", "5|PT010"}});
        },
        [] {
            return platform_booking("SP_TESSEL_YJJPTJK",
                                    {{"PMZZYBZ", "9"}, {"PINCS00", "5|PT011"}});
        },
        [] { return platform_booking("SP_TESSEL_YJJPTJK", {}); },
    };
    // The calls that must be refused or fail, by position: a wrong verdict
    // on both databases alike would otherwise pass.
    const std::set<std::size_t> refused = {1,  5,  9,  11, 12, 13, 14, 15, 19, 20, 21, 22,
                                           23, 24, 28, 33, 34, 35, 36, 37, 38, 39, 40};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call call = calls[i]();
        SCOPED_TRACE("call " + std::to_string(i) + ": " + call.procedure);
        const std::vector<std::string> expected = run(sqlite_, call);
        EXPECT_EQ(run(pg_, call), expected);
        // A call counts as failed when it threw, or when its first output reports `PZXZT00` 0.
        // This holds for every call here that declares outputs.
        const bool failed =
            !expected.empty() && (expected.front() == "failed" || expected.front() == "PZXZT00=0");
        EXPECT_EQ(failed, refused.count(i) > 0) << ::testing::PrintToString(expected);
    }
    for (const char* name :
         {"BM_ZFRZ00", "ZY_WDFCTK", "ZY_BRWDH0", "BM_YJJLS0", "SF_BRZHXX", "ZY_YJJZH0"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table(pg_, name), table(sqlite_, name));
    }
    // The field rows, but for the time stamps.
    const std::string fields =
        "select DDLSH0, CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, MXID00, XML000, JKFHZ0 "
        "from BM_ZFRZMX where ZDBM00<>'timeStamp' order by DDLSH0, CSLXMC, MXID00";
    EXPECT_EQ(select(pg_, fields), select(sqlite_, fields));
    // What the sequence made, so that both cannot be wrong together.
    EXPECT_EQ(select(pg_, "select VALUE0 from BM_ZFRZMX where DDLSH0=:o and ZDBM00='orderId'",
                     {{"o", refund}}),
              (Rows{{"PT9"}}));
    EXPECT_EQ(select(pg_, "select WDH000 from ZY_BRWDH0 order by ZYID00"),
              (Rows{{"WD00000001"}, {"WD00000002"}}));
    // 100.5 from call 29, plus 20 from call 30 booked through card IC0100001, plus 1 from call 32
    // gives 121.5. Call 31 uses `PMZZYBZ` 1, and the refused bookings add nothing.
    EXPECT_EQ(select(pg_, "select ZHYE00 from SF_BRZHXX where BRID00=100001"), (Rows{{"121.5"}}));
}

// ---- the statement reconciliation's matching ------------------------------------------

Call matching(const char* procedure, const std::string& serial, const std::string& kind,
              const std::string& date = "20240305", double method = 28,
              const std::string& side = "0") {
    // A reconciliation run on its header's serial. The defaults are date 20240305, way 28 and side
    // "0", which match the headers seeded below.
    return Call{procedure,
                {{"PDZLSH0", serial},
                 {"PDZLX00", kind},
                 {"PDZRQ00", date},
                 {"PZFFS00", method},
                 {"PMZZYBZ", side}},
                {{"PZXZT00", HISDB_FLOAT}, {"PERRMSG", HISDB_TEXT}}};
}

// The hospital's journal and a few reconciliation runs, the same on both
// databases; the matching answers and writes alike: the platform's serial
// first, the hospital's after, a journal row given once, amounts to the fen,
// the day's unmatched journal rows, and every refusal.
TEST_F(ReferenceHisPair, StatementMatchingAnswersAndWritesAlike) {
    // The hospital's journal gives serial, kind, account type, card, channel, amount, platform
    // serial and time. J5 falls on the previous day, J6 has no platform serial, J7 is a refund,
    // and J8 belongs to the JK channel.
    const char* journal[] = {
        "('J1','CZ','01','K1','TS',50,'P1','2024-03-05 09:00:00')",
        "('J2','CZ','01','K2','TS',30,'P2','2024-03-05 09:10:00')",
        "('J3','CZ','01','K3','TS',20,'P3','2024-03-05 09:20:00')",
        "('J4','CZ','02','K4','TS',40,'P4','2024-03-05 09:30:00')",
        "('J5','CZ','01','K5','TS',10,'P5','2024-03-04 23:59:00')",
        "('J6','CZ','01','K6','TS',7,'','2024-03-05 10:00:00')",
        "('J7','TK','01','K7','TS',-15,'P7','2024-03-05 11:00:00')",
        "('J8','CZ','02','K8','JK',12.34,'P8','2024-03-05 12:00:00')",
    };
    // serial, id, platform serial, hospital serial, amount
    const char* lines[] = {
        "('R1',1,'P1','J1',50)", "('R1',2,'P2','J2',35)", "('R1',3,'P1','',50)",
        "('R1',4,'P9','',20)",   "('R1',5,'','J6',7)",    "('R1',6,'P5','',10)",
        "('R1',7,'P4','',40)",   "('R2',8,'P7','',-15)",  "('R3',9,'P8','',12.34)",
    };
    // The same journal, lines and headers are written to both databases, so every difference below
    // comes from the procedures.
    for (hisdb* db : {sqlite_, pg_}) {
        for (const char* row : journal) {
            db::exec(db, std::string("insert into BM_YJJLS0 (JYLSH0, JYLX00, ZHLX00, KH0000, "
                                     "QDLX00, JYJE00, WBDDH0, JYSJ00) values ") + row);
        }
        for (const char* row : lines) {
            db::exec(db, std::string("insert into SF_SSTMX0 (DZLSH0, ID0000, PTLSH0, DDLSH0, "
                                     "JYJE00) values ") + row);
        }
        // Seven headers for the same day, kind and way. Each run below changes a single input
        // against its header.
        for (const char* serial : {"R1", "R2", "R3", "R4", "R5", "R6", "R7"}) {
            db::exec(db, std::string("insert into SF_SSTDZ0 (DZLSH0, DZRQ00, DZLX00, JYLSH0, "
                                     "CARDNO, CZJE00, JYLX00, ZDBH00, CLJGDM, DZJYZS, DZMC00, "
                                     "MZZYBZ) values ('") +
                                 serial + "', '20240305', '02', '无', '无', 0, '28', '无', '0', "
                                          "1, '区域预交金', '0')");
        }
        // The seed transaction is committed before any run, so what a run writes or undoes starts
        // from committed data.
        db::exec(db, "COMMIT");
    }
    const std::vector<Call> calls = {
        matching("SP_SF_TESSEL_DZ", "R1", "02"),
        matching("SP_SF_TESSEL_DZ", "R1", "02"),
        matching("SP_SF_TESSEL_DZ", "R2", "01", "2024-03-05"),
        matching("SP_SF_JKT_DZ", "R3", "02", "20240305", 26, ""),
        matching("SP_SF_TESSEL_DZ", "NOSUCH", "02"),
        matching("SP_SF_TESSEL_DZ", "R4", "03"),
        matching("SP_SF_TESSEL_DZ", "R5", "02", "20240305", 26),
        matching("SP_SF_TESSEL_DZ", "R6", "02", "2024/03/05"),
        matching("SP_SF_TESSEL_DZ", "R7", "02", "20240305", 28, "2"),
    };
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        const std::vector<std::string> expected = run(sqlite_, calls[i]);
        EXPECT_EQ(run(pg_, calls[i]), expected);
        // Entry 1 is `PERRMSG`. A call that threw would leave only "failed", and `at(1)` would
        // then throw and fail the test.
        messages.push_back(expected.at(1));
    }
    for (const char* name : {"SF_SSTMX0", "SF_SSTDZ0"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table(pg_, name), table(sqlite_, name));
    }
    // What they agree on, so that both cannot be wrong together.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "PERRMSG=对账完成:平台明细7笔,相符3笔,金额不符1笔,平台有医院无3笔,"
                            "医院有平台无1笔",
                            "PERRMSG=对账流水号[R1]已对账",
                            "PERRMSG=对账完成:平台明细1笔,相符1笔,金额不符0笔,平台有医院无0笔,"
                            "医院有平台无0笔",
                            "PERRMSG=对账完成:平台明细1笔,相符1笔,金额不符0笔,平台有医院无0笔,"
                            "医院有平台无0笔",
                            "PERRMSG=对账流水号[NOSUCH]不存在",
                            "PERRMSG=对账类型[03]无效",
                            "PERRMSG=支付方式[26]与对账平台不符",
                            "PERRMSG=对账日期[2024/03/05]无效",
                            "PERRMSG=门诊住院标志[2]无效",
                        }));
    EXPECT_EQ(select(pg_, "select ID0000, DZZT00, YYLSH0 from SF_SSTMX0 where DZLSH0='R1' "
                          "order by ID0000"),
              (Rows{{"1", "1", "J1"},
                    {"2", "2", "J2"},
                    {"3", "3", ""},
                    {"4", "3", ""},
                    {"5", "1", "J6"},
                    {"6", "1", "J5"},
                    {"7", "3", ""}}));
    // `CLJGDM` 1 holds the three platform-only lines, 2 holds J3 (P3, 20) as the hospital-only
    // entry with amount −20, and 3 holds the difference of 5 on P2.
    EXPECT_EQ(select(pg_, "select CLJGDM, JYLSH0, CZJE00 from SF_SSTDZ0 where DZLSH0='R1' and "
                          "CLJGDM<>'0' order by CLJGDM, JYLSH0"),
              (Rows{{"1", "P1", "50"},
                    {"1", "P4", "40"},
                    {"1", "P9", "20"},
                    {"2", "P3", "-20"},
                    {"3", "P2", "5"}}));
}

// ---- the insurance side's desk registration ------------------------------------

// Runs each call on both databases, which must answer alike; SQLite's
// answers.
std::vector<std::vector<std::string>> run_alike(hisdb* sqlite, hisdb* pg,
                                                const std::vector<Call>& calls) {
    // SQLite's outputs are the expected ones. The trace names the call's position and procedure,
    // so a mismatch can be found in the list.
    std::vector<std::vector<std::string>> answers;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + ": " + calls[i].procedure);
        const std::vector<std::string> expected = run(sqlite, calls[i]);
        EXPECT_EQ(run(pg, calls[i]), expected);
        answers.push_back(expected);
    }
    return answers;
}

Call desk_registration(std::map<std::string, Value> changes) {
    // The defaults describe an insured patient whose identity number, card and insurer id match
    // the desk registration form's own test.
    std::map<std::string, Value> in = {
        {"P_ZDBH00", "ZD-07"},      {"P_FZXBH0", "DD|4101"},
        {"P_CARDNO", "YB0001"},     {"P_ID0000", "P77"},
        {"P_SFZHAO", "410100198003061234"},
        {"P_XMING0", "周五"},       {"P_XBIE00", "1"},
        {"P_BRNL00", "44"},         {"P_RYLB00", "在职"},
        {"P_CSRQ00", "1980-03-06"}, {"P_FZXMC0", "郑州"},
        {"P_GZDWMC", ""},           {"P_GRZHYE", "12.5"},
        {"P_LXDH00", "13800000000"}, {"P_BYRC00", ""}};
    for (auto& [name, value] : changes) in[name] = value;
    // Both outputs are text. `P_BYCC00` carries the new patient's id when the registration
    // succeeds.
    return Call{"SP_SST_MZ_DAXXDJ_YKT",
                {in.begin(), in.end()},
                {{"P_ERRMSG", HISDB_TEXT}, {"P_BYCC00", HISDB_TEXT}}};
}

// Registrations of insured patients at the desk, new ones with and without a
// sex, one registered already, and those without a name or identity number:
// both databases answer and register alike.
TEST_F(ReferenceHisPair, DeskRegistrationAnswersAndWritesAlike) {
    // Call 0 is new; call 1 is new with no sex and its own identity number and card. Call 2
    // repeats call 0's identity number with card YB0003. Calls 3 and 4 lack the name or the
    // identity number.
    const std::vector<Call> calls = {
        desk_registration({}),
        desk_registration({{"P_SFZHAO", "410100199001010022"}, {"P_XBIE00", ""},
                           {"P_CARDNO", "YB0002"}}),
        desk_registration({{"P_CARDNO", "YB0003"}}),
        desk_registration({{"P_XMING0", ""}}),
        desk_registration({{"P_SFZHAO", ""}}),
    };
    const auto answers = run_alike(sqlite_, pg_, calls);
    for (const char* name : {"BM_BRXXB0", "IC_YHXX00"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table(pg_, name), table(sqlite_, name));
    }
    // What the calls made, so that both cannot be wrong together.
    const std::string first = select(pg_, "select max(BRID00) - 1 from BM_BRXXB0")[0][0];
    EXPECT_EQ(answers[0], (std::vector<std::string>{"P_ERRMSG=", "P_BYCC00=" + first}));
    // Call 2 is refused with a message that names call 0's patient, and it returns no id.
    EXPECT_EQ(answers[2], (std::vector<std::string>{
                              "P_ERRMSG=身份证号已建档,病人ID:" + first, "P_BYCC00="}));
    EXPECT_EQ(answers[3],
              (std::vector<std::string>{"P_ERRMSG=姓名和身份证号不能为空", "P_BYCC00="}));
    // Call 0's patient has one active card row, YB0001 with state 1. The refused call 2 added no
    // card YB0003.
    EXPECT_EQ(select(pg_, "select ICKH00, ZT0000 from IC_YHXX00 where BRID00=:p",
                     {{"p", first}}),
              (Rows{{"YB0001", "1"}}));
}

// ---- the insurance side's outpatient resend ---------------------------------------

Call fee_list(std::map<std::string, Value> changes) {
    // The defaults describe settlement 990001 of patient 100001 under registration MZ97001,
    // insurer 省医保.
    std::map<std::string, Value> in = {{"AD_BRID00", 100001.0}, {"AD_JFLBID", 2.0},
                                       {"AS_GHH000", "MZ97001"}, {"AS_YBMC00", "省医保"},
                                       {"AD_JZDH00", 990001.0},  {"as_BFSYB0", 1.0}};
    for (auto& [name, value] : changes) in[name] = value;
    return Call{"SP_SF_MZSF00_YBJK00",
                {in.begin(), in.end()},
                {{"AD_ID0000", HISDB_FLOAT}, {"AS_YHMSG0", HISDB_TEXT}, {"AS_SYSMSG", HISDB_TEXT}}};
}

// The fee lists of self-pay settlements prepared for their resend, and the
// refusals (another patient's, a reversed one, one without fee lines): both
// databases answer and prepare alike.
TEST_F(ReferenceHisPair, OutpatientFeeListAnswersAndWritesAlike) {
    // Settlement 990001 has two fee lines and 990002 has none. 990004 has one line but a nonzero
    // `CXJZDH`.
    for (hisdb* db : {sqlite_, pg_}) {
        db::exec(db,
                 "insert into SF_JZB000 (JZDH00, BRID00, JZRQ00, FBBH00, CXJZDH) values "
                 "(990001, 100001, '2024-03-05 09:30:00', 1, 0), "
                 "(990002, 100001, '2024-03-05 10:00:00', 1, 0), "
                 "(990004, 100001, '2024-03-05 10:30:00', 1, 990009)");
        db::exec(db,
                 "insert into SF_MZFYMX (JZDH00, MXXH00, XMBH00, XMMC00, XMDW00, XMSL00, XMDJ00, "
                 "XMJE00) values (990001, 1, 'F001', '门诊诊查费', NULL, 1, 10, 10), "
                 "(990001, 2, 'Y002', '阿莫西林胶囊', '盒', 2, 12.5, 25), "
                 "(990004, 1, 'F002', '血常规', '次', 1, 20, 20)");
    }
    // Calls 0 and 1 prepare 990001 under two insurer names. Calls 2 to 4 are refused: another
    // patient, the reversed 990004, and 990002 without lines.
    const std::vector<Call> calls = {
        fee_list({}),
        fee_list({{"AS_YBMC00", "省医保台江分中心"}}),
        fee_list({{"AD_BRID00", 100002.0}}),
        fee_list({{"AD_JZDH00", 990004.0}}),
        fee_list({{"AD_JZDH00", 990002.0}}),
    };
    const auto answers = run_alike(sqlite_, pg_, calls);
    EXPECT_EQ(table(pg_, "BM_SFCFMX_TEMP00"), table(sqlite_, "BM_SFCFMX_TEMP00"));
    // What the calls made, so that both cannot be wrong together.
    EXPECT_EQ(answers[1],
              (std::vector<std::string>{"AD_ID0000=2", "AS_YHMSG0=", "AS_SYSMSG="}));
    EXPECT_EQ(answers[2], (std::vector<std::string>{
                              "AD_ID0000=0", "AS_YHMSG0=结账单[990001]不存在", "AS_SYSMSG="}));
    EXPECT_EQ(answers[3], (std::vector<std::string>{
                              "AD_ID0000=0", "AS_YHMSG0=结账单[990004]已冲销", "AS_SYSMSG="}));
    EXPECT_EQ(answers[4], (std::vector<std::string>{
                              "AD_ID0000=0", "AS_YHMSG0=结账单[990002]没有收费明细",
                              "AS_SYSMSG="}));
    // Both accepted lists copy both fee lines of 990001, and each row keeps the insurer name its
    // call passed.
    EXPECT_EQ(select(pg_, "select ID0000, MXXH00, XMBH00, YBMC00 from BM_SFCFMX_TEMP00 "
                          "order by ID0000, MXXH00"),
              (Rows{{"1", "1", "F001", "省医保"},
                    {"1", "2", "Y002", "省医保"},
                    {"2", "1", "F001", "省医保台江分中心"},
                    {"2", "2", "Y002", "省医保台江分中心"}}));
}

// Two desks top up one patient's prepaid account at the same moment: the
// second booking waits for the first and adds to the balance it left, so the
// balance stays the sum of the account's journal. (Reading the balance
// without a lock lost the first top-up once both had committed.)
TEST(ReferenceHisPrepaid, TopUpsAtTwoDesksAtOnceBothReachTheBalance) {
    std::string why_not;
    // This test needs PostgreSQL only, since SQLite has no second concurrent writer to compare.
    auto database = pg_testing::reference_database(why_not);
    if (!database) GTEST_SKIP() << why_not;
    // Two separate libpq connections act as the two desks, each in its own transaction.
    PGconn* first = PQconnectdb(database->uri().c_str());
    PGconn* second = PQconnectdb(database->uri().c_str());
    ASSERT_EQ(PQstatus(first), CONNECTION_OK) << PQerrorMessage(first);
    ASSERT_EQ(PQstatus(second), CONNECTION_OK) << PQerrorMessage(second);
    // Returns the first value of the first row, an empty text for a statement without rows, or the
    // connection's error message when the statement fails.
    auto run = [](PGconn* c, const std::string& sql) {
        PGresult* r = PQexec(c, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        std::string value = status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) value = PQerrorMessage(c);
        PQclear(r);
        return value;
    };
    // The top-up is called as a set-returning function with named arguments on card IC0100002, the
    // account of patient 100002. Only its return code is selected.
    auto top_up = [](const char* amount, const char* order) {
        return std::string("select OUT_RETCODE from SP_PAY_YJJ_ZHCZ(IN_CARDNO => 'IC0100002', "
                           "IN_ACCOUNTTYPE => '01', IN_AMOUNT => '") +
               amount + "', IN_OUTRECHARGENO => '" + order + "')";
    };
    // The first desk's transaction already holds the account row when the
    // second desk's booking starts and reads the balance; the first then
    // books and commits while the second waits to write.
    run(first, "BEGIN");
    // `FOR SHARE` still lets the second desk read the row but makes its write wait until the first
    // transaction ends.
    run(first, "select BRID00 from SF_BRZHXX where BRID00=100002 for share");
    // `PQsendQuery` returns as soon as the whole BEGIN, top-up, COMMIT string has been sent, so
    // the first connection can go on while the second blocks.
    ASSERT_EQ(PQsendQuery(second, ("BEGIN; " + top_up("20", "DESK2-0001") + "; COMMIT").c_str()), 1);
    PQflush(second);
    // The pause gives the second desk time to start its booking, read the balance and block on the
    // row before the first desk books.
    run(first, "select pg_sleep(0.3)");
    EXPECT_EQ(run(first, top_up("10", "DESK1-0001")), "00");
    run(first, "COMMIT");
    std::vector<std::string> codes;
    // Results are drained until `PQgetResult` returns null. BEGIN and COMMIT bring no rows, so
    // only the top-up adds a code.
    while (PGresult* r = PQgetResult(second)) {
        if (PQresultStatus(r) == PGRES_TUPLES_OK) codes.push_back(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    EXPECT_EQ(codes, std::vector<std::string>{"00"});
    // 20 from the second desk and 10 from the first make 30.00, both as the balance and as the sum
    // of the account's journal.
    EXPECT_EQ(run(first, "select ZHYE00::numeric(12,2)::text from SF_BRZHXX where BRID00=100002"),
              "30.00");
    EXPECT_EQ(run(first, "select sum(JYJE00)::numeric(12,2)::text from BM_YJJLS0 where BRID00=100002"),
              "30.00");
    PQfinish(first);
    PQfinish(second);
}

}  // namespace
