// Payments and refunds through the unified payment platform's client
// library, outpatient and inpatient: what the platform is sent, what the
// payment log keeps, what the cashier is shown, and what stays committed.
#include <string>
#include <vector>

#include "platform_client_fixture.h"

namespace flows {
namespace {

constexpr const char* kPaymentHead = R"({"transType":"hop.trade.pay","param":{"outTradeNo":")";

TEST_F(PlatformClientDay, OutpatientPaymentSendsTheOrderAndKeepsTheExchange) {
    reply(accepted("设置成功"));
    reply(accepted("支付成功"));
    const auto out = pay_outpatient();
    ASSERT_EQ(out.result, 0);
    const std::string serial = output(out, "PDDLSH0");
    ASSERT_FALSE(serial.empty());
    EXPECT_EQ(output(out, "PReCode"), "000000");
    EXPECT_EQ(output(out, "PERRMSG"), "支付成功");

    // The client is set up first, then asked to pay; no extra rows, so the
    // remark follows param.
    ASSERT_EQ(calls(), 2);
    EXPECT_EQ(
        request(0),
        R"({"transType":"hop.trade.setinfo","param":{"serveraddr":"http://127.0.0.1:18080/pay",)"
        R"("appid":"HOSP0001","appsecret":"demo-secret-change-me"},"notes":"缴费充值|0"})");
    const std::string payment =
        kPaymentHead + serial +
        R"(","totalAmount":"12.50","authCode":"134567890123456789","payType":"24",)"
        R"("subject":"门诊扫码支付","operatorId":"1001","operatorName":"收费员张三",)"
        R"("patientId":"100001","patientName":"陈明","hospitalId":"450000001","extra":""},)"
        R"("notes":"缴费充值|0"})";
    EXPECT_EQ(request(1), payment);

    EXPECT_EQ(order_value(serial, "INCS00"), payment);
    EXPECT_EQ(order_value(serial, "OUTCS0"), accepted("支付成功"));
    EXPECT_EQ(order_value(serial, "JKXYBM"), "000000");
    EXPECT_EQ(order_value(serial, "JKXYXX"), "支付成功");
    EXPECT_EQ(order_value(serial, "ZFQDBM"), "YHPAY");
    // Committed: the host can no longer take it back.
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "000000");
    EXPECT_TRUE(messages().empty());

    const std::string log = payment_log();
    // The set-up request goes to the client with the application secret;
    // the log keeps it masked.
    EXPECT_EQ(log.find("demo-secret-change-me"), std::string::npos);
    EXPECT_NE(log.find(R"("appsecret":"******")"), std::string::npos);
    EXPECT_NE(log.find("▼" + std::string(54, '-') + "门诊begin" + std::string(62, '-')),
              std::string::npos);
    EXPECT_NE(log.find("订单流水号=[" + serial +
                       "]接口名称=[门诊扫码支付]支付方式=[微信扫码]操作员=[收费员张三]病人ID=["
                       "100001]病人姓名=[陈明]"),
              std::string::npos);
    EXPECT_NE(log.find("返回信息:respCode=[000000]respMsg=[支付成功]"), std::string::npos);
}

TEST_F(PlatformClientDay, SetupStepIsSkippedWhenSwitchedOff) {
    setting("SFJYSZFW", "N");
    reply(accepted());
    const auto out = pay_outpatient();
    EXPECT_EQ(out.result, 0);
    ASSERT_EQ(calls(), 1);
    EXPECT_EQ(request(0).rfind(kPaymentHead, 0), 0u) << request(0);
}

