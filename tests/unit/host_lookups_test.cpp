/*
 * Checks the host lookup helpers against the in-memory reference HIS, each test through a query
 * bound to the fixture's database. The cases cover seeded and unseeded sequences, dictionary
 * names, payment channels, payment states and detail codes. Dropping a table shows how each helper
 * treats a database error. Some throw db::Error and others answer an empty string or a fallback.
 */
#include "paxtide/hospital/host_lookups.h"

#include "paxtide_fixture.h"

namespace paxtide {
namespace {

class HostLookups : public testing::ReferenceHis {
  protected:
    // The base SetUp has to run first, because it opens db_ before q_ is bound to it.
    void SetUp() override {
        testing::ReferenceHis::SetUp();
        q_.set_database(db_);
    }
    db::Query q_;
};

TEST_F(HostLookups, SequencesCountOnFromTheirSeedOrFromOne) {
    // The seeded sequence continues from its seed, so the padded name on the next line gives
    // 100002: the name is trimmed before use.
    EXPECT_EQ(GetSequence(q_, "SQ_BM_ZFRZ00_DDLSH0"), "100001");
    EXPECT_EQ(GetSequence(q_, " SQ_BM_ZFRZ00_DDLSH0 "), "100002");
    // An unseeded name starts at 1, and a name that is not a valid identifier throws.
    EXPECT_EQ(GetSequence(q_, "SQ_NOT_SEEDED"), "1");
    EXPECT_THROW(GetSequence(q_, "1bad"), db::Error);
}

TEST_F(HostLookups, SqNextvalRunsTheCallersSelect) {
    // The caller's whole select is run. The answer is trimmed ("  42 " gives "42"), and it is
    // empty when there is no row or the text is blank.
    EXPECT_EQ(Get_SQ_Nextval(q_, "select SQ_BM_ZFPTCS_NBID00.Nextval from dual"), "1");
    EXPECT_EQ(Get_SQ_Nextval(q_, "select '  42 ' as Nextval from dual"), "42");
    EXPECT_EQ(Get_SQ_Nextval(q_, "select 7 as Nextval from BM_YGBM00 where 1=0"), "");
    EXPECT_EQ(Get_SQ_Nextval(q_, "   "), "");
    EXPECT_THROW(Get_SQ_Nextval(q_, "select Nextval from NO_SUCH_TABLE"), db::Error);
}

TEST_F(HostLookups, InterfaceTypeNameAndTransactionType) {
    // The second argument picks the column: 0 gives the display name and 1 gives the transaction
    // type.
    EXPECT_EQ(Get_JKLXMC(q_, 4, 0), "门诊缴费");
    EXPECT_EQ(Get_JKLXMC(q_, 4, 1), "hop.trade.pay");
    EXPECT_EQ(Get_JKLXMC(q_, 0, 1), "hop.trade.setinfo");
    EXPECT_EQ(Get_JKLXMC(q_, 777, 0), "");
    db::exec(db_, "drop table BM_ZFJKLX");
    // A missing dictionary table here gives an empty answer, not db::Error.
    EXPECT_EQ(Get_JKLXMC(q_, 4, 0), "");  // the error is swallowed
}

TEST_F(HostLookups, HospitalIdIsTrimmedAndEmptyOnError) {
    EXPECT_EQ(Get_YYID00(q_), "450000001");
    db::exec(db_, "update BM_YYXX00 set YYID00=' H0001 '");
    EXPECT_EQ(Get_YYID00(q_), "H0001");
    db::exec(db_, "drop table BM_YYXX00");
    EXPECT_EQ(Get_YYID00(q_), "");
}

TEST_F(HostLookups, ChannelCodeFollowsTheContextSide) {
    // This row is the only one matching method 24 with direction 1, so it separates the third case
    // from the second.
    db::exec(db_,
             "insert into BM_ZFQDPZ (MZZYBZ, JKLXBH, ZFFS00, JFBZ00, ZFQDBM) "
             "values ('0', 4, 24, '1', 'YJPAY')");
    struct Case {
        const char* side;  // TJyxx.MZZYBZ
        double type;
        const char* direction;
        const char* method;
        const char* channel;
    };
    const Case cases[] = {
        {"0", 4, "0", "1", "VMPAY"},   // the type's default
        {"0", 4, "0", "24", "JKZLPAY"},  // a row for the method, any direction
        {"0", 4, "1", "24", "YJPAY"},  // a row for the method and direction
        {"0", 4, "0", "8", "YLPAY"},   // a row for the method
        {"1", 5, "0", "8", "YLPAY"},  {"1", 4, "0", "24", ""},  // type 4 is outpatient only
        {"0", 77, "0", "24", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.type) + " " + c.direction + " " +
                     c.method);
        // Only the context side is set per case, and it alone decides between outpatient and
        // inpatient.
        TJyxx.MZZYBZ = c.side;
        // The argument side stays "0": the function is chosen by the context.
        EXPECT_EQ(Get_PAYLX0(q_, c.type, "", "0", c.direction, c.method, "微信扫码", "0",
                             "支付统一平台参数", "M", "3"),
                  c.channel);
    }
    db::exec(db_, "drop table BM_ZFQDPZ");
    TJyxx.MZZYBZ = "0";
    // Unlike the type-name lookup, a missing channel table throws.
    EXPECT_THROW(Get_PAYLX0(q_, 4, "", "0", "0", "24", "", "0", "", "", "3"), db::Error);
}

TEST_F(HostLookups, PaymentStateByChannelReplyCode) {
    struct Case {
        const char* channel;
        const char* reply;
        const char* letter;
        const char* state;
    };
    // Each channel has its own success code. "000000" succeeds for YHPAY and an empty channel with
    // letter Q accepts only "00". VMPAY takes " SUCCESS " as well as "success", but an empty reply
    // is failure.
    const Case cases[] = {
        {"YHPAY", "000000", "", "1"},  {"YHPAY", "success", "", "0"},
        {"VMPAY", "success", "", "1"}, {"VMPAY", " SUCCESS ", "", "1"},
        {"VMPAY", "", "", "0"},        {"JKZLPAY", "10000", "", "1"},
        {"", "00", "Q", "1"},          {"", "000000", "Q", "0"},
        {"OTHERPAY", "0000", "", "1"}, {"OTHERPAY", "fail", "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + "/" + c.reply + "/" + c.letter);
        // The outpatient and inpatient variants must agree on every case.
        EXPECT_EQ(Get_PAYZT0_MZ(q_, c.channel, c.reply, "交易成功", c.letter, "0"), c.state);
        EXPECT_EQ(Get_PAYZT0_ZY(q_, c.channel, c.reply, "交易成功", c.letter, "0"), c.state);
    }
    db::exec(db_, "drop table BM_ZFQD00");
    EXPECT_THROW(Get_PAYZT0_MZ(q_, "YHPAY", "000000", "", "", "0"), db::Error);
    EXPECT_THROW(Get_PAYZT0_ZY(q_, "YHPAY", "000000", "", "", "0"), db::Error);
}

// InData as the dispatcher builds it: interface type, document number, then
// the host's fields; 13 carries the payment's detail code, 14 the refund's.
std::string in_data(const std::string& field13, const std::string& field14) {
    std::string s;
    // For example, in_data("K1xx", "L1") gives "f1|…|f12|K1xx|L1|tail", so the two codes sit in
    // fields 13 and 14.
    for (int i = 1; i <= 12; ++i) s += "f" + std::to_string(i) + "|";
    return s + field13 + "|" + field14 + "|tail";
}

TEST_F(HostLookups, PaymentDetailCodeFromFieldThirteenOrFourteen) {
    // Direction "0" reads field 13 and direction "1" reads field 14. "K1xx" yields "K1" and " B"
    // yields "B".
    EXPECT_EQ(Get_ZFMXBH(q_, 100001, in_data("K1xx", "L1"), "0", "0", ""), "K1");
    EXPECT_EQ(Get_ZFMXBH(q_, 100001, in_data("K1xx", "L1"), "0", "1", ""), "L1");
    EXPECT_EQ(Get_ZFMXBH(q_, 100001, in_data(" B", "L1"), "0", "0", ""), "B");
    // Not a known code, no refunded order: nothing.
    EXPECT_EQ(Get_ZFMXBH(q_, 100001, in_data("ZZ", "L1"), "0", "0", ""), "");
    EXPECT_EQ(Get_ZFMXBH(q_, 100001, in_data("K1", "ZZ"), "0", "1", "0"), "");
}

TEST_F(HostLookups, RefundFallsBackToThePaymentDocumentOfTheRefundedOrder) {
    db::exec(db_,
             "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, DJH000) values "
             "('P-MZ', 100001, '0', 500001), ('P-ZY', 100002, '1', 700001)");
    // The stored code " M " comes back trimmed.
    db::exec(db_, "insert into SF_BRJFB0 (DJH000, BRID00, ZFMXBH) values (500001, 100001, ' M ')");
    db::exec(db_, "insert into ZY_BRJFB0 (DJH000, BRID00, ZFMXBH) values (700001, 100002, 'K')");
    const std::string unknown = in_data("K1", "ZZ");
    // With field 14 unknown, the refunded order's payment document (500001) is looked up in the
    // outpatient table. The inpatient order on the next line uses ZY_BRJFB0.
    EXPECT_EQ(Get_ZFMXBH(q_, 100001, unknown, "0", "1", "P-MZ"), "M");
    EXPECT_EQ(Get_ZFMXBH(q_, 100002, unknown, "1", "1", "P-ZY"), "K");
    // An empty field 14 also falls back to the refunded order.
    EXPECT_EQ(Get_ZFMXBH(q_, 100001, in_data("K1", ""), "0", "1", "P-MZ"), "M");
    // The order belongs to another patient or side: nothing.
    EXPECT_EQ(Get_ZFMXBH(q_, 100002, unknown, "0", "1", "P-MZ"), "");
    EXPECT_EQ(Get_ZFMXBH(q_, 100001, unknown, "1", "1", "P-MZ"), "");

    db::exec(db_, "drop table SF_BRJFB0");
    // A missing payment table throws, and so does a missing code table.
    EXPECT_THROW(Get_ZFMXBH(q_, 100001, unknown, "0", "1", "P-MZ"), db::Error);
    db::exec(db_, "drop table BM_ZFFSMX");
    EXPECT_THROW(Get_ZFMXBH(q_, 100001, in_data("K1", "L1"), "0", "0", ""), db::Error);
}

TEST_F(HostLookups, NotRefundChannelOnlyForInpatientRefunds) {
    db::exec(db_,
             "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, ZFQDBM) values "
             "('R-ZY', 100002, '1', 'VMPAY'), ('R-MZ', 100001, '0', 'YJPAY')");
    // A channel is returned only for side "1" with the third argument "1" and a matching patient.
    EXPECT_EQ(Get_NotRefundZFQDBM(q_, "R-ZY", "1", "1", 100002), "VMPAY");
    EXPECT_EQ(Get_NotRefundZFQDBM(q_, "R-ZY", "1", "0", 100002), "");
    EXPECT_EQ(Get_NotRefundZFQDBM(q_, "R-MZ", "0", "1", 100001), "");
    EXPECT_EQ(Get_NotRefundZFQDBM(q_, "R-ZY", "1", "1", 100001), "");
    db::exec(db_, "drop table BM_ZFRZ00");
    // A missing log table gives an empty answer rather than throwing.
    EXPECT_EQ(Get_NotRefundZFQDBM(q_, "R-ZY", "1", "1", 100002), "");
}

TEST_F(HostLookups, VendorCodeOfThePaymentMethodOrTheGivenChannel) {
    db::exec(db_, "update BM_ZFFS00 set MZCJBM=' AHLEAN ', ZYCJBM='  ' where ZFFSBH=24");
    // The outpatient vendor code is trimmed. A blank inpatient code, an unknown method or a
    // missing view each fall back to the given channel.
    EXPECT_EQ(Get_ZZFFSQDBM(q_, "24", "AHUNION", "0"), "AHLEAN");
    EXPECT_EQ(Get_ZZFFSQDBM(q_, "24", "AHUNION", "1"), "AHUNION");
    EXPECT_EQ(Get_ZZFFSQDBM(q_, "99", "AHUNION", "0"), "AHUNION");
    db::exec(db_, "drop view VW_SF_BRZFFS");
    EXPECT_EQ(Get_ZZFFSQDBM(q_, "24", "AHUNION", "0"), "AHUNION");
}

}  // namespace
}  // namespace paxtide
