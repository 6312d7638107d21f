#include "paxtide/hospital/patient_lookups.h"

#include "paxtide_fixture.h"
#include "ui/test_scenario.h"

namespace paxtide {
namespace {

class PatientLookups : public testing::ReferenceHis {
  protected:
    // What a previous call left in the records: a lookup that finds nothing
    // must not touch it.
    void remember_previous_patient() {
        TBrxx.BRXM00 = "前一位病人";
        TBrxx.ZYH000 = "OLD";
        TBrxx.ZYID00 = -1;
        TJyxx.ZYGHID = -1;
    }
    std::vector<ui::TranscriptEntry> messages() const {
        return ui::transcript().of_kind(ui::EntryKind::message);
    }

    ui::TestScenario scenario_;
    db::Query q_{db_};
    void SetUp() override {
        testing::ReferenceHis::SetUp();
        q_.set_database(db_);
    }
};

TEST_F(PatientLookups, PatientWithActiveCardFillsTrimmedFields) {
    db::exec(db_,
             "update BM_BRXXB0 set BRBLH0='  BL100001  ', BRXM00=' 陈明 ' where BRID00=100001");
    Get_BM_BRXXB0(q_, 100001);
    EXPECT_EQ(TBrxx.BRID00, "100001");
    EXPECT_EQ(TBrxx.BRBLH0, "BL100001");
    EXPECT_EQ(TBrxx.BRXM00, "陈明");
    EXPECT_EQ(TBrxx.BRZJBH, "350102198005120011");
    EXPECT_EQ(TBrxx.BRLXDZ, "福州市鼓楼区东街1号");
    EXPECT_EQ(TBrxx.FBBH00, 1);
    EXPECT_EQ(TBrxx.YBBRLB, "11");
    EXPECT_EQ(TBrxx.ICKH00, "IC0100001");
    EXPECT_EQ(TBrxx.KMH000, "KM0100001");
    EXPECT_EQ(TBrxx.ICKSX0, "1");
    EXPECT_TRUE(messages().empty());
}

TEST_F(PatientLookups, NoPatientNoActiveCardOrIdZeroLeaveTheRecordAlone) {
    remember_previous_patient();
    Get_BM_BRXXB0(q_, 999999);  // no such patient
    Get_BM_BRXXB0(q_, 100003);  // only an inactive card
    db::Query no_database(nullptr);
    Get_BM_BRXXB0(no_database, 0);  // would fail (and say so) if it ran a statement
    EXPECT_EQ(TBrxx.BRXM00, "前一位病人");
    EXPECT_EQ(TBrxx.ICKH00, "");
    EXPECT_TRUE(messages().empty());
}

TEST_F(PatientLookups, DatabaseErrorIsShownAndKeepsWhatWasCopiedBeforeIt) {
    // A host table without YBLB00: the copy stops there.
    db::exec(db_, "alter table BM_BRXXB0 rename column YBLB00 to YBLB99");
    Get_BM_BRXXB0(q_, 100001);
    EXPECT_EQ(TBrxx.BRXM00, "陈明");
    EXPECT_EQ(TBrxx.FBBH00, 1);
    EXPECT_EQ(TBrxx.YBBRLB, "");
    EXPECT_EQ(TBrxx.ICKH00, "");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].text.find("YBLB00"), std::string::npos) << messages()[0].text;

    db::exec(db_, "drop table IC_YHXX00");
    Get_BM_BRXXB0(q_, 100002);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_NE(messages()[1].text.find("IC_YHXX00"), std::string::npos) << messages()[1].text;
}

TEST_F(PatientLookups, AdmissionByIdFillsPatientAndAdmission) {
    TJyxx.ZYGHID = 6002;
    Get_ZY_BRXXB0(q_, "ZY2024002", 100001, 6002);
    EXPECT_EQ(TBrxx.BRID00, "100001");
    EXPECT_EQ(TBrxx.BRXM00, "陈明");
    EXPECT_EQ(TBrxx.ZYH000, "ZY2024002");
    EXPECT_EQ(TBrxx.ZYID00, 6002);
    EXPECT_EQ(TBrxx.RYRQ00, "2024-03-04");
    EXPECT_EQ(TBrxx.RYSJ00, "15:10:00");
    EXPECT_EQ(TBrxx.RYLB00, "2");
    EXPECT_EQ(TBrxx.RYBQ00, 21);
    EXPECT_EQ(TBrxx.DQBQ00, 22);
    EXPECT_EQ(TBrxx.RYCWH0, "22-01");
    EXPECT_EQ(TBrxx.FBBH00, 1);
    EXPECT_EQ(TBrxx.ICKH00, "");  // no card columns for an admission
    EXPECT_EQ(TJyxx.ZYGHID, 6002);
    EXPECT_TRUE(messages().empty());
}

