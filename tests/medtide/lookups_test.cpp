// Patient, admission, operator and department lookups, and the database
// functions of the insurance flows, on the reference HIS.
#include "insurance_fixture.h"
#include "medtide/hospital/insurance_lookups.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;

// Fixture for the lookup tests. It binds q_ to db_ only after InsuranceHis::SetUp has run, so
// every lookup queries the database that the base set-up prepared.
class InsuranceLookups : public testing::InsuranceHis {
  protected:
    db::Query q_{nullptr};
    void SetUp() override {
        InsuranceHis::SetUp();
        q_.set_database(db_);
    }
};

TEST_F(InsuranceLookups, PatientNeedsAnActiveCardAndAnAccount) {
    // On success the lookup copies the card and account columns into the shared TBrxx record.
    // ZYE000 is expected to equal the two balances added together: 120.5 + 30 = 150.5.
    ASSERT_TRUE(Get_BM_BRXXB0(q_, 100001));
    EXPECT_EQ(TBrxx.BRID00, 100001);
    EXPECT_EQ(TBrxx.BRXM00, "陈明");
    EXPECT_EQ(TBrxx.YBKH00, "YB35010000001");
    EXPECT_EQ(TBrxx.FBBH00, 1);
    EXPECT_EQ(TBrxx.ICKH00, "IC0100001");
    EXPECT_EQ(TBrxx.XJYE00, 120.5);
    EXPECT_EQ(TBrxx.ZZYE00, 30);
    EXPECT_EQ(TBrxx.ZYE000, 150.5);

    // 100003's only card is inactive; 100002 loses his account.
    exec("delete from SF_BRZHXX where BRID00=100002");
    // These ids cover an inactive card, a deleted account, zero and an unknown number. Each must
    // return false and leave TBrxx holding the values of 100001 from the earlier successful call.
    for (double id : {100003.0, 100002.0, 0.0, 999999.0}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Get_BM_BRXXB0(q_, id));
        EXPECT_EQ(TBrxx.BRID00, 100001);  // the record stays as it was
    }
}

TEST_F(InsuranceLookups, AdmissionFillsThePatientAndTheStay) {
    // The admission lookup fills the patient fields and the stay fields of TBrxx in one call.
    ASSERT_TRUE(Get_ZY_BRXXB0(q_, 6001));
    EXPECT_EQ(TBrxx.BRID00, 100002);
    EXPECT_EQ(TBrxx.BRXM00, "林小芳");
    EXPECT_EQ(TBrxx.ZYID00, 6001);
    EXPECT_EQ(TBrxx.ZYH000, "ZY2024001");  // the padded column, trimmed
    EXPECT_EQ(TBrxx.YBZYH0, "YBZY2024001");
    EXPECT_EQ(TBrxx.RYBQ00, 12);
    EXPECT_EQ(TBrxx.RYCWH0, "12-05");
    EXPECT_EQ(TBrxx.ICKH00, "");  // no card columns for a stay

    // Id 0 is expected to succeed while 9999 fails. After both calls ZYID00 still reads 6001, so
    // the failure did not clear it.
    EXPECT_TRUE(Get_ZY_BRXXB0(q_, 0));
    EXPECT_FALSE(Get_ZY_BRXXB0(q_, 9999));
    EXPECT_EQ(TBrxx.ZYID00, 6001);
}

