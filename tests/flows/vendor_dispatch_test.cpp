// The general payment export: an order routed to its vendor channel,
// registered in the hospital, exchanged, confirmed; every way it can end, and
// what stays in the hospital's database afterwards.
#include <string>
#include <vector>

#include "platform_peer.h"
#include "vendor_dispatch_fixture.h"

namespace flows {
namespace {

int refuse_confirmation(hisdb*, hisdb_params* p, void*) {
    hisdb_params_set_double(p, "PZXZT00", HISDB_OUT, 0);
    hisdb_params_set_text(p, "PERRMSG", HISDB_OUT, "结算单已作废");
    return HISDB_OK;
}

int broken_function(hisdb*, hisdb_params* p, void*) {
    hisdb_params_fail(p, "ORA-03113: end-of-file on communication channel");
    return HISDB_ERROR;
}

TEST_F(VendorDay, JkzlPaymentIsRegisteredPaidAndConfirmed) {
    setting("Log_Open", "Y");
    route("JKZLPAY");
    const auto out = pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const std::string serial = output(out, "PDDLSH0");
    ASSERT_FALSE(serial.empty());
    // The code and message are the confirmation's.
    EXPECT_EQ(output(out, "PReCode"), "success");
    EXPECT_EQ(output(out, "PERRMSG"), "");
    EXPECT_TRUE(messages().empty());

    // Confirmed and committed: the host's own rollback takes nothing back.
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "ZFQDBM"), "JKZLPAY");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "10000");

    const std::string log = payment_log();
    EXPECT_NE(log.find("◆调用方法(His_DLL_PayPublic)接口请求参数:\r\n"), std::string::npos);
    EXPECT_NE(log.find("[支付厂家编码]:ZFQDBM=JKZLPAY\r\n"), std::string::npos);
    EXPECT_NE(log.find("[操作员姓名]:CZYXM0=收费员张三]\r\n"), std::string::npos);
    // The interface type and payment document go in front of the caller's data.
    EXPECT_NE(log.find("[其他信息]:InData=4|0|\r\n"), std::string::npos);
    EXPECT_NE(log.find("◆调用方法(His_DLL_PayPublic)返回值:Result(1:成功 <>1:失败)=[0]"
                       "返回码(success:成功 fail:失败)=[success]订单流水号=[" +
                       serial + "]错误信息=[]"),
              std::string::npos);
}

// Each COMMIT of a paid payment ends work that wrote something: the
// registration, the channel's rows, the confirmation. The paid-state query
// between the last two only reads and is not committed on its own.
TEST_F(VendorDay, PaidPaymentCommitsOnlyWhatItWrote) {
    struct Event {
        int kind;
        std::string text;
    };
    route("JKZLPAY");
    std::vector<Event> events;
    hisdb_set_trace(
        db_,
        [](void* ctx, const char* text, int kind, const hisdb_params*) {
            if ((kind & HISDB_TRACE_NESTED) == 0) {
                static_cast<std::vector<Event>*>(ctx)->push_back({kind, text});
            }
        },
        &events);
    const auto out = pay();
    hisdb_set_trace(db_, nullptr, nullptr);
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");

    int commits = 0;
    bool wrote = false;
    for (const Event& e : events) {
        const std::string head = e.text.substr(0, 6);
        if (e.kind == HISDB_TRACE_PROCEDURE || head == "update" || head == "insert" ||
            head == "delete") {
            wrote = true;
        } else if (e.kind == HISDB_TRACE_COMMIT) {
            ++commits;
            EXPECT_TRUE(wrote) << "COMMIT number " << commits << " ends a transaction that only read";
            wrote = false;
        }
    }
    std::string sequence;
    for (const Event& e : events) sequence += std::to_string(e.kind) + " " + e.text + "\n";
    EXPECT_EQ(commits, 3) << sequence;
}

TEST_F(VendorDay, LowerCaseLetterSelectsTheChannelWhateverTheDatabaseSays) {
    route("NOSUCH");
    const auto out = pay({{"PXTCSZ0", "r"}});
    EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
    EXPECT_EQ(output(out, "PReCode"), "success");
}