TEST_F(PatientLookups, AdmissionNumberCorrectsTheAdmissionId) {
    // 6001 is stored "ZY2024001" padded to 12 by an older system, 6002 as
    // typed. The caller's id is stale (9999) or names another admission.
    struct Case {
        const char* system;
        const char* number;
        double patient;
        double id;
        double corrected_id;  // -1: nothing found, records untouched
        const char* stored_number;
        const char* name;
    };
    const Case cases[] = {
        {"5.0", "ZY2024001", 0, 9999, 6001, "ZY2024001   ", "林小芳"},
        {"7.0", " ZY2024001 ", 100002, 9999, 6001, "ZY2024001   ", "林小芳"},
        {"9.0", "ZY2024001", 0, 9999, -1, "OLD", "前一位病人"},
        {"9.0", "ZY2024002", 0, 9999, 6002, "ZY2024002", "陈明"},
        {"5.0", "ZY2024002", 0, 9999, -1, "OLD", "前一位病人"},
        // Found by id, but the number names another admission: the second
        // result is the one copied.
        {"5.0", "ZY2024001", 0, 6002, 6001, "ZY2024001   ", "林小芳"},
        // The patient filter applies to the number too.
        {"5.0", "ZY2024001", 100001, 9999, -1, "OLD", "前一位病人"},
        // Found by id, and the number finds nothing: the admission found by
        // id is the call's, with all its columns.
        {"9.0", "ZY2024001", 0, 6002, -1, "ZY2024002", "陈明"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.number + " id " + std::to_string(c.id));
        TBrxx = PBRXX00{};
        remember_previous_patient();
        TJyxx.XTDM00 = c.system;
        Get_ZY_BRXXB0(q_, c.number, c.patient, c.id);
        EXPECT_EQ(TJyxx.ZYGHID, c.corrected_id);
        EXPECT_EQ(TBrxx.BRXM00, c.name);
        if (c.corrected_id > 0) {
            EXPECT_EQ(TBrxx.ZYH000, c.stored_number);
            EXPECT_EQ(TBrxx.ZYID00, c.corrected_id);
        } else if (c.id == 6002) {
            EXPECT_EQ(TBrxx.ZYH000, "ZY2024002");  // from the first result only
            EXPECT_EQ(TBrxx.ZYID00, 6002);
            EXPECT_EQ(TBrxx.RYCWH0, "22-01");
        } else {
            EXPECT_EQ(TBrxx.ZYH000, "OLD");
        }
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(PatientLookups, AdmissionIdZeroOrWrongPatientFindsNothing) {
    remember_previous_patient();
    db::Query no_database(nullptr);
    Get_ZY_BRXXB0(no_database, "ZY2024001", 100002, 0);
    Get_ZY_BRXXB0(q_, "", 100001, 6001);  // 6001 belongs to 100002
    EXPECT_EQ(TBrxx.BRXM00, "前一位病人");
    EXPECT_EQ(TBrxx.ZYH000, "OLD");
    EXPECT_EQ(TJyxx.ZYGHID, -1);
    EXPECT_TRUE(messages().empty());
}

TEST_F(PatientLookups, AdmissionErrorIsShown) {
    db::exec(db_, "drop table ZY_BRXXB0");
    Get_ZY_BRXXB0(q_, "ZY2024001", 0, 6001);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].text.find("zy_brxxb0"), std::string::npos) << messages()[0].text;
}

TEST_F(PatientLookups, EmployeeFillsOperatorRecord) {
    db::exec(db_, "update BM_YGBM00 set ZWXM00=' 收费员张三 ' where YGBH00=1001");
    Get_BM_YGBM00(q_, 1001);
    EXPECT_EQ(TYgxx.YGBH00, 1001);
    EXPECT_EQ(TYgxx.ZWXM00, "收费员张三");
    EXPECT_EQ(TYgxx.XB0000, "男");
    EXPECT_EQ(TYgxx.BMBH00, 12);
    EXPECT_EQ(TYgxx.YSZJHM, "350102198801010044");
    EXPECT_EQ(TYgxx.BMMC00, "");  // not part of the lookup

    Get_BM_YGBM00(q_, 4242);  // unknown: unchanged
    EXPECT_EQ(TYgxx.ZWXM00, "收费员张三");

    db::exec(db_, "drop table BM_YGBM00");
    Get_BM_YGBM00(q_, 1002);
    EXPECT_EQ(TYgxx.ZWXM00, "收费员张三");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].text.find("bm_ygbm00"), std::string::npos) << messages()[0].text;
}

}  // namespace
}  // namespace paxtide