// A new outpatient file and an admission deposit: the platform writes its
// result row while the payment is in flight; the library moves it onto the
// payment document and the log header, and journals the bank card.
TEST_F(PlatformClientDay, PlatformResultReachesThePaymentDocumentAndPosJournal) {
    struct Case {
        const char* name;
        bool inpatient;
        const char* document_table;
        const char* document;
        const char* kind;
        const char* request_tail;
    };
    const std::vector<Case> cases = {
        {"new outpatient file", false, "SF_BRJFB0", "500001", "00|建档缴费|8|银行卡",
         R"("hospitalId":"450000001","extra":""},"notes":"门诊建档|500001"})"},
        {"admission deposit", true, "ZY_BRJFB0", "700001", "21|入院登记充值|8|银行卡",
         R"("hospitalId":"450000001","extra":{"inpatientNo":"ZY2024002","admissionId":"6002",)"
         R"("depositNo":"700001"},"notes":"21|700001"}})"},
    };
    // Bank cards are set up against the desk's POS service.
    setting("POS_URL", "http://192.168.1.20:9000/pos");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(db_, std::string("insert into ") + c.document_table +
                          " (DJH000, BRID00, ZFFS00, JFJE00) values (" + c.document +
                          ", 100001, 8, 2000)");
        db::exec(db_, "COMMIT");
        client().on_call("payTrans", [&](const std::string& request) {
            const std::string key = "\"outTradeNo\":\"";
            const auto at = request.find(key);
            if (at == std::string::npos) return;  // the set-up
            const std::string serial = request.substr(
                at + key.size(), request.find('"', at + key.size()) - at - key.size());
            db::Query q(db_);
            q.set_sql(
                "insert into BM_ZFPTCS (DDLSH0, ZFFSBH, ZFFSMC, PTLSH0, QDLSH0, QDLX00, CZLX00, "
                "CZRQ00, CZSJ00, YHSKXX, NOTES0) values (:s, 8, '银行卡', 'PT0001', 'QD0001', "
                "'UNIONPAY', '01', '2024-03-05', '09:00:01', '6222****1234|工商银行', ' 刷卡 ')");
            q.param("s", serial);
            q.exec();
        });
        reply(accepted());
        reply(accepted());
        const auto out = c.inpatient ? pay_inpatient()
                                     : pay_outpatient({{"PJKLXBH", "2"},
                                                       {"PGHH000", "门诊建档"},
                                                       {"PGHID00", c.document},
                                                       {"PYJDH00", c.document},
                                                       {"PZFFS00", "8"},
                                                       {"PZFFSMC", "银行卡"},
                                                       {"PJFJE00", "2000"}});
        ASSERT_EQ(out.result, 0);
        const std::string serial = output(out, "PDDLSH0");
        ASSERT_EQ(calls(), 2);
        EXPECT_NE(request(0).find(R"("serveraddr":"http://192.168.1.20:9000/pos")"),
                  std::string::npos);
        const std::string payment = request(1);
        EXPECT_EQ(payment.substr(payment.size() - std::string(c.request_tail).size()),
                  c.request_tail);

        const std::string doc =
            std::string(" from ") + c.document_table + " where DJH000=" + c.document;
        EXPECT_EQ(scalar("select JYLSH0" + doc), "PT0001");
        EXPECT_EQ(scalar("select YKTSH0" + doc), "QD0001");
        EXPECT_EQ(scalar("select JYLXMC" + doc), c.kind);
        EXPECT_EQ(scalar("select ZFMXBH" + doc), "H");
        EXPECT_EQ(scalar("select SHH000" + doc), "YHPAY");
        EXPECT_EQ(scalar("select DDLSH0" + doc), serial);

        EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
        EXPECT_EQ(order_value(serial, "PTGZH0"), "PT0001");
        EXPECT_EQ(order_value(serial, "ZFQD00"), "UNIONPAY");
        EXPECT_EQ(order_value(serial, "YHJYXX"), "6222****1234|工商银行");
        EXPECT_EQ(order_value(serial, "BZ0000"), "刷卡");
        EXPECT_EQ(order_value(serial, "ZFMXBH"), "H");

        EXPECT_EQ(scalar("select DJH000 from SF_POSLSZ where DDLSH0='" + serial + "'"), c.document);
        EXPECT_EQ(scalar("select YHJYXX from SF_POSLSZ where DDLSH0='" + serial + "'"),
                  "6222****1234|工商银行");
        client().reset();
    }
}

