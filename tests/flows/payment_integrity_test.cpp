// What the platform-client payment does when the hospital's own records of a
// payment cannot be written: the payment document, the POS journal, the
// COMMIT of a booking. The cashier is told, and nothing half-written stays.
#include <string>

#include "platform_client_fixture.h"

namespace flows {
namespace {

class IntegrityDay : public PlatformClientDay {
  protected:
    void SetUp() override {
        PlatformClientDay::SetUp();
        // The platform writes its result row for every order as it settles.
        db::exec(db_,
                 "create trigger platform_settles after insert on BM_ZFRZ00 begin "
                 "insert into BM_ZFPTCS (DDLSH0, ZFFSBH, ZFFSMC, PTLSH0, QDLX00, CZLX00, YHSKXX) "
                 "values (new.DDLSH0, 8, '银行卡', 'PT0001', 'UNIONPAY', '01', "
                 "'6222****1234|工商银行'); end");
        db::exec(db_, "insert into SF_BRJFB0 (DJH000, BRID00, ZFFS00, JFJE00) values "
                      "(500001, 100001, 8, 2000)");
        db::exec(db_, "COMMIT");
    }
    hisdesk::CallOutput pay_new_file() {
        return pay_outpatient({{"PJKLXBH", "2"},
                               {"PGHH000", "门诊建档"},
                               {"PGHID00", "500001"},
                               {"PYJDH00", "500001"},
                               {"PZFFS00", "8"},
                               {"PZFFSMC", "银行卡"},
                               {"PJFJE00", "2000"}});
    }
    std::string balance() { return scalar("select ZHYE00 from SF_BRZHXX where BRID00=100001"); }
};

// A simulated payment booked on the prepaid account whose payment document
// cannot take the platform's result: the booking is undone, not left behind.
TEST_F(IntegrityDay, DocumentThatCannotBeWrittenUndoesTheBooking) {
    setting("MZMLZFFS", "8");
    db::exec(db_, "create trigger document_locked before update on SF_BRJFB0 begin "
                  "select raise(abort, '缴费单已结账'); end");
    db::exec(db_, "COMMIT");
    close_next_message();
    const auto out = pay_new_file();
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(output(out, "PERRMSG"), "支付结果写入缴费单失败,充值已回滚");
    EXPECT_EQ(balance(), "0");
    ASSERT_EQ(messages().size(), 1u);
}

// The platform took the money but the payment document refuses its result:
// the payment stands (charging again would take the money twice), and the
// cashier is told to complete the document from the order.
TEST_F(IntegrityDay, RealPaymentWhoseDocumentRefusesTheResultIsToldNotUndone) {
    db::exec(db_, "create trigger document_locked before update on SF_BRJFB0 begin "
                  "select raise(abort, '缴费单已结账'); end");
    db::exec(db_, "COMMIT");
    reply(accepted());
    reply(accepted());
    scenario().op().acknowledge("补登");
    const auto out = pay_new_file();
    EXPECT_EQ(out.result, 0);
    ASSERT_EQ(plain_messages().size(), 1u);
    EXPECT_NE(plain_messages()[0].find(output(out, "PDDLSH0")), std::string::npos);
}

// The platform took a card payment the desk's POS journal refuses: the
// payment is not reported done.
TEST_F(IntegrityDay, CardPaymentTheJournalRefusesIsNotReportedDone) {
    db::exec(db_, "create trigger journal_closed before insert on SF_POSLSZ begin "
                  "select raise(abort, 'POS日结已完成'); end");
    db::exec(db_, "COMMIT");
    reply(accepted());
    reply(accepted());
    close_next_message();
    const auto out = pay_new_file();
    EXPECT_EQ(out.result, 100);
    // The platform's acceptance ("000000") stays in the payment log; the
    // host is told the failure code.
    EXPECT_EQ(output(out, "PReCode"), "999999");
    EXPECT_NE(output(out, "PERRMSG").find("POS流水登记失败:"), std::string::npos);
    EXPECT_NE(output(out, "PERRMSG").find("POS日结已完成"), std::string::npos);
    EXPECT_FALSE(output(out, "PDDLSH0").empty()) << "the order, to look the payment up";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "POS流水登记失败!");
}

// A booking whose COMMIT the database refuses is not a payment.
TEST_F(IntegrityDay, BookingWhoseCommitFailsIsNotReportedDone) {
    setting("MZMLZFFS", "24");
    // A deferred constraint the booking breaks: checked only at COMMIT.
    db::exec(db_, "PRAGMA foreign_keys=ON");
    ASSERT_EQ(scalar("PRAGMA foreign_keys"), "1");
    db::exec(db_,
             "create table booking_audit (DDLSH0 text references audit_parent(DDLSH0) "
             "deferrable initially deferred)");
    db::exec(db_, "create table audit_parent (DDLSH0 text primary key)");
    db::exec(db_, "create trigger audit_booking after insert on BM_YJJLS0 begin "
                  "insert into booking_audit values ('no such order'); end");
    db::exec(db_, "COMMIT");
    close_next_message();
    scenario().op().acknowledge();  // the failed COMMIT itself
    const auto out = pay_outpatient();
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(output(out, "PReCode"), "999999");
    EXPECT_NE(output(out, "PERRMSG").find("提交事务失败,充值已回滚:"), std::string::npos);
    EXPECT_NE(output(out, "PERRMSG").find("FOREIGN KEY"), std::string::npos);
    EXPECT_EQ(balance(), "0");
}

}  // namespace
}  // namespace flows
