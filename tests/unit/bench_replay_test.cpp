// The benchmark's floor must do the payment's database work again: its
// registration draws a new order number on every run (a sequence never hands
// one out twice), and what the payment then wrote to its own order has to
// reach the new one. A replay that quietly updates nothing would make the
// library look slower than it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "db_trace.h"
#include "hisdb.h"
#include "physical_floor.h"

namespace {

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host's own connection, lent to the port: the physical floor
        // runs its statements on it directly.
        ASSERT_EQ(sqlite3_open(":memory:", &host_), SQLITE_OK);
        ASSERT_EQ(hisdb_adopt_sqlite(host_, &db_), HISDB_OK);
        exec("create table ORDERS (DDLSH0 varchar(20) primary key, STATE varchar(10))");
        exec("create table ACCOUNT (BRID00 integer, BALANCE numeric)");
        exec("insert into ACCOUNT values (1, 0)");
        EXPECT_EQ(column("select SQ_ORDERS.NextVal from dual"), std::vector<std::string>{"1"});
        exec("COMMIT");
        ASSERT_EQ(hisdb_register_procedure(db_, "SP_REGISTER", register_order, nullptr), HISDB_OK);
    }
    void TearDown() override {
        hisdb_close(db_);
        sqlite3_close(host_);
    }

    void exec(const std::string& sql) {
        ASSERT_EQ(hisdb_exec(db_, sql.c_str()), HISDB_OK) << sql << ": " << hisdb_errmsg(db_);
    }
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> out;
        hisdb_stmt* st = nullptr;
        EXPECT_EQ(hisdb_prepare(db_, sql.c_str(), &st), HISDB_OK) << hisdb_errmsg(db_);
        while (hisdb_step(st) == HISDB_ROW) out.emplace_back(hisdb_column_text(st, 0));
        hisdb_finalize(st);
        return out;
    }

    // A payment as the library makes it: register, then mark its own order.
    void pay() {
        hisdb_params* p = hisdb_params_new();
        hisdb_params_set_double(p, "PJFJE00", HISDB_IN, 12.5);
        hisdb_params_declare(p, "PDDLSH0", HISDB_OUT, HISDB_TEXT);
        hisdb_params_declare(p, "PBALANCE", HISDB_OUT, HISDB_FLOAT);
        ASSERT_EQ(hisdb_call(db_, "SP_REGISTER", p), HISDB_OK) << hisdb_errmsg(db_);
        const std::string serial = hisdb_params_text(p, "PDDLSH0");
        hisdb_params_free(p);
        hisdb_stmt* st = nullptr;
        ASSERT_EQ(hisdb_prepare(db_, "update ORDERS set STATE='paid' where DDLSH0=:d", &st),
                  HISDB_OK);
        hisdb_bind_text(st, "d", serial.c_str());
        EXPECT_EQ(hisdb_step(st), HISDB_DONE);
        hisdb_finalize(st);
        exec("COMMIT");
    }

    static int register_order(hisdb* db, hisdb_params* p, void*) {
        hisdb_stmt* st = nullptr;
        if (hisdb_prepare(db, "select SQ_ORDERS.NextVal from dual", &st) != HISDB_OK) return HISDB_ERROR;
        hisdb_step(st);
        const std::string serial = "2026" + std::string(hisdb_column_text(st, 0));
        hisdb_finalize(st);
        if (hisdb_prepare(db, "insert into ORDERS values (:d, 'new')", &st) != HISDB_OK) return HISDB_ERROR;
        hisdb_bind_text(st, "d", serial.c_str());
        hisdb_step(st);
        hisdb_finalize(st);
        hisdb_exec(db, "update ACCOUNT set BALANCE = BALANCE + 12.5 where BRID00 = 1");
        if (hisdb_prepare(db, "select BALANCE from ACCOUNT where BRID00 = 1", &st) != HISDB_OK) return HISDB_ERROR;
        hisdb_step(st);
        hisdb_params_set_double(p, "PBALANCE", HISDB_OUT, hisdb_column_double(st, 0));
        hisdb_finalize(st);
        hisdb_params_set_text(p, "PDDLSH0", HISDB_OUT, serial.c_str());
        return HISDB_OK;
    }

    hisdb* db_ = nullptr;
    sqlite3* host_ = nullptr;
};

TEST_F(ReplayTest, FloorWritesToTheOrderItRegisteredAndMeetsTheSameDatabase) {
    bench::StateSnapshot snapshot(db_);
    std::vector<bench::TracedEvent> events;
    {
        bench::TraceRecorder recorder(db_);
        pay();
        events = recorder.events();
    }
    EXPECT_EQ(column("select DDLSH0 from ORDERS where STATE='paid'"),
              std::vector<std::string>{"20262"});
    snapshot.learn_changes();
    EXPECT_EQ(snapshot.changed_tables(), 3);  // ORDERS, ACCOUNT, the sequences
    EXPECT_EQ(bench::count_round_trips(events).total(), 3);  // call, update, COMMIT

    for (const char* serial : {"20263", "20264"}) {
        snapshot.restore();
        EXPECT_TRUE(column("select DDLSH0 from ORDERS").empty());
        EXPECT_EQ(column("select BALANCE from ACCOUNT"), std::vector<std::string>{"0"});
        ASSERT_NO_THROW(bench::replay(db_, events));
        EXPECT_EQ(column("select DDLSH0 || ':' || STATE from ORDERS"),
                  std::vector<std::string>{std::string(serial) + ":paid"});
    }
}

// The same through SQLite's own API, each text prepared once: the statements
// reach the order the replayed registration drew, and the recorded COMMIT
// ends the transaction the floor began.
TEST_F(ReplayTest, PhysicalFloorWritesToTheOrderItRegistered) {
    bench::StateSnapshot snapshot(db_);
    std::vector<bench::TracedEvent> events;
    {
        bench::TraceRecorder recorder(db_);
        pay();
        events = recorder.events();
    }
    snapshot.learn_changes();
    const auto floor = bench::sqlite_floor(host_);
    for (const char* serial : {"20263", "20264"}) {
        snapshot.restore();
        ASSERT_NO_THROW(bench::replay(db_, events, floor.get()));
        EXPECT_EQ(sqlite3_get_autocommit(host_), 1) << "the COMMIT ended the floor's transaction";
        EXPECT_EQ(column("select DDLSH0 || ':' || STATE from ORDERS"),
                  std::vector<std::string>{std::string(serial) + ":paid"});
    }
}

TEST_F(ReplayTest, FloorStopsWhenAProcedureAnswersOtherwise) {
    bench::StateSnapshot snapshot(db_);
    std::vector<bench::TracedEvent> events;
    {
        bench::TraceRecorder recorder(db_);
        pay();
        events = recorder.events();
    }
    // Without the restore the account is not where the payment found it.
    EXPECT_THROW(
        {
            try {
                bench::replay(db_, events);
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("PBALANCE"), std::string::npos) << e.what();
                throw;
            }
        },
        std::runtime_error);
}

}  // namespace