// Every way a payment can be refused before money moves: the cashier sees
// why, the host gets 100 with the code and message, and the order is kept
// (committed before the library waited for the client) or rolled back
// (refused before it).
TEST_F(PlatformClientDay, RefusalsAreShownRolledBackAndRecorded) {
    const std::string refused = R"({"respCode":"100001","respMsg":"余额不足"})";
    const std::string no_setup = R"({"respCode":"900001","respMsg":"未配置终端"})";
    const std::string unpaid = "原支付订单[20240305999999]不存在或未支付成功";
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        std::vector<std::string> replies;
        std::string code, message;  // PReCode, PERRMSG
        std::string caption, text, detail;
        bool order_kept;
    };
    const std::vector<Case> cases = {
        {"platform refuses",
         {},
         {accepted(), refused},
         "100001",
         "余额不足",
         "[门诊扫码支付]支付失败!",
         "门诊扫码支付错误:\r\nrespCode=100001\r\nrespMsg=余额不足",
         refused,
         true},
        {"set-up refused",
         {},
         {no_setup},
         "900001",
         "未配置终端",
         "设置服务失败!",
         "设置服务错误:\r\nrespCode=900001\r\nrespMsg=未配置终端",
         no_setup,
         true},
        {"unknown patient",
         {{"PBRID00", "999999"}},
         {},
         "999999",
         "病人信息不存在(BRID00=999999)",
         "写入日志表失败!",
         "病人信息不存在(BRID00=999999)",
         "病人信息不存在(BRID00=999999)",
         false},
        {"refund of an order never paid",
         {{"PJKLXBH", "7"}, {"PJFBZ00", "1"}, {"PTKDDH0", "20240305999999"}, {"PJFJE00", "-12.5"}},
         {},
         "999999",
         unpaid,
         "写入日志表失败!",
         unpaid,
         unpaid,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client().reset();
        scenario().transcript().clear();
        for (const std::string& r : c.replies) reply(r);
        close_next_message();

        const auto out = pay_outpatient(c.changes);
        EXPECT_EQ(out.result, 100);
        EXPECT_EQ(output(out, "PReCode"), c.code);
        EXPECT_EQ(output(out, "PERRMSG"), c.message);
        EXPECT_EQ(calls(), static_cast<int>(c.replies.size()));
        const auto shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_EQ(shown[0].message, c.text);
        EXPECT_EQ(shown[0].detail, c.detail);
        const std::string serial = output(out, "PDDLSH0");
        EXPECT_EQ(count("BM_ZFRZ00 where DDLSH0='" + serial + "'"), c.order_kept ? 1 : 0);
        // The set-up exchange has no reply of the order's own.
        if (c.order_kept && c.replies.size() > 1) {
            EXPECT_EQ(order_value(serial, "JKXYBM"), c.code);
        }
    }
    EXPECT_TRUE(scenario().op().remaining().empty());
}

// Replies the library cannot use: each is a refusal with an empty code and
// message, the exchange is on the order as the client left it, and nothing
// past the client's output area is read.
TEST_F(PlatformClientDay, UnusableRepliesAreRefusalsWithTheExchangeRecorded) {
    const std::string good = text::utf8_to_gbk(accepted());
    struct Case {
        const char* name;
        std::string reply;  // as the client writes it; "!..." see fake_script.h
        int result;
        std::string kept;  // OUTCS0 (800 at most) and the detail shown (255 at most)
        std::string message = {};  // why, when the client could not answer at all
    };
    const std::vector<Case> cases = {
        {"not JSON", "<html>502 Bad Gateway</html>", 28, "<html>502 Bad Gateway</html>"},
        {"empty", "", 0, ""},
        {"whole area without a zero", "!fill", 20481, std::string(20481, 'x')},
        {"result 0 for a good reply", good, 0, accepted()},
        {"result cutting the reply", good, 12, accepted()},
        {"client throws", "!throw", 0, "", "调用libpayclient.so异常！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client().reset();
        scenario().transcript().clear();
        reply(accepted());
        client().reply("payTrans", c.reply, c.result);
        close_next_message();

        const auto out = pay_outpatient();
        EXPECT_EQ(out.result, 100);
        EXPECT_EQ(output(out, "PReCode"), "999999");  // a failure never goes without its code
        EXPECT_EQ(output(out, "PERRMSG"), c.message);
        const auto shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, "门诊扫码支付错误:\r\nrespCode=\r\nrespMsg=" + c.message);
        EXPECT_EQ(shown[0].detail, c.kept.substr(0, 255));
        const std::string serial = output(out, "PDDLSH0");
        EXPECT_EQ(order_value(serial, "OUTCS0"), c.kept.substr(0, 800));
        EXPECT_EQ(order_value(serial, "JKXYBM"), "");
        EXPECT_EQ(order_value(serial, "INCS00").rfind(kPaymentHead, 0), 0u);
    }
}

