// The in-hospital payment platform's exports and the regional prepaid
// platform's top-up and one-card recharge.
#include <map>
#include <string>
#include <vector>

#include "platform_client_fixture.h"

namespace flows {
namespace {

class PrepaidPlatformDay : public PlatformClientDay {
  protected:
    void prepaid(const std::string& key, const std::string& value) {
        setting(key, value, "福建预交金统一平台");
    }
    hisdesk::CallOutput book(const std::string& type, const std::string& side,
                             const std::string& in_data) {
        return call("His_Tessel_Public", {{"PXTDM00", "9.0"},
                                          {"PJKLXBH", type},
                                          {"PCZY000", "1001"},
                                          {"PCZYXM0", "收费员张三"},
                                          {"pCZYKS0", "12"},
                                          {"PBRID00", "100001"},
                                          {"PCARDNO", "IC0100001"},
                                          {"PMZZYBZ", side},
                                          {"pInData", in_data},
                                          {"PCOMMIT", "Y"}});
    }
    std::string prepaid_log() { return log_file("福建预交金统一平台日志", "Pay20240305.log"); }
};

TEST_F(PrepaidPlatformDay, SwitchedOffDoesNothingButLogTheRequest) {
    prepaid("Log_Open", "Y");
    const auto out = book("1", "0", "50|TS0001|");
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(output(out, "PReCode"), "99");
    const std::string log = prepaid_log();
    EXPECT_NE(log.find("接口请求参数:XTDM00=9.0 MZZYBZ=0 JKLXBH=1 COMMIT=Y CZY000=1001 "
                       "CZYXM0=收费员张三 CZYKS0=12 BRID00=100001 cardNo=IC0100001 "
                       "InData=50|TS0001|"),
              std::string::npos);
    EXPECT_EQ(log.find("获取操作员信息"), std::string::npos);
    EXPECT_EQ(count("BM_YJJLS0"), 0);
}

// "Y" selects the Tessel procedures, "M" the JKT ones; types 1004, 1013 and
// 1014 recharge the one-card, every other type tops the deposit up.
TEST_F(PrepaidPlatformDay, SwitchAndInterfaceTypeChooseTheProcedure) {
    struct Case {
        const char* open_mz;
        const char* open_zy;
        const char* type;
        const char* channel;  // BM_YJJLS0.QDLX00
        const char* kind;     // BM_YJJLS0.CZLX00
    };
    const std::vector<Case> cases = {
        {"Y", "N", "1", "TS", "PT"},
        {"N", "M", "1013", "JK", "YC"},
        {"M", "Y", "1004", "TS", "YC"},  // "Y" on either side wins
        {"M", "N", "1", "JK", "PT"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open_mz) + c.open_zy + c.type);
        prepaid("Open_MZ", c.open_mz);
        prepaid("Open_ZY", c.open_zy);
        const std::string platform_serial = "PS" + std::to_string(++serial);
        const auto out = book(c.type, "0", "50|" + platform_serial + "|");
        ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
        EXPECT_EQ(output(out, "PReCode"), "00");
        db::exec(db_, "Rollback");
        EXPECT_EQ(scalar("select QDLX00 || CZLX00 from BM_YJJLS0 where WBDDH0='" +
                         platform_serial + "'"),
                  std::string(c.channel) + c.kind);
    }
    EXPECT_EQ(scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"), "200");
}

TEST_F(PrepaidPlatformDay, RefusedBookingIsRolledBackWith99AndNoDialog) {
    prepaid("Open_MZ", "Y");
    ASSERT_EQ(book("1", "0", "50|PS1|").result, 0);
    const auto out = book("1", "0", "50|PS1|");  // the same platform serial again
    EXPECT_EQ(out.result, 99);
    EXPECT_EQ(output(out, "PReCode"), "06");
    EXPECT_FALSE(output(out, "PERRMSG").empty());
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"), "50");
}

// The in-hospital exports pay through the VM channel: the order is
// registered through the outpatient-named procedure on both sides, the
// channel answers (here from its simulation catalogue) and the payment is
// confirmed; a refusal is shown and rolled back.
TEST_F(PrepaidPlatformDay, InHospitalExportsPayThroughTheVmChannel) {
    struct Case {
        const char* name;
        const char* side;
        std::map<std::string, std::string> args;
    };
    const std::vector<Case> cases = {
        {"His_YN_PayPublic_MZ", "0", {{"PGHID00", "5001"}, {"PGHH000", "MZ20240305001"}}},
        {"His_YN_PayPublic_ZY", "1", {{"PZYID00", "6002"}, {"PZYH000", "ZY2024002"}}},
    };
    setting("PAY_Virtual_Open", "Y");
    for (const char* error : {"N", "Y"}) {
        setting("PAY_Virtual_Error", error);
        setting("PAY_Virtual_Query", error);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + error);
            std::map<std::string, std::string> args = {
                {"PXTDM00", "9.0"},    {"PJKLXBH", "4"},         {"PCZY000", "1001"},
                {"PCZYXM0", "收费员张三"}, {"pCZYKS0", "12"},        {"PBRID00", "100001"},
                {"PJFBZ00", "0"},      {"PZFFS00", "24"},        {"PZFFSMC", "微信扫码"},
                {"PJFJE00", "12.5"},   {"PJZDH00", "0"},         {"PYJDH00", "0"},
                {"PFKTM00", "134567890123456789"}, {"PTKDDH0", ""}, {"pInData", ""},
                {"PCOMMIT", "Y"}};
            args.insert(c.args.begin(), c.args.end());
            if (std::string(error) == "Y") close_next_message();
            const auto out = call(c.name, args);
            const std::string serial = output(out, "PDDLSH0");
            ASSERT_FALSE(serial.empty());
            db::exec(db_, "Rollback");
            EXPECT_EQ(order_value(serial, "MZZYBZ"), c.side);
            if (std::string(error) == "N") {
                EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
                EXPECT_EQ(output(out, "PReCode"), "success");
            } else {
                EXPECT_EQ(out.result, 100);
                EXPECT_EQ(output(out, "PReCode"), "fail");
                EXPECT_EQ(order_value(serial, "ZXZTBZ"), "0");
            }
        }
    }
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].caption, "门诊缴费失败!");
    EXPECT_EQ(messages()[0].message.rfind("门诊缴费业务处理错误:错误码：fail", 0), 0u);
}

