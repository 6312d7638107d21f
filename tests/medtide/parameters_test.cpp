// Settings of the insurance flows: the parameter dictionaries, the system and
// per-user parameters.
#include "insurance_fixture.h"
#include "medtide/context/insurance_parameters.h"

namespace medtide {
namespace {

// Fixture for the parameter tests, built on InsuranceHis.
class InsuranceParameters : public testing::InsuranceHis {
  protected:
    // A settlement call's load: the context reset first, the side set by the
    // request.
    void load_ddjs(const std::string& side = "0") {
        // The reset comes first so each load starts from the defaults. The side is set before
        // loading because Open_ReadCard depends on it.
        ResetJkxx();
        TJkxx.MZZYBZ = side;
        db::Query q(db_);
        Set_DDJSJK_Param(q, kDdjsDictionary);
    }
};

TEST_F(InsuranceParameters, EmptyDictionaryLeavesEveryDefault) {
    // An empty dictionary leaves every field at its default value.
    dictionary("多点结算接口参数", {});
    load_ddjs();
    EXPECT_EQ(TJkxx.DDJSCJBM, "YH");
    EXPECT_EQ(TJkxx.nDeviceType, "12");
    EXPECT_EQ(TJkxx.nCom, "9");
    EXPECT_EQ(TJkxx.nBaud, "2");
    EXPECT_EQ(TJkxx.pRegion, "3501");
    EXPECT_EQ(TJkxx.ReadTimeout, 60000);
    EXPECT_EQ(TJkxx.SFBDMNCS, "N");
    EXPECT_EQ(TJkxx.DDJSHQCFMS, "N");
    EXPECT_EQ(TJkxx.DDJSYBDK, "N,N");
    EXPECT_EQ(TJkxx.Open_MZ, "");
    EXPECT_EQ(TJkxx.Open_ReadCard, "");
}

TEST_F(InsuranceParameters, KnownKeysAreStoredTrimmedAndTheLaterRowWins) {
    // Values are trimmed, and of two DDJSCJBM rows the later one (VM) wins. Keys are matched by
    // exact case, and unknown keys are ignored.
    dictionary("多点结算接口参数", {{"Open_MZ", " Y "},
                                    {"pRegion", "3502"},
                                    {"DDJSCJBM", "YL"},
                                    {"DDJSCJBM", "VM"},
                                    {"open_zy", "Y"},  // keys are case-sensitive
                                    {"Unknown", "x"},
                                    {"chargeaddress", "http://vm/charge"}});
    load_ddjs();
    EXPECT_EQ(TJkxx.Open_MZ, "Y");
    EXPECT_EQ(TJkxx.pRegion, "3502");
    EXPECT_EQ(TJkxx.DDJSCJBM, "VM");
    EXPECT_EQ(TJkxx.Open_ZY, "");
    EXPECT_EQ(TJkxx.chargeaddress, "http://vm/charge");
}

TEST_F(InsuranceParameters, ReadTimeoutFallsBackWhenEmptyZeroNegativeOrNotANumber) {
    // A number greater than zero keeps its integer part ("12.9" gives 12). Empty, zero, negative
    // or non-numeric text falls back to 60000.
    const std::pair<const char*, int32_t> cases[] = {
        {"abc", 60000}, {"", 60000},      {"0", 60000},   {"30000", 30000},
        {"12.9", 12},   {"-1", 60000},    {"-0.5", 60000}, {"-30000", 60000}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        dictionary("多点结算接口参数", {{"ReadTimeout", value}});
        load_ddjs();
        EXPECT_EQ(TJkxx.ReadTimeout, expected);
    }
}

TEST_F(InsuranceParameters, AsynchronousReadingOfTheCallsSideTurnsCardReadingOff) {
    struct Case {
        const char* DDJSYBDK;
        const char* side;
        const char* Open_ReadCard;
    };
    // DDJSYBDK holds one Y/N per side, "0" first and "1" second. "Y" on the call's side turns
    // Open_ReadCard off. A single "Y" has no second entry, so side "1" keeps Open_ReadCard on.
    for (const Case& c : {Case{"N,Y", "1", "N"}, Case{"N,Y", "0", "Y"}, Case{"Y,N", "0", "N"},
                          Case{"Y,N", "1", "Y"}, Case{"Y", "1", "Y"}}) {
        SCOPED_TRACE(std::string(c.DDJSYBDK) + " side " + c.side);
        dictionary("多点结算接口参数", {{"Open_ReadCard", "Y"}, {"DDJSYBDK", c.DDJSYBDK}});
        load_ddjs(c.side);
        EXPECT_EQ(TJkxx.Open_ReadCard, c.Open_ReadCard);
    }
}

TEST_F(InsuranceParameters, InpatientUserAndCardListFallBackToTheOutpatientOnes) {
    // A blank userid_ZY and an unset userpw_ZY or ReadCardInfoNote_ZY take the outpatient values.
    dictionary("多点结算接口参数", {{"userid", "ddjs"},
                                    {"userpw", "pw-mz"},
                                    {"userid_ZY", "   "},
                                    {"ReadCardInfoNote", "operator_id,operator_name"}});
    load_ddjs();
    EXPECT_EQ(TJkxx.userid_ZY, "ddjs");
    EXPECT_EQ(TJkxx.userpw_ZY, "pw-mz");
    EXPECT_EQ(TJkxx.ReadCardInfoNote_ZY, "operator_id,operator_name");

    // Inpatient values that are set are kept as given.
    dictionary("多点结算接口参数",
               {{"userid", "ddjs"}, {"userid_ZY", "ddjs-zy"}, {"ReadCardInfoNote_ZY", "x"}});
    load_ddjs();
    EXPECT_EQ(TJkxx.userid_ZY, "ddjs-zy");
    EXPECT_EQ(TJkxx.ReadCardInfoNote_ZY, "x");
}

TEST_F(InsuranceParameters, UnreadableDictionaryStillGivesTheDefaults) {
    // Even with the dictionary table gone, the load still applies its defaults.
    exec("drop table BM_TYZD00");
    load_ddjs();
    EXPECT_EQ(TJkxx.DDJSCJBM, "YH");
    EXPECT_EQ(TJkxx.ReadTimeout, 60000);
}

TEST_F(InsuranceParameters, MobileDictionaryFillsTheSharedFieldsWithoutOtherDefaults) {
    // This dictionary's own keys land in the shared DDJSCJBM, DDJSZDBH and serveraddr fields.
    // ReadTimeout still falls back to 60000, and neither pRegion nor nDeviceType receives a value.
    dictionary("移动医保结算参数", {{"YDJSCJBM", "VM"},
                                    {"YDJSZDBH", "T9"},
                                    {"serveraddr", "http://yd"},
                                    {"ReadTimeout", "x"},
                                    {"pRegion", "3599"}});  // not a key of this dictionary
    ResetJkxx();
    db::Query q(db_);
    Set_YDYBJS_Param(q, kYdybDictionary);
    EXPECT_EQ(TJkxx.DDJSCJBM, "VM");
    EXPECT_EQ(TJkxx.DDJSZDBH, "T9");
    EXPECT_EQ(TJkxx.serveraddr, "http://yd");
    EXPECT_EQ(TJkxx.ReadTimeout, 60000);
    EXPECT_EQ(TJkxx.pRegion, "");
    EXPECT_EQ(TJkxx.nDeviceType, "");
}

TEST_F(InsuranceParameters, UploadDictionaryFillsTheUploadSettings) {
    dictionary("病案首页(新)接口参数", {{"Open_ZY", "Y"},
                                        {"Url", "http://basy"},
                                        {"User", "u"},
                                        {"Pwd", "p"},
                                        {"sysCode", "CX"},
                                        {"Port", "SC"},
                                        {"Log_Open", "Y"}});
    db::Query q(db_);
    // The upload dictionary fills TXtcs and leaves TJkxx.Open_ZY untouched.
    Set_YBXJK_Param(q, kBasyDictionary);
    EXPECT_EQ(TXtcs.Open_ZY, "Y");
    EXPECT_EQ(TXtcs.Url, "http://basy");
    EXPECT_EQ(TXtcs.User, "u");
    EXPECT_EQ(TXtcs.Pwd, "p");
    EXPECT_EQ(TXtcs.sysCode, "CX");
    EXPECT_EQ(TXtcs.Port, "SC");
    EXPECT_EQ(TXtcs.Log_Open, "Y");
    EXPECT_EQ(TJkxx.Open_ZY, "");
}

TEST_F(InsuranceParameters, SingleValuesAndTheirDefaults) {
    exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('A_SET', ' R '), ('A_EMPTY', '')");
    exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (1001, 'P1', ' 2 ')");
    dictionary("测试字典", {{"K", " v "}});
    db::Query q(db_);
    // System values are trimmed, and an empty or missing value returns the default.
    EXPECT_EQ(Get_XT_XTCS00(q, "A_SET", "N"), "R");
    EXPECT_EQ(Get_XT_XTCS00(q, "A_EMPTY", "N"), "N");
    EXPECT_EQ(Get_XT_XTCS00(q, "A_MISSING", "N"), "N");
    // A per-user value is found by YGBH00; another user gets the default.
    EXPECT_EQ(Get_XT_YHCS00(q, "P1", "0", 1001), "2");
    EXPECT_EQ(Get_XT_YHCS00(q, "P1", "0", 1002), "0");
    // Dictionary values come back untrimmed, and a missing key gives an empty string.
    EXPECT_EQ(Get_SF_SF_TYZD00(q, "测试字典", "K"), " v ");  // untrimmed
    EXPECT_EQ(Get_SF_SF_TYZD00(q, "测试字典", "X"), "");

    // Errors: the system parameter keeps the default, the per-user one is
    // empty, the dictionary value reaches the caller.
    exec("drop table XT_XTCS00");
    exec("drop table XT_YHCS00");
    // When its table is gone, the system lookup keeps the default while the per-user one gives an
    // empty string.
    EXPECT_EQ(Get_XT_XTCS00(q, "A_SET", "N"), "N");
    EXPECT_EQ(Get_XT_YHCS00(q, "P1", "0", 1001), "");
    db::Query unbound;
    // The dictionary lookup passes the error to the caller; an unbound query throws db::Error.
    EXPECT_THROW(Get_SF_SF_TYZD00(unbound, "测试字典", "K"), db::Error);
}

}  // namespace
}  // namespace medtide