// The hospital marks the order's own serial as a field the platform must
// give back: an acceptance that names another order is not booked, and the
// order is left for the hospital to check.
TEST_F(PlatformClientDay, AcceptanceForAnotherOrderLeavesTheOrderUnresolved) {
    db::exec(db_, "create trigger echo_serial after insert on BM_ZFRZMX "
                  "when new.ZDBM00='outTradeNo' begin "
                  "update BM_ZFRZMX set FSLX00='2' where rowid=new.rowid; end");
    db::exec(db_, "COMMIT");
    for (const char* named : {"", "ANOTHER0001"}) {
        SCOPED_TRACE(named);
        scenario().transcript().clear();
        reply(accepted());
        reply(std::string(R"({"respCode":"000000","respMsg":"交易成功","outTradeNo":")") + named +
              "\"}");
        if (*named != '\0') close_next_message();
        const auto out = pay_outpatient();
        const std::string serial = output(out, "PDDLSH0");
        if (*named == '\0') {  // the reply names no order: nothing to compare
            EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
            continue;
        }
        EXPECT_EQ(out.result, 100);
        EXPECT_EQ(output(out, "PReCode"), "UNRESOLVED");
        EXPECT_NE(output(out, "PERRMSG").find("平台应答与本订单不符"), std::string::npos)
            << output(out, "PERRMSG");
        db::exec(db_, "Rollback");
        EXPECT_EQ(order_value(serial, "ZXZTBZ"), "3");
        EXPECT_NE(order_value(serial, "OUTCS0").find("ANOTHER0001"), std::string::npos);
    }
}

// The client says its reply is longer than what it wrote: the reply it
// wrote is read, and nothing past it.
TEST_F(PlatformClientDay, ResultBeyondTheReplyReadsTheReplyItself) {
    reply(accepted());
    reply(accepted("支付成功"), 100000);
    const auto out = pay_outpatient();
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(output(out, "PERRMSG"), "支付成功");
}

TEST_F(PlatformClientDay, WithoutCommitTheHostKeepsSuccessAndLosesFailure) {
    reply(accepted());
    reply(accepted());
    const auto paid = pay_outpatient({{"PCOMMIT", "N"}});
    ASSERT_EQ(paid.result, 0);
    const std::string serial = output(paid, "PDDLSH0");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "000000");
    EXPECT_TRUE(hisdb_in_transaction(db_));
    db::exec(db_, "Rollback");  // the host's decision
    EXPECT_EQ(count("BM_ZFRZ00"), 0);

    reply(accepted());
    reply(R"({"respCode":"100001","respMsg":"余额不足"})");
    close_next_message();
    const auto refused = pay_outpatient({{"PCOMMIT", "N"}});
    EXPECT_EQ(refused.result, 100);
    EXPECT_EQ(count("BM_ZFRZ00"), 0);  // rolled back by the library itself
}

// A payment method in the simulated list exchanges nothing with the
// platform: the money is booked on the patient's prepaid account, and a
// refund takes it off again.
TEST_F(PlatformClientDay, SimulatedMethodBooksOnThePrepaidAccount) {
    setting("MZMLZFFS", "3,24");
    const auto paid = pay_outpatient();
    ASSERT_EQ(paid.result, 0);
    EXPECT_EQ(output(paid, "PReCode"), "000000");
    EXPECT_EQ(output(paid, "PERRMSG"), "充值成功");
    // No client anywhere, and none asked for.
    EXPECT_TRUE(plain_messages().empty());
    const std::string serial = output(paid, "PDDLSH0");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "000000");
    EXPECT_EQ(order_value(serial, "JKXYXX"), "模拟支付成功");
    EXPECT_EQ(scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"), "12.5");
    const std::string top_up = " from BM_YJJLS0 where JYLX00='CZ' and WBDDH0='" + serial + "'";
    EXPECT_EQ(scalar("select KLX000" + top_up), "01");
    EXPECT_EQ(scalar("select KH0000" + top_up), "KM0100001");
    EXPECT_EQ(scalar("select CZLX00" + top_up), "05");
    EXPECT_EQ(scalar("select BZ0000" + top_up), "缴费充值|0");

    const auto refunded = pay_outpatient(
        {{"PJKLXBH", "7"}, {"PJFBZ00", "1"}, {"PTKDDH0", serial}, {"PJFJE00", "-12.5"}});
    ASSERT_EQ(refunded.result, 0);
    EXPECT_EQ(output(refunded, "PERRMSG"), "退款成功");
    EXPECT_EQ(scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"), "0");
    const std::string refund = output(refunded, "PDDLSH0");
    EXPECT_EQ(scalar("select JYJE00 from BM_YJJLS0 where JYLX00='TK' and WBDDH0='" + refund + "'"),
              "-12.5");
    EXPECT_NE(order_value(refund, "INCS00").find(R"("outTradeNo":")" + serial + "\""),
              std::string::npos);
    EXPECT_TRUE(messages().empty());
}