TEST_F(InsuranceLookups, OperatorFillsTheRecordAndTheOperatorBlock) {
    // One call fills TYgxx and the operator block of TJkxx. operator_hisId is the operator number
    // turned into text.
    Get_BM_YGBM00(q_, 1001);
    EXPECT_EQ(TYgxx.YGBH00, 1001);
    EXPECT_EQ(TYgxx.ZWXM00, "收费员张三");
    EXPECT_EQ(TYgxx.BMBH00, 12);
    EXPECT_EQ(TYgxx.BMMC00, "门诊收费处");
    EXPECT_EQ(TJkxx.operator_hisId, "1001");
    EXPECT_EQ(TJkxx.operator_id, "350102198801010044");  // identity card column
    EXPECT_EQ(TJkxx.operator_idType, "01");
    EXPECT_EQ(TJkxx.operator_name, "收费员张三");
    EXPECT_EQ(TJkxx.operator_type, "001");

    // Without an identity card number the document number stands in.
    exec("update BM_YGBM00 set SFZBH0=NULL, YSZJHM='DOC-1002' where YGBH00=1002");
    Get_BM_YGBM00(q_, 1002);
    EXPECT_EQ(TJkxx.operator_id, "DOC-1002");

    // The department lookup sets the number and name in TYgxx without showing any message box.
    Get_BM_BMBM00(q_, 12);
    EXPECT_EQ(TYgxx.BMBH00, 12);
    EXPECT_EQ(TYgxx.BMMC00, "门诊收费处");
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(InsuranceLookups, OperatorLookupErrorsAreShown) {
    // With the department table gone, both lookups fail. Each failure shows one box naming the
    // table in lower case, and the operator lookup leaves YGBH00 at 0.
    exec("drop table BM_BMBM00");
    Get_BM_YGBM00(q_, 1001);
    Get_BM_BMBM00(q_, 12);
    const auto shown = message_boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_THAT(shown[0].text, HasSubstr("bm_bmbm00"));
    EXPECT_THAT(shown[1].text, HasSubstr("bm_bmbm00"));
    EXPECT_EQ(TYgxx.YGBH00, 0);
}

TEST_F(InsuranceLookups, HospitalId) {
    EXPECT_EQ(Get_YYID00(q_), "450000001");
    EXPECT_EQ(get_yyid00_checked(q_), "450000001");
    exec("drop table BM_YYXX00");
    // Once BM_YYXX00 is gone, the plain lookup answers "0" while the checked one throws db::Error.
    EXPECT_EQ(Get_YYID00(q_), "0");
    EXPECT_THROW(get_yyid00_checked(q_), db::Error);
}

TEST_F(InsuranceLookups, InterfaceCodesAndNames) {
    // The third argument picks what comes back: 0 a code, 1 another code, 2 the name. An unknown
    // number or a missing table gives an empty string.
    EXPECT_EQ(Get_ZY_YBJKMC(q_, 3103, 0), "zysyjs");
    EXPECT_EQ(Get_ZY_YBJKMC(q_, 3103, 1), "SY03");
    EXPECT_EQ(Get_ZY_YBJKMC(q_, 3103, 2), "生育结算");
    EXPECT_EQ(Get_ZY_YBJKMC(q_, 9999, 2), "");
    exec("drop table ZY_YBJKMC");
    EXPECT_EQ(Get_ZY_YBJKMC(q_, 3103, 0), "");
}

TEST_F(InsuranceLookups, PaymentChannelOfAPayWay) {
    exec("update BM_ZFFS00 set MZCJBM='JKZLPAY' where ZFFSBH=24");
    // On side "0" the pay way's MZCJBM is returned. Side "1" is expected to give YHPAY, which this
    // test does not set.
    EXPECT_EQ(Get_PAYZFQDBM(q_, "0", 24, "K", "多点结算充值", "Y"), "JKZLPAY");
    EXPECT_EQ(Get_PAYZFQDBM(q_, "1", 24, "K", "多点结算充值", "Y"), "YHPAY");
    db::Query unbound;
    // An unbound query gives an empty string rather than throwing.
    EXPECT_EQ(Get_PAYZFQDBM(unbound, "0", 24, "K", "", ""), "");
}

TEST_F(InsuranceLookups, RequestBuiltByTheDatabase) {
    // The database builds the JSON text, and only six of the arguments appear in it. With the "VM"
    // vendor the result is empty.
    EXPECT_EQ(Get_Public_Request(q_, "YH", "2", "20017", "0", 1001, 12, 100001, 0, "D0001",
                                 "<INXML></INXML>"),
              "{\"jklxbh\":\"20017\",\"mzzybz\":\"0\",\"czy000\":\"1001\",\"brid00\":\"100001\","
              "\"ddlsh0\":\"D0001\",\"inxml\":\"<INXML></INXML>\"}");
    EXPECT_EQ(Get_Public_Request(q_, "VM", "2", "20017", "0", 1001, 12, 100001, 0, "", ""), "");
}

TEST_F(InsuranceLookups, SequenceValues) {
    // Each call advances the sequence by one. Blank SQL gives an empty string, and SQL that cannot
    // run throws db::Error.
    EXPECT_EQ(Get_SQ_Nextval(q_, "select SQ_BM_ZFPTCS_NBID00.Nextval from dual"), "1");
    EXPECT_EQ(Get_SQ_Nextval(q_, "select SQ_BM_ZFPTCS_NBID00.Nextval from dual"), "2");
    EXPECT_EQ(Get_SQ_Nextval(q_, "  "), "");
    EXPECT_THROW(Get_SQ_Nextval(q_, "select nothing from nowhere"), db::Error);
}

}  // namespace
}  // namespace medtide