// The channel the dispatcher knows but cannot pay through (ZHLDZF), and
// codes it does not know: the order is registered (and committed, as asked)
// before the channel is tried, then the cashier is told and the order stays
// unconfirmed.
TEST_F(VendorDay, ChannelsThatCannotPayEndWith100AfterRegistration) {
    struct Case {
        std::string code, letter, message;
    };
    const std::vector<Case> cases = {
        {"ZHLDZF", "", "银行卡终端支付渠道[ZHLDZF]在本版本中不可用"},
        {"NOSUCH", "",
         "调用DLL:Paxtide.dll异常,未定义正确的接口方法,请核对启用参数是否正确！NOSUCH"},
        // Platform-client orders have their own exports: nothing is exchanged.
        {"YHPAY", "", ""},
        {"", "Y", ""},
    };
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + "/" + c.letter);
        route(c.code.empty() ? "NOSUCH" : c.code);
        close_next_message();
        const auto out = pay({{"PXTCSZ0", c.letter}});
        EXPECT_EQ(out.result, 100);
        const std::string message = output(out, "PERRMSG");
        if (c.message.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        ASSERT_EQ(static_cast<int>(messages().size()), ++shown);
        EXPECT_EQ(messages().back().caption, "[门诊缴费]支付失败!");
        EXPECT_EQ(messages().back().message.rfind("[门诊缴费]业务处理错误:错误码：", 0), 0u);
    }
    // Each order was registered and committed before its channel failed.
    db::exec(db_, "Rollback");
    EXPECT_EQ(count("BM_ZFRZ00 where ZXZTBZ='0'"), static_cast<int>(cases.size()));
    EXPECT_EQ(count("BM_ZFRZ00 where ZXZTBZ='1'"), 0);
}

// The ZHLDZF channel was a placeholder that drove the bank terminal with a
// dummy transaction and reported success whatever happened: the terminal is
// never driven and nothing is booked as paid.
TEST_F(VendorDay, ZhldzfNeverDrivesTheTerminalNorBooksAPayment) {
    fake::FakeVendor terminal(
        install_fake(std::string(FAKE_VENDOR_DIR) + "/libMisPos.so", "libMisPos.so").string());
    terminal.otherwise("BankTrans", "3030", 0);
    route("ZHLDZF");
    close_next_message();
    const auto out = pay();
    EXPECT_EQ(out.result, 100);
    EXPECT_EQ(output(out, "PReCode"), "");
    EXPECT_NE(output(out, "PERRMSG").find("未发送到银行卡终端,未发生任何交易"), std::string::npos)
        << output(out, "PERRMSG");
    EXPECT_EQ(terminal.calls("BankTrans"), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "[门诊缴费]支付失败!");
    db::exec(db_, "Rollback");
    EXPECT_EQ(count("BM_ZFRZ00 where ZXZTBZ='1'"), 0);
}

// The dialog of a channel that gave no reply shows this call's message, not
// the raw reply of the call before (another patient's).
TEST_F(VendorDay, FailureDialogNeverShowsThePreviousCallsReply) {
    route("JKZLPAY");
    const auto paid = pay();
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
    route("NOSUCH");
    close_next_message();
    const auto out = pay();
    EXPECT_EQ(out.result, 100);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].detail, messages()[0].message);
    EXPECT_EQ(messages()[0].detail.find("<Resp>"), std::string::npos) << messages()[0].detail;
}

// A simulated YJPAY payment and its refund are journalled with the merchant
// serial and the amount (in cents) the vendor's entity carries back.
TEST_F(VendorDay, SimulatedYjpayTransactionsAreJournalledWithSerialAndAmount) {
    route("YJPAY");
    const auto paid = pay({{"PZFFS00", "3"}, {"PZFFSMC", "支票"}});
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
    const std::string serial = output(paid, "PDDLSH0");
    const auto refunded =
        refund(serial, {{"PZFFS00", "3"}, {"PZFFSMC", "支票"}, {"PJFJE00", "-12.5"}});
    ASSERT_EQ(refunded.result, 0) << output(refunded, "PERRMSG");
    db::exec(db_, "Rollback");
    EXPECT_EQ(scalar("select SHLSH0 || '|' || JE0000 from BM_YJZFLS where LSLX00='1'"),
              serial + "|1250");
    EXPECT_EQ(scalar("select SHLSH0 || '|' || JE0000 from BM_YJZFLS where LSLX00='2'"),
              output(refunded, "PDDLSH0") + "|1250");
}

