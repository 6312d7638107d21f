// The hospital's database as hosts have it: a file several desks write to at
// once, a copy opened read-only, a connection that lacks the host's database
// functions or one of its procedures. Whatever stops a payment, the cashier
// is told why in the database's own words, and no desk finds the database
// locked while another desk's payer is still paying.
#include <string>

#include "platform_peer.h"
#include "vendor_dispatch_fixture.h"

namespace flows {
namespace {

class HostDatabaseDay : public VendorDay {
  protected:
    void SetUp() override {
        VendorDay::SetUp();
        // The hospital's database is a file on this machine.
        hisdb_close(db_);
        db_ = nullptr;
        file_ = (host_ / "his.db").string();
        ASSERT_EQ(hisdb_open(("sqlite:" + file_).c_str(), &db_), HISDB_OK);
        refhis::install(db_);
        setting("PAY_Virtual_Open", "Y");
        route("JKZLPAY");
    }
    void TearDown() override {
        if (other_ != nullptr) hisdb_close(other_);
        VendorDay::TearDown();
    }
    // Another connection to the same file: another desk, or the same desk
    // opened another way.
    hisdb* desk(const std::string& uri_suffix = "", bool routines = true) {
        EXPECT_EQ(hisdb_open(("sqlite:" + file_ + uri_suffix).c_str(), &other_), HISDB_OK)
            << hisdb_open_errmsg();
        if (routines) refhis::register_routines(other_);
        return other_;
    }

    // The platform answers that the payer is still paying, then, after
    // `waits` more such answers to the polling form, that the order is paid.
    void payer_still_paying(paxtide::testing::PlatformPeer& platform, int waits) {
        platform.reply("GET /Hos-faceToface/pay/ping.do", "SUCCESS");
        platform.reply("POST /Hos-faceToface/pay/payFaceToFace.do",
                       "<Resp><RespCode>-2</RespCode><RespMessage>用户支付中</RespMessage></Resp>");
        for (int i = 0; i < waits; ++i)
            platform.reply("POST /Hos-faceToface/pay/orderDetail.do",
                           "<Resp><RespCode>10000</RespCode><TradeResult>-1</TradeResult></Resp>");
        platform.reply("POST /Hos-faceToface/pay/orderDetail.do",
                       "<Resp><RespCode>10000</RespCode><TradeResult>1</TradeResult>"
                       "<TradeState>SUCCESS</TradeState></Resp>");
        setting("PAY_Virtual_Open", "N");
        setting("serveraddr", platform.url(""));
    }

    std::string file_;
    hisdb* other_ = nullptr;
};

// The host's connection lacks the database function that routes an order:
// the call fails before anything is registered, saying which.
TEST_F(HostDatabaseDay, MissingDatabaseFunctionIsNamedInTheMessage) {
    hisdb* installed = db_;
    db_ = desk("", false);  // the file's tables, none of the host's functions
    const auto out = pay();
    db_ = installed;
    EXPECT_EQ(out.result, -1);
    EXPECT_NE(output(out, "PERRMSG").find("no such function: SF_SF_PAYLX0"), std::string::npos)
        << output(out, "PERRMSG");
    EXPECT_EQ(output(out, "PReCode"), "fail");
    // The day log has it, whatever Log_Open says.
    EXPECT_NE(payment_log().find("no such function: SF_SF_PAYLX0"), std::string::npos);
}

// A procedure the host does not have, and a database file the host opened
// read-only: the registration fails with the database's own words.
TEST_F(HostDatabaseDay, RegistrationThatCannotRunSaysWhy) {
    ASSERT_EQ(hisdb_register_procedure(db_, "SP_SF_PAY_YNZFRZ", nullptr, nullptr), HISDB_OK);
    close_next_message();
    auto out = pay();
    EXPECT_EQ(out.result, 100);
    EXPECT_NE(output(out, "PERRMSG").find("procedure SP_SF_PAY_YNZFRZ not found"),
              std::string::npos)
        << output(out, "PERRMSG");

    refhis::register_routines(db_);
    hisdb_close(db_);
    db_ = nullptr;
    ASSERT_EQ(hisdb_open(("sqlite:file:" + file_ + "?mode=ro").c_str(), &db_), HISDB_OK)
        << hisdb_open_errmsg();
    refhis::register_routines(db_);
    close_next_message();
    out = pay();
    EXPECT_EQ(out.result, 100);
    EXPECT_NE(output(out, "PERRMSG").find("readonly database"), std::string::npos)
        << output(out, "PERRMSG");
}

// While one desk's payer is still paying (the polling form waits), another
// desk pays on the same database: the first desk's records are committed
// before it waits, so the second desk's payment goes through at once.
TEST_F(HostDatabaseDay, AnotherDeskPaysWhileAPayerIsStillPaying) {
    paxtide::testing::PlatformPeer platform;
    payer_still_paying(platform, 1);
    hisdb* second = desk();
    std::string second_desk;
    scenario().op().when_shown("TFrmPayWaiting").after(1000).run(
        "the next desk pays", [&](ui::Form&) {
            db::Query q(second);
            try {
                q.set_sql("update BM_TYZD00 set MC0000=MC0000 where BH0000='serveraddr'");
                q.exec();
                db::exec(second, "COMMIT");
                second_desk = "paid";
            } catch (const std::exception& e) {
                second_desk = e.what();
            }
        });
    const auto out = pay();
    EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
    EXPECT_EQ(second_desk, "paid");
}

// With the commit left to the host ("N"), the host owns its transaction:
// nothing of it is committed before the wait.
TEST_F(HostDatabaseDay, HostThatCommitsItselfKeepsItsTransaction) {
    paxtide::testing::PlatformPeer platform;
    payer_still_paying(platform, 0);
    hisdb* second = desk();
    std::string seen = "not looked";
    scenario().op().when_shown("TFrmPayWaiting").after(1000).run(
        "another desk looks", [&](ui::Form&) {
            db::Query q(second);
            q.set_sql("select count(*) as N from BM_ZFRZ00");
            q.open();
            seen = q.field("N").as_string();
            q.close();
            db::exec(second, "Rollback");
        });
    const auto out = pay({{"PCOMMIT", "N"}});
    EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
    EXPECT_EQ(seen, "0") << "the order was committed before the host said so";
}

}  // namespace
}  // namespace flows