// The prepaid platform is told the card type (by the length of the card's
// number) and the deposit type (by the payment method).
TEST_F(PlatformClientDay, PrepaidBookingTypesFollowCardAndMethod) {
    struct Case {
        const char* method;
        const char* terminal;  // YHKSKFS
        const char* face_number;
        const char* card_type;
        const char* deposit_type;
    };
    const std::vector<Case> cases = {
        {"1", "", "KM0100001", "01", "01"},       {"2", "", "123456789012", "01", "03"},
        {"8", "", "6222000011", "02", "07"},      {"8", "POS_OFF", "KM01", "03", "07"},
        {"8", "POS_ON", "KM0100001", "01", "02"}, {"24", "POS_ON", "KM0100001", "01", "05"},
        {"25", "", "KM0100001", "01", "04"},      {"28", "", "KM0100001", "01", "09"},
        {"30", "", "KM0100001", "01", "07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.terminal + " " + c.face_number);
        setting("MZMLZFFS", c.method);
        setting("YHKSKFS", c.terminal);
        db::exec(db_, std::string("update IC_YHXX00 set KMH000='") + c.face_number +
                          "' where BRID00=100001");
        db::exec(db_, "COMMIT");
        const auto out = pay_outpatient({{"PZFFS00", c.method}});
        ASSERT_EQ(out.result, 0);
        const std::string row = " from BM_YJJLS0 where WBDDH0='" + output(out, "PDDLSH0") + "'";
        EXPECT_EQ(scalar("select KH0000" + row), c.face_number);
        EXPECT_EQ(scalar("select KLX000" + row), c.card_type);
        EXPECT_EQ(scalar("select CZLX00" + row), c.deposit_type);
    }
}

TEST_F(PlatformClientDay, SimulatedListMatchesWholeMethodNumbers) {
    setting("MZMLZFFS", "3,245");
    reply(accepted());
    reply(accepted());
    const auto out = pay_outpatient();
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(calls(), 2);  // 24 is not in "3,245"
}

TEST_F(PlatformClientDay, InpatientSimulatedDepositBooksOnTheAdmission) {
    setting("ZYMLZFFS", "1");
    const auto out = pay_inpatient({{"PZFFS00", "1"}, {"PZFFSMC", "现金"}});
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(scalar("select ZHYE00 from ZY_YJJZH0 where ZYID00=6002"), "2000");
    const std::string row = " from BM_YJJLS0 where WBDDH0='" + output(out, "PDDLSH0") + "'";
    EXPECT_EQ(scalar("select KLX000" + row), "05");
    EXPECT_EQ(scalar("select KH0000" + row), "ZY2024002");
    EXPECT_EQ(scalar("select ZHLX00" + row), "02");
    EXPECT_EQ(scalar("select CZLX00" + row), "01");
}

// The payment went through but the prepaid account refuses the booking: -1,
// the account's reason, and (without commit) nothing of the refund is left.
TEST_F(PlatformClientDay, PrepaidStepFailureAfterPaymentRollsBack) {
    setting("MZMLZFFS", "24");
    const auto paid = pay_outpatient();
    ASSERT_EQ(paid.result, 0);
    db::exec(db_, "update SF_BRZHXX set ZHYE00=0 where BRID00=100001");
    db::exec(db_, "COMMIT");

    close_next_message();
    const auto out = pay_outpatient({{"PJKLXBH", "7"},
                                     {"PJFBZ00", "1"},
                                     {"PTKDDH0", output(paid, "PDDLSH0")},
                                     {"PJFJE00", "-12.5"},
                                     {"PCOMMIT", "N"}});
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(output(out, "PReCode"), "999999");
    EXPECT_EQ(output(out, "PERRMSG"), "账户余额不足(余额0)");
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "[门诊扫码退款]支付失败!");
    EXPECT_EQ(shown[0].message,
              "[门诊扫码退款]支付失败!错误码:999999 错误信息:账户余额不足(余额0)");
    EXPECT_EQ(shown[0].detail, shown[0].message);
    EXPECT_EQ(count("BM_ZFRZ00 where JFBZ00='1'"), 0);
    EXPECT_EQ(count("BM_ZFRZ00 where JFBZ00='0'"), 1);
}

TEST_F(PlatformClientDay, NoPatientAndNoAmountIsNothingToDo) {
    const auto out = pay_outpatient({{"PBRID00", "0"}, {"PJFJE00", "0"}});
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(output(out, "PDDLSH0"), "");
    EXPECT_EQ(output(out, "PReCode"), "000000");
    EXPECT_EQ(output(out, "PERRMSG"), "");
    EXPECT_EQ(count("BM_ZFRZ00"), 0);
    EXPECT_TRUE(plain_messages().empty());  // no client looked for
}

}  // namespace
}  // namespace flows
