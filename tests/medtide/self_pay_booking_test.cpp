// The local booking of a pending settlement as self-paid, which the YB
// vendor flow does for each settlement of a patient who pays himself.
#include "medtide/hospital/self_pay_booking.h"

#include "insurance_fixture.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;

// Fixture with the query bound to the test database. RNewYB is reset with settlement type "0", the
// only type these tests book locally.
class SelfPayBooking : public testing::InsuranceHis {
  protected:
    void SetUp() override {
        InsuranceHis::SetUp();
        q_.set_database(db_);
        reset_RNewYB();
        RNewYB.settlement_type = "0";
    }
    // Books under a fixed outpatient number and a final "0". The patient id and trace number
    // choose the pending row.
    int32_t book(double patient, const std::string& trace) {
        return Exe_DDJS_Common_Dll(q_, patient, trace, "MZ2024030500001", "0");
    }
    // Built without a database; SetUp binds it before each test.
    db::Query q_{nullptr};
};

TEST_F(SelfPayBooking, ThePatientPaysTheWholeAmountOfThatSettlementOnly) {
    exec(
        "insert into SST_JSDP_JBXX (XTGZH0, BRID00, HJJE00, ZHZFE0) values "
        "('XT2', 100001, 12.5, 3)");
    // Success returns 0, with status 0 and result "true". Personal, current and total amounts
    // become 36.5, and the account, insurance flag and serial fields become 0.
    EXPECT_EQ(book(100001, "XT2024030500001"), 0);
    EXPECT_EQ(RNewYB.status, 0);
    EXPECT_EQ(RNewYB.result, "true");
    EXPECT_EQ(value_of("select GRZFE0||'/'||BCBXF0||'/'||BCFYZE||'/'||ZHZFE0||'/'||YBBZ00||'/'||"
                       "MZLSH0 from SST_JSDP_JBXX where XTGZH0='XT2024030500001'"),
              "36.5/36.5/36.5/0/0/0");
    // The other row of the same patient keeps its account payment of 3, so only the named
    // settlement is rewritten.
    EXPECT_EQ(value_of("select ZHZFE0 from SST_JSDP_JBXX where XTGZH0='XT2'"), "3");
}

TEST_F(SelfPayBooking, TraceNumberThatNamesNoSettlementOfThePatientBooksNothing) {
    // A wrong patient and an unknown trace number both find zero pending rows. Each returns 1,
    // with detail equal to error.
    for (const auto& [patient, trace] :
         {std::pair{100002.0, "XT2024030500001"}, std::pair{100001.0, "XT-NONE"}}) {
        SCOPED_TRACE(trace);
        EXPECT_EQ(book(patient, trace), 1);
        EXPECT_EQ(RNewYB.result, "false");
        EXPECT_THAT(RNewYB.error, HasSubstr("找到0条待结算记录"));
        EXPECT_EQ(RNewYB.detail, RNewYB.error);
    }
    EXPECT_EQ(value_of("select GRZFE0 from SST_JSDP_JBXX"), "0");

    // With the table gone, the call still returns 1 and does not throw; the error names the table.
    exec("drop table SST_JSDP_JBXX");
    EXPECT_EQ(book(100001, "XT2024030500001"), 1);
    EXPECT_THAT(RNewYB.error, HasSubstr("SST_JSDP_JBXX"));
}

TEST_F(SelfPayBooking, InsuranceSettlementIsNotBookedHere) {
    // Settlement type "1" returns 9999 and leaves result empty; nothing is booked.
    RNewYB.settlement_type = "1";
    EXPECT_EQ(book(100001, "XT2024030500001"), 9999);
    EXPECT_EQ(RNewYB.result, "");
    EXPECT_EQ(value_of("select GRZFE0 from SST_JSDP_JBXX"), "0");
}

}  // namespace
}  // namespace medtide
