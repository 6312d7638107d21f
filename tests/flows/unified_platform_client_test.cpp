// The platform client library itself: its set-up, how it is found, loaded
// and released, a client that is missing or broken, and the bank terminal's
// settlement report of interface type 99.
#include <dlfcn.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform_client_fixture.h"

namespace flows {
namespace {

TEST_F(PlatformClientDay, SetupHandsTheClientItsServiceAndReportsByResultOnly) {
    setting("appid_ZY", "HOSP0001-ZY");
    struct Case {
        const char* export_name;
        std::string reply;
        int result;
        const char* appid;
    };
    const std::vector<Case> cases = {
        {"His_QroPay_Service", accepted("设置成功"), 0, "HOSP0001"},
        {"His_QroPay_Service_ZY", accepted("设置成功"), 0, "HOSP0001-ZY"},
        {"His_QroPay_Service", R"({"respCode":"900001","respMsg":"地址无效"})", -1, "HOSP0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.export_name + (" " + c.reply));
        client().reset();
        reply(c.reply);
        const auto out = set_up(c.export_name);
        EXPECT_EQ(out.result, c.result);
        // The outputs keep their initial values either way.
        EXPECT_EQ(output(out, "PReCode"), "999999");
        EXPECT_EQ(output(out, "PERRMSG"), "");
        ASSERT_EQ(calls(), 1);
        EXPECT_EQ(request(0),
                  std::string(R"({"transType":"hop.trade.setinfo","param":{)"
                              R"("serveraddr":"http://127.0.0.1:18080/pay","appid":")") +
                      c.appid + R"(","appsecret":"demo-secret-change-me"},"notes":""})");
    }
    const std::string log = payment_log();
    EXPECT_NE(log.find("▼" + std::string(54, '-') + "设置服务begin" + std::string(62, '-')),
              std::string::npos);
    EXPECT_NE(log.find("返回信息:respCode=[900001]respMsg=[地址无效]"), std::string::npos);
    EXPECT_NE(log.find("▲" + std::string(54, '-') + "设置服务end"), std::string::npos);
}

bool loaded(const fs::path& library) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

// The client keeps its configuration in memory: a set-up leaves it loaded,
// a business call loads and releases it.
TEST_F(PlatformClientDay, SetupKeepsTheClientLoadedPaymentsRelease) {
    setting("SFJYSZFW", "N");
    const fs::path path = host_ / kClientFile;
    install_fake(std::string(FAKE_VENDOR_DIR) + "/" + kClientFile, kClientFile);
    // Unscripted, the fake answers "" with -1: refusals, which is all this
    // test needs.
    close_next_message();
    EXPECT_EQ(pay_outpatient().result, 100);
    EXPECT_FALSE(loaded(path));
    EXPECT_EQ(set_up().result, -1);
    EXPECT_TRUE(loaded(path));
}

TEST_F(PlatformClientDay, MissingClientIsNamedToTheOperator) {
    const std::string missing = "未找到libpayclient.so请拷贝该文件到应用程序目录下！";
    EXPECT_EQ(set_up().result, -1);
    EXPECT_EQ(plain_messages(), std::vector<std::string>{missing});

    scenario().transcript().clear();
    close_next_message();
    const auto out = pay_outpatient();
    EXPECT_EQ(out.result, 100);
    EXPECT_EQ(plain_messages(), std::vector<std::string>{missing});
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "设置服务失败!");
}

// A file that is not a library, or a library without payTrans, fails like a
// missing client: the operator is told why, the set-up fails, and the
// payment is refused with the reason in its message and its order's log.
TEST_F(PlatformClientDay, BrokenClientIsNamedToTheOperatorLikeAMissingOne) {
    struct Case {
        const char* name;
        std::function<void()> place;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"not a library",
         [&] { std::ofstream(host_ / kClientFile) << "MZ this is not a library"; },
         "不能加载libpayclient.so请拷贝该文件到应用程序目录下！"},
        {"no entry point",
         [&] {
             install_fake(std::string(FAKE_VENDOR_DIR) + "/libpayclient_noentry.so", kClientFile);
         },
         "找不到指定的程序: libpayclient.so 没有入口点payTrans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        scenario().transcript().clear();
        const auto setup = set_up();
        EXPECT_EQ(setup.result, -1);
        EXPECT_EQ(plain_messages(), std::vector<std::string>{c.reason});
        close_next_message();
        const auto out = pay_outpatient();
        EXPECT_EQ(out.result, 100);
        EXPECT_EQ(output(out, "PReCode"), "999999");
        EXPECT_EQ(output(out, "PERRMSG"), c.reason);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].caption, "设置服务失败!");
        fs::remove(host_ / kClientFile);
    }
}

TEST_F(PlatformClientDay, SettlementReportOfTypeNinetyNine) {
    struct Case {
        const char* name;
        const char* export_name;
        std::string table_change;  // applied to BM_TYCJBM, whose row the cases share
        std::string reply;         // "-" when the client must not be called
        std::string request;
        int result;
        std::string code, message;
    };
    const std::string request_tail =
        R"(","param":{"operatorId":"1001","operatorName":"收费员张三","PosNo":"1"}})";
    const std::vector<Case> cases = {
        {"built-in simulation", "His_QroPayPublic_MZ", "update BM_TYCJBM set EXEDLL='virtual'", "-",
         "", 1, "successful", ""},
        {"printed by the client", "His_QroPayPublic_ZY",
         "update BM_TYCJBM set FUNCMC='hop.pos.settlement',EXEDLL='payclient.dll'",
         accepted("结算单已打印"), R"({"transType":"hop.pos.settlement)" + request_tail, 1,
         "successful", ""},
        {"refused, default type", "His_QroPayPublic_MZ", "delete from BM_TYCJBM",
         R"({"respCode":"E1","respMsg":"未签到"})",
         R"({"transType":"hop.pos.settle)" + request_tail, 0, "failure",
         "接口返回码:E1 错误信息:未签到"},
        {"no reply", "His_QroPayPublic_MZ", "", "",
         R"({"transType":"hop.pos.settle)" + request_tail, 0, "failure",
         "接口返回码:-9999 错误信息:接口未返回报文"},
    };
    // The report is logged even with the log switched off.
    setting("Log_Open", "N");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.table_change.empty()) {
            db::exec(db_, c.table_change);
            db::exec(db_, "COMMIT");
        }
        if (c.reply != "-") {
            client().reset();
            reply(c.reply);
        }
        const auto out = call(c.export_name, {{"PXTDM00", "9.0"},
                                              {"PJKLXBH", "99"},
                                              {"PCZY000", "1001"},
                                              {"PCZYXM0", "收费员张三"},
                                              {"PBRID00", "100001"},
                                              {"PJFJE00", "1"},
                                              {"PCOMMIT", "Y"}});
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(output(out, "PDDLSH0"), "");
        EXPECT_EQ(output(out, "PReCode"), c.code);
        EXPECT_EQ(output(out, "PERRMSG"), c.message);
        if (c.reply == "-") {
            EXPECT_EQ(client_, nullptr);
        } else {
            ASSERT_EQ(calls(), 1);
            EXPECT_EQ(request(0), c.request);
        }
    }
    EXPECT_EQ(count("BM_ZFRZ00"), 0);
    const std::string log = payment_log();
    EXPECT_NE(log.find("▼" + std::string(20, '-') + "易惠Pos结算单.begin" + std::string(22, '-')),
              std::string::npos);
    EXPECT_NE(log.find("返回信息:respCode(000000:成功)=000000 respMsg=Pos结算调用成功(本地模拟)"),
              std::string::npos);
}

}  // namespace
}  // namespace flows