// The registration stands, then its COMMIT fails: the money may move from
// here on, so the cashier gets the order serial with the failure code and
// the database's words, and the open work is rolled back, as the general
// payment export answers it.
TEST_F(PrepaidPlatformDay, ErrorAfterRegistrationKeepsTheSerialAndSaysWhy) {
    // A deferred constraint the registration breaks: checked only at COMMIT.
    db::exec(db_, "PRAGMA foreign_keys=ON");
    db::exec(db_,
             "create table order_audit (DDLSH0 text references audit_parent(DDLSH0) "
             "deferrable initially deferred)");
    db::exec(db_, "create table audit_parent (DDLSH0 text primary key)");
    db::exec(db_, "create trigger audit_order after insert on BM_ZFRZ00 begin "
                  "insert into order_audit values ('no such order'); end");
    db::exec(db_, "COMMIT");
    const auto out = call("His_YN_PayPublic_MZ",
                          {{"PXTDM00", "9.0"}, {"PJKLXBH", "4"}, {"PCZY000", "1001"},
                           {"PCZYXM0", "收费员张三"}, {"pCZYKS0", "12"}, {"PBRID00", "100001"},
                           {"PGHID00", "5001"}, {"PGHH000", "MZ20240305001"}, {"PJFBZ00", "0"},
                           {"PZFFS00", "24"}, {"PZFFSMC", "微信扫码"}, {"PJFJE00", "12.5"},
                           {"PFKTM00", "134567890123456789"}, {"PCOMMIT", "Y"}});
    EXPECT_EQ(out.result, -1);
    EXPECT_FALSE(output(out, "PDDLSH0").empty()) << "the serial, to look the order up";
    EXPECT_EQ(output(out, "PReCode"), "fail");
    EXPECT_NE(output(out, "PERRMSG").find("FOREIGN KEY"), std::string::npos)
        << output(out, "PERRMSG");
    EXPECT_EQ(count("BM_ZFRZ00"), 0) << "the registration was not rolled back";
}

}  // namespace
}  // namespace flows