TEST_F(VendorDay, RefusedRegistrationIsShownAndNothingIsKept) {
    route("JKZLPAY");
    close_next_message();
    const auto out = pay({{"PMZZYBZ", "2"}});
    EXPECT_EQ(out.result, 100);
    EXPECT_EQ(output(out, "PReCode"), "fail");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "院内业务数据整理失败!");
    EXPECT_EQ(messages()[0].message.rfind("执行过程SP_SF_PAY_YNZFRZ失败!错误码:fail 错误信息:", 0),
              0u);
    EXPECT_EQ(committed_orders(), 0);
}

TEST_F(VendorDay, ReplyThatDoesNotMeanPaidIsRolledBackWith101) {
    route("JKZLPAY");
    // The hospital treats another code as paid on this channel.
    db::exec(db_, "update BM_ZFQD00 set CGXYBM='90000' where ZFQDBM='JKZLPAY'");
    db::exec(db_, "COMMIT");
    close_next_message();
    const auto out = pay();
    EXPECT_EQ(out.result, 101);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "[门诊缴费]失败!");
    EXPECT_EQ(messages()[0].message, "[门诊缴费]支付失败!错误码:10000 错误信息:模拟支付成功");
    // The host is not told "10000" and "模拟支付成功" for a failure: the code
    // is the failure code and the message says what failed; the platform's
    // code stays in the payment log.
    EXPECT_EQ(output(out, "PReCode"), "fail");
    EXPECT_EQ(output(out, "PERRMSG"), messages()[0].message);
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(output(out, "PDDLSH0"), "ZXZTBZ"), "0");
}

TEST_F(VendorDay, RefusedConfirmationIsRolledBackWith102) {
    route("JKZLPAY");
    ASSERT_EQ(hisdb_register_procedure(db_, "SP_SF_PAY_YNZFQR", refuse_confirmation, nullptr),
              HISDB_OK);
    close_next_message();
    const auto out = pay();
    EXPECT_EQ(out.result, 102);
    EXPECT_EQ(output(out, "PReCode"), "fail");
    EXPECT_EQ(output(out, "PERRMSG"), "结算单已作废");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "院内充值失败!");
    EXPECT_EQ(messages()[0].message, "执行院内充值失败!错误码:fail 错误信息:结算单已作废");
}

TEST_F(VendorDay, EmptyCommitFlagLeavesCommittingToTheHost) {
    route("JKZLPAY");
    const auto out = pay({{"PCOMMIT", ""}});
    EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
    EXPECT_EQ(committed_orders(), 0);
}

// The money may have moved when something fails after the registration: the
// cashier gets the order's serial to look it up, and the open work is undone.
TEST_F(VendorDay, FailureAfterTheExchangeKeepsTheOrderSerial) {
    route("JKZLPAY");
    ASSERT_EQ(hisdb_register_function(db_, "SF_SF_PAYZT0", 4, broken_function, nullptr), HISDB_OK);
    const auto out = pay({{"PCOMMIT", ""}});
    EXPECT_EQ(out.result, -1);
    const std::string serial = output(out, "PDDLSH0");
    EXPECT_FALSE(serial.empty());
    // A failure never reads as the platform's success: the failure code, and
    // what failed in the database's own words.
    EXPECT_EQ(output(out, "PReCode"), "fail");
    EXPECT_NE(output(out, "PERRMSG").find("ORA-03113"), std::string::npos);
    EXPECT_EQ(count("BM_ZFRZ00"), 0) << "the registration was not rolled back";
}

// The order was paid and confirmed, then the final COMMIT failed: the
// export fails, and its code is not the confirmation's "success".
TEST_F(VendorDay, FailedFinalCommitIsNotReportedAsSuccess) {
    route("JKZLPAY");
    db::exec(db_, "PRAGMA foreign_keys=ON");
    db::exec(db_,
             "create table confirm_audit (DDLSH0 text references audit_parent(DDLSH0) "
             "deferrable initially deferred)");
    db::exec(db_, "create table audit_parent (DDLSH0 text primary key)");
    db::exec(db_, "create trigger audit_confirmed after update of ZXZTBZ on BM_ZFRZ00 "
                  "when new.ZXZTBZ='1' begin insert into confirm_audit values ('x'); end");
    db::exec(db_, "COMMIT");
    // An admission's confirmation leaves the COMMIT to the flow.
    const auto out = pay({{"PMZZYBZ", "1"}, {"PZYGHID", "6002"}, {"PZYHGHH", "ZY2024002"}});
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(out.result, -1);
    EXPECT_FALSE(output(out, "PDDLSH0").empty());
    EXPECT_EQ(output(out, "PReCode"), "fail");
    EXPECT_NE(output(out, "PERRMSG").find("FOREIGN KEY"), std::string::npos)
        << output(out, "PERRMSG");
}

