/*
 * Checks Set_XTCS00, which fills the global TJyxx from the BM_TYZD00 rows of one dictionary and,
 * in some calls, from a BM_ZFFS00 payment-method row. The same tests cover the reset done by
 * Ini_Parameter, the single-key lookup Get_SF_SF_TYZD00 and the ini reader Get_RYTDZ_INI. The
 * fixture's load() calls Set_XTCS00 on a fresh query, taking an MZZYBZ flag, a second flag and a
 * dictionary name. The tests show that flag '1' keeps the context instead of resetting it and lets
 * the pay dictionary apply the method row. Rows come from the fixture's setting() helper, and each
 * case reloads before reading the fields.
 */
#include "paxtide/context/system_parameters.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "paxtide_fixture.h"

namespace paxtide {
namespace {

constexpr const char* kPay = "支付统一平台参数";

class SystemParameters : public testing::ReferenceHis {
protected:
    void load(std::string_view mzzybz = "0", std::string_view alx = "",
              std::string_view dictionary = kPayPlatformDictionary) {
        db::Query q(db_);
        Set_XTCS00(q, 0, dictionary, mzzybz, alx);
    }
};

TEST_F(SystemParameters, RefundModesFromTheTwoCharacters) {
    struct Case {
        const char* value;
        const char* mz;
        const char* zy;
    };
    // The value's first character sets the outpatient mode and its second the inpatient one. "N,Y"
    // gives inpatient "M", a lone "Y" leaves inpatient empty, and an empty value gives N and N.
    for (const Case& c : {Case{"N,Y", "N", "M"}, Case{"Y,N", "Y", "N"}, Case{"Y", "Y", ""},
                          Case{"", "N", "N"}}) {
        SCOPED_TRACE(c.value);
        // The rows are cleared on each pass so that only the current value exists.
        db::exec(db_, "delete from BM_TYZD00");
        setting(kPay, "YLTKSFQYDJ", c.value);
        load();
        EXPECT_EQ(TJyxx.MZ_PAY_TKMSCS, c.mz);
        EXPECT_EQ(TJyxx.ZY_PAY_TKMSCS, c.zy);
    }
}

// A missing key gives "30", an empty value "15", and " 20 " is trimmed to "20". The update changes
// every dictionary row, and here that is the one just added.
TEST_F(SystemParameters, CancelWaitIsThirtyWhenMissingAndFifteenWhenEmpty) {
    load();
    EXPECT_EQ(TJyxx.DDCXQXDDSJ, "30");
    setting(kPay, "DDCXQXDDSJ", "");
    load();
    EXPECT_EQ(TJyxx.DDCXQXDDSJ, "15");
    db::exec(db_, "update BM_TYZD00 set MC0000=' 20 '");
    load();
    EXPECT_EQ(TJyxx.DDCXQXDDSJ, "20");
}

// Of the two appid rows, the one with display order 2 wins although it was added first. Upper-case
// APPSECRET and the other dictionary's appsecret both leave the field empty.
TEST_F(SystemParameters, LaterDisplayOrderWinsAndKeysAreCaseSensitive) {
    setting(kPay, "appid", "second", 2);
    setting(kPay, "appid", "first", 1);
    setting(kPay, "APPSECRET", "ignored", 3);
    setting(kPay, "Unknown_Key", "ignored", 4);
    setting("其他字典", "appsecret", "elsewhere", 5);
    load();
    EXPECT_EQ(TJyxx.appid, "second");
    EXPECT_EQ(TJyxx.appsecret, "");
}

TEST_F(SystemParameters, DottedServicePathKeysFillTheirFields) {
    // The dots in a key become underscores in its field name; Not_Refund_ZFQDBM lands in
    // TYZD_NotRefundZFQDBM.
    setting(kPay, "JKZL.MZ.03", "/pay/refund");
    setting(kPay, "JKZL.ZY.06", "/zy/close");
    setting(kPay, "Not_Refund_ZFQDBM", "ZHLDZF,QYYJJ");
    load();
    EXPECT_EQ(TJyxx.JKZL_MZ_03, "/pay/refund");
    EXPECT_EQ(TJyxx.JKZL_ZY_06, "/zy/close");
    EXPECT_EQ(TJyxx.TYZD_NotRefundZFQDBM, "ZHLDZF,QYYJJ");
}

TEST_F(SystemParameters, InpatientCallTakesTheInpatientApplication) {
    setting(kPay, "appid", "mz-app");
    setting(kPay, "appsecret", "mz-key");
    setting(kPay, "appid_ZY", "zy-app");
    // MZZYBZ "1" takes appid_ZY over appid. A key with no _ZY row keeps the outpatient value, and
    // loading with "0" brings the outpatient appid back.
    load("1");
    EXPECT_EQ(TJyxx.appid, "zy-app");
    EXPECT_EQ(TJyxx.appsecret, "mz-key");  // no inpatient key: the outpatient one stays
    load("0");
    EXPECT_EQ(TJyxx.appid, "mz-app");
}

TEST_F(SystemParameters, RefundAddressFollowsTheDictionaryOfEveryCall) {
    setting(kPay, "serveraddr", "http://pay");
    load();
    EXPECT_EQ(TJyxx.serveraddr_tk, "http://pay");
    // The dictionary's address changes while the host keeps running: the
    // next call's refunds go to the new one.
    db::exec(db_, "update BM_TYZD00 set MC0000='http://pay2'");
    // serveraddr_tk is worked out again on every load, so after its own row is deleted it follows
    // serveraddr again instead of keeping the last value.
    load();
    EXPECT_EQ(TJyxx.serveraddr, "http://pay2");
    EXPECT_EQ(TJyxx.serveraddr_tk, "http://pay2");
    // A refund address of its own, then taken out of the dictionary again.
    setting(kPay, "serveraddr_tk", "http://refund");
    load();
    EXPECT_EQ(TJyxx.serveraddr_tk, "http://refund");
    db::exec(db_, "delete from BM_TYZD00 where BH0000='serveraddr_tk'");
    load();
    EXPECT_EQ(TJyxx.serveraddr_tk, "http://pay2");
}

TEST_F(SystemParameters, RefundDirectionUsesTheRefundAddress) {
    setting(kPay, "serveraddr", "http://pay");
    setting(kPay, "serveraddr_tk", "http://refund");
    // JFBZ00 survives the reset, so it is set before load; "1" makes serveraddr itself the refund
    // address.
    TJyxx.JFBZ00 = "1";
    load();
    EXPECT_EQ(TJyxx.serveraddr, "http://refund");
    TJyxx.JFBZ00 = "0";
    load();
    EXPECT_EQ(TJyxx.serveraddr, "http://pay");
}

TEST_F(SystemParameters, ResetTouchesOnlyItsOwnFields) {
    TJyxx.respCode = "000000";
    TJyxx.DDLSH0 = "D1";
    TJyxx.serveraddr = "old";
    TJyxx.JFBZ00 = "1";
    TJyxx.InData = "kept";
    TJyxx.Log_Open = "Y";
    TJyxx.MsgStr = "上一位病人的提示";
    TJyxx.MsgMx0 = "<Resp>上一位病人的报文</Resp>";
    TJyxx.YNTKMS_Result = 0;
    TJyxx.result = true;
    // The reset clears the last call's replies, order number and messages, and restores fixed
    // defaults such as "N,N" and YNTKMS_Result 2. JFBZ00, InData and Log_Open keep the values set
    // beforehand.
    Ini_Parameter();
    EXPECT_EQ(TJyxx.respCode, "");
    EXPECT_EQ(TJyxx.DDLSH0, "");
    EXPECT_EQ(TJyxx.serveraddr, "");
    EXPECT_EQ(TJyxx.MsgStr, "");
    EXPECT_EQ(TJyxx.MsgMx0, "");
    EXPECT_EQ(TJyxx.PAY_Virtual_Open, "N");
    EXPECT_EQ(TJyxx.MZMLZFFS, "0");
    EXPECT_EQ(TJyxx.YLTKSFQYDJ, "N,N");
    EXPECT_EQ(TJyxx.Log_Title, "医院统一支付平台日志");
    EXPECT_EQ(TJyxx.YNTKMS_Result, 2);
    EXPECT_FALSE(TJyxx.result);
    EXPECT_EQ(TJyxx.JFBZ00, "1");
    EXPECT_EQ(TJyxx.InData, "kept");
    EXPECT_EQ(TJyxx.Log_Open, "Y");
}

TEST_F(SystemParameters, KeepingTheContextSkipsTheResetAndOtherDictionariesSkipTheMethodRow) {
    db::exec(db_, "update BM_ZFFS00 set MZJKQY='1', MZFWDZ='http://method' where ZFFSBH=24");
    TJyxx.ZFFS00 = 24;
    TJyxx.respCode = "kept";
    TJyxx.serveraddr = "http://before";
    // With flag "1" and the prepaid dictionary, the earlier respCode and serveraddr remain and the
    // enabled method row is not read.
    load("0", "1", kPrepaidPlatformDictionary);
    EXPECT_EQ(TJyxx.respCode, "kept");
    EXPECT_EQ(TJyxx.serveraddr, "http://before");
    EXPECT_EQ(TJyxx.MZJKQY, "");
}

TEST_F(SystemParameters, PaymentMethodRowOverridesThePlatform) {
    setting(kPay, "serveraddr", "http://platform");
    setting(kPay, "WXSMFS", "dictionary-mode");
    db::exec(db_,
             "update BM_ZFFS00 set MZJKQY='1', MZFWDZ=' http://method ', MZYYID='method-app', "
             "MZJYBM='' where ZFFSBH=24");
    TJyxx.ZFFS00 = 24;
    load("0", "1");
    EXPECT_EQ(TJyxx.serveraddr, "http://method");
    EXPECT_EQ(TJyxx.appid, "method-app");
    EXPECT_EQ(TJyxx.WXSMFS, "dictionary-mode");  // empty transaction code keeps the dictionary's

    db::exec(db_, "update BM_ZFFS00 set MZJYBM='W2' where ZFFSBH=24");
    load("0", "1");
    EXPECT_EQ(TJyxx.WXSMFS, "W2");
}

TEST_F(SystemParameters, InpatientMethodRowAndCollectionMode) {
    setting(kPay, "YHKSKFS", "1");
    setting(kPay, "YHKSKFS_ZY", "2");
    db::exec(db_,
             "update BM_ZFFS00 set ZYJKQY='1', ZYFWDZ='http://zy', ZYYYID='zy-app', "
             "ZYJYBM='Z25' where ZFFSBH=25");
    TJyxx.ZFFS00 = 25;
    // On the inpatient side YHKSKFS_ZY wins, the ZY columns of method 25 apply, and its ZYJYBM
    // lands in ZFBSMFS rather than WXSMFS.
    load("1", "1");
    EXPECT_EQ(TJyxx.YHKSKFS, "2");
    EXPECT_EQ(TJyxx.serveraddr, "http://zy");
    EXPECT_EQ(TJyxx.appid, "zy-app");
    EXPECT_EQ(TJyxx.ZFBSMFS, "Z25");
}

TEST_F(SystemParameters, UnreadableDictionaryLeavesResetValues) {
    TJyxx.appid = "previous";
    // When the dictionary cannot be read the reset values stay: appid is cleared, the wait is "30"
    // and both modes are "N".
    db::exec(db_, "drop table BM_TYZD00");
    load();
    EXPECT_EQ(TJyxx.appid, "");
    EXPECT_EQ(TJyxx.DDCXQXDDSJ, "30");
    EXPECT_EQ(TJyxx.MZ_PAY_TKMSCS, "N");
    EXPECT_EQ(TJyxx.ZY_PAY_TKMSCS, "N");
}

TEST_F(SystemParameters, SingleKeyThroughTheDatabaseFunction) {
    setting(kWristbandDictionary.data(), "ServerURL", " http://band ", 1);
    db::Query q(db_);
    // The value is trimmed and a missing key gives "". A fresh in-memory database has no such
    // function and also yields "", not an exception.
    EXPECT_EQ(Get_SF_SF_TYZD00(q, kWristbandDictionary, "ServerURL"), "http://band");
    EXPECT_EQ(Get_SF_SF_TYZD00(q, kWristbandDictionary, "Missing"), "");
    hisdb* bare = nullptr;
    ASSERT_EQ(hisdb_open("sqlite::memory:", &bare), HISDB_OK);
    db::Query no_function(bare);
    EXPECT_EQ(Get_SF_SF_TYZD00(no_function, kWristbandDictionary, "ServerURL"), "");
    hisdb_close(bare);
}

TEST(ReconciliationLogFlag, ReadFromTheIniBesideTheHostProgram) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "paxtide-ini-test";
    fs::create_directories(dir);
    setenv("PAXTIDE_HOST_DIR", dir.c_str(), 1);
    // With no ini the flag is "0". The key is found under [Setting] despite its case and the
    // spaces around "=", but not under another section. Each ofstream is a temporary, so the file
    // is closed before it is read.
    fs::remove(dir / "FZ_PreAmtClient.ini");
    EXPECT_EQ(Get_RYTDZ_INI(), "0");
    std::ofstream(dir / "FZ_PreAmtClient.ini") << "[Setting]\r\nlogflag = 1\r\n";
    EXPECT_EQ(Get_RYTDZ_INI(), "1");
    std::ofstream(dir / "FZ_PreAmtClient.ini") << "[OTHER]\r\nLogFlag=1\r\n";
    EXPECT_EQ(Get_RYTDZ_INI(), "0");
    unsetenv("PAXTIDE_HOST_DIR");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace paxtide