// Amounts no cashier could mean are refused before anything is registered;
// a refund may come with either sign, and float noise is no third decimal.
TEST_F(VendorDay, AmountsThatCannotBeMeantAreRefusedBeforeRegistration) {
    route("JKZLPAY");
    setting("ZDJFJE", "5000");
    struct Case {
        const char* amount;
        const char* direction;
        const char* reason;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"0", "0", "不能为0"},
        {"-12.5", "0", "为负数"},
        {"12.345", "0", "超过两位小数"},
        {"1e20", "0", "超过单笔允许的最大金额[5000]"},
        {"5000.01", "0", "超过单笔允许的最大金额[5000]"},
        {"-1e308", "1", "超过单笔允许的最大金额[5000]"},
        {"0.30000000000000004", "0", ""},
        {"5000", "0", ""},
    };
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + "/" + c.direction);
        if (*c.reason != '\0') close_next_message();
        const auto out = pay({{"PJFJE00", c.amount}, {"PJFBZ00", c.direction}});
        if (*c.reason == '\0') {
            EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
            continue;
        }
        ++refused;
        EXPECT_EQ(out.result, 100);
        EXPECT_EQ(output(out, "PDDLSH0"), "");
        EXPECT_EQ(output(out, "PReCode"), "fail");
        EXPECT_NE(output(out, "PERRMSG").find(c.reason), std::string::npos)
            << output(out, "PERRMSG");
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back().caption, "缴费金额错误!");
    }
    db::exec(db_, "Rollback");
    EXPECT_EQ(count("BM_ZFRZ00"), 2) << "only the accepted amounts were registered";
    EXPECT_EQ(static_cast<int>(messages().size()), refused);
}

// The hospital refunded inside first (an admission: held the amount); the
// platform then refused. The cashier sees the system's notice and the
// export reports the refund done, on either side.
TEST_F(VendorDay, HospitalFirstRefundReportsSuccessWhenThePlatformRefuses) {
    route("JKZLPAY");
    struct Case {
        const char* side;
        const char* modes;  // outpatient mode, inpatient mode
        std::map<std::string, std::string> args;
    };
    const std::vector<Case> cases = {
        {"inpatient", "N,Y", {{"PMZZYBZ", "1"}, {"PZYGHID", "6002"}, {"PZYHGHH", "ZY2024002"}}},
        {"outpatient", "M,N", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        setting("PAY_Virtual_Open", "Y");
        setting("YLTKSFQYDJ", c.modes);
        const auto paid = pay(c.args);
        ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");

        // The platform refuses the refund.
        paxtide::testing::PlatformPeer platform;
        platform.reply("GET /Hos-faceToface/pay/ping.do", "SUCCESS");
        platform.reply("POST /Hos-faceToface/pay/refundHisOrder.do",
                       "<Resp><RespCode>-10000</RespCode><RespMessage>原交易已超过退款期限"
                       "</RespMessage></Resp>");
        platform.reply("POST /Hos-faceToface/pay/queryRefundOrder.do",
                       "<Resp><RespCode>10000</RespCode><RespMessage>原交易已超过退款期限"
                       "</RespMessage><OrderState>2</OrderState></Resp>");
        setting("PAY_Virtual_Open", "N");
        setting("serveraddr", platform.url(""));
        setting("serveraddr_tk", platform.url(""));  // refunds have an address of their own
        const std::size_t notices = plain_messages().size();
        scenario().op().acknowledge("院内退款成功,平台退款失败");
        const auto out = refund(output(paid, "PDDLSH0"), c.args);
        EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
        ASSERT_EQ(plain_messages().size(), notices + 1);
        EXPECT_EQ(plain_messages().back(),
                  "[微信扫码]院内系统启用[交互前院内优先退款]模式,院内退款成功,平台退款失败! "
                  "错误信息:退款订单查询失败:原交易已超过退款期限");
    }
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace flows
