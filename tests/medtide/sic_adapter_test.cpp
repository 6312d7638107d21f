// The YH vendor's multi-point settlement through SicClient, as a cashier's
// desk meets it: the request built from the order's items, the insurer's
// answer written back, the card read before the transaction, the base data
// cached for a stay, the mobile reversal, the simulation, and every way the
// vendor library can fail.
#include "medtide/adapters/sic/sic_adapter.h"

#include <nlohmann/json.hpp>

#include "insurer_fixture.h"
#include "medtide/adapters/sic/card_reading_request.h"
#include "medtide/adapters/sic/sic_client.h"

namespace medtide {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Tests Exe_DLL_fjinterFaceForSic against fake vendor libraries supplied by the InsurerLibraries
// fixture. Each test seeds order items, scripts replies for sicTrans, ykt_readcard_dev_info or
// sic_SetServerAddr, and calls the adapter with an interface number. It then checks the request
// the fake received, the globals ReCode, ERRMSG and MsgStr, the values written back to the order,
// and the interaction log. SicAdapter's SetUp fills TJkxx and TBrxx and inserts kOrder into
// SF_YBJK00 and ZY_YBJK00. MobileReversal adds a settlement number and a patient name with a quote
// and a backslash for interface 20015.
constexpr const char* kOrder = "DD20240305001";

class SicAdapter : public testing::InsurerLibraries {
  protected:
    void SetUp() override {
        InsurerLibraries::SetUp();
        // MZZYBZ "0" takes the outpatient side (SF_ tables, appid_MZ, userid). Tests set "1" for
        // the inpatient side, which reads appid_ZY and userid_ZY instead.
        TJkxx.MZZYBZ = "0";
        TJkxx.COMMIT = "N";
        // SFBDMNCS "N" keeps the vendor library in the call. Setting it to "Y" switches to the
        // simulation answers that SimulationAnswersByInterfaceWithoutTheLibrary tests.
        TJkxx.SFBDMNCS = "N";
        TJkxx.Log_Open = "Y";
        TJkxx.CZYXM0 = "收费员张三";
        TJkxx.BRID00 = 100001;
        TJkxx.CARDNO = "YB35010000001";
        TBrxx.BRXM00 = "陈明";
        TBrxx.FBBH00 = 3;
        // stored() reads the answer columns JKFHCS, JKFHBM and JKFHXX from the SF_YBJK00 row for
        // this order.
        exec("insert into SF_YBJK00 (DDLSH0) values ('" + std::string(kOrder) + "')");
        exec("insert into ZY_YBJK00 (DDLSH0) values ('" + std::string(kOrder) + "')");
    }

    // An outpatient charge: two items sent, one sent and returned, two
    // returned only; the extra and hisExtra nodes of the request.
    void outpatient_charge() {
        // In SF_YBFSZX items, kind "1" is sent only, "2" is filled from the answer only, and "3"
        // is both, as the charge test's request and write-back show. brxm00 carries a quote and a
        // backslash to test JSON escaping. The extra item with no node becomes a nested object
        // built from SF_YBFSJD rows.
        item("SF_YBFSZX", kOrder, "Body", "1", 1, "jklxbh", "20014");
        item("SF_YBFSZX", kOrder, "Body", "3", 2, "brxm00", "陈\"明\\");
        item("SF_YBFSZX", kOrder, nullptr, "1", 3, "extra");
        item("SF_YBFSZX", kOrder, "Body", "2", 4, "djlsh0");
        item("SF_YBFSZX", kOrder, "Body", "2", 5, "grzfje");
        item("SF_YBFSJD", kOrder, "extra", "1", 1, "yblx", "1");
        item("SF_YBFSJD", kOrder, "extra", "3", 2, "hisExtra");
        item("SF_YBFSJD", kOrder, "extra", "2", 3, "ignored", "x");
        item("SF_YBFSJD", kOrder, "hisExtra", "2", 1, "ksbm", "0101");
    }

    // Returns the adapter's verdict, while ReCode, ERRMSG and MsgStr carry the details the tests
    // check.
    bool call(double interface_number) {
        return adapters::sic::Exe_DLL_fjinterFaceForSic(q_, upd_, kOrder, interface_number,
                                                        outcome());
    }

    std::string stored(const std::string& column, const std::string& table = "SF_YBJK00") {
        return value_of("select " + column + " from " + table + " where DDLSH0='" + kOrder + "'");
    }

    // Reads every line of the settlement interaction log so tests can look for context lines and
    // for leaked secrets.
    std::vector<std::string> log() { return all_log_lines("多点结算交互日志"); }
};

TEST_F(SicAdapter, ChargeSendsTheOrdersItemsAndWritesTheAnswerBack) {
    outpatient_charge();
    TJkxx.Server_main = "10.0.0.5";
    TJkxx.Port_main = "7001";
    auto& sic = fake("SicClient.dll");
    sic.reply("sic_SetServerAddr", gbk("注意|"), 0);
    const std::string answer =
        R"({"retCode":"0000","retMsg":"交易成功","djlsh0":"DJ9","brxm00":"陈明"})";
    sic.reply("sicTrans", gbk(answer), 0);

    EXPECT_TRUE(call(20014));

    // A configured server reaches sic_SetServerAddr as host, newline, port before the transaction.
    // A result of 0 lets the call go on, and the Pre variant is never called.
    EXPECT_EQ(sic.request("sic_SetServerAddr"), "10.0.0.5\n7001");
    EXPECT_EQ(sic.calls("sic_SetServerAddrPre"), 0);
    // Only kinds "1" and "3" are sent, with the quote and backslash escaped. The SF_YBFSJD row
    // "ignored" does not appear in the request.
    const std::string sent = utf8(sic.request("sicTrans"));
    EXPECT_EQ(sent, R"({"jklxbh":"20014","brxm00":"陈\"明\\","extra":{"yblx":"1",)"
                    R"("hisExtra":{"ksbm":"0101"}}})");
    EXPECT_TRUE(nlohmann::json::accept(sent));
    EXPECT_EQ(ReCode, "0000");
    EXPECT_EQ(ERRMSG, "交易成功");
    EXPECT_EQ(MsgStr, answer);
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "djlsh0"), "DJ9");
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "brxm00"), "陈明");
    // A returned-only field that the answer lacks stays null, and a sent-only field is never
    // overwritten.
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "grzfje"), "<null>");  // not in the answer
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "jklxbh"), "<null>");  // sent only
    // JKFHCS holds the whole answer, JKFHBM its retCode and JKFHXX its retMsg.
    EXPECT_EQ(stored("JKFHCS"), answer);
    EXPECT_EQ(stored("JKFHBM"), "0000");
    EXPECT_EQ(stored("JKFHXX"), "交易成功");
    EXPECT_THAT(log(), Contains(HasSubstr(
                           "易惠多点结算平台.门诊.门诊收费[诊间结算][20014].订单号:[DD20240305001]"
                           ".操作员:[收费员张三].病人ID:[100001].病人姓名:[陈明]"
                           ".卡号:[YB35010000001]")));
}

TEST_F(SicAdapter, EveryFailureOfTheLibraryReachesTheFlowWithItsReason) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* code;
        const char* message;
    };
    // The codes follow the failure: the insurer's retCode; "-1" for a missing, unloadable or
    // raising library; "999999" for a reply that is not JSON; and the library's own result for an
    // empty reply (3 here).
    const Case cases[] = {
        {"insurer refuses",
         [this] {
             fake("SicClient.dll")
                 .reply("sicTrans", gbk(R"({"retCode":"2001","retMsg":"参保人信息不存在"})"), 0);
         },
         "2001", "参保人信息不存在"},
        {"file missing", [] {}, "-1", "调用易慧DLL异常:在应用程序目录下未找到:libSicClient.so"},
        {"file does not load", [this] { file_that_does_not_load("SicClient.dll"); }, "-1",
         "调用易慧DLL异常:系统无法加载:libSicClient.so"},
        {"library raises", [this] { fake("SicClient.dll").reply("sicTrans", "!throw"); }, "-1",
         "调用易慧DLL异常:执行libSicClient.so中sicTrans方法异常"},
        {"reply is no JSON",
         [this] { fake("SicClient.dll").reply("sicTrans", "<html>502</html>", 0); }, "999999",
         "解析返回报文异常!"},
        {"library answers nothing", [this] { fake("SicClient.dll").reply("sicTrans", "", 3); }, "3",
         "接口返回的报文为空!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no library file and no fakes, so "file missing" needs no
        // arrangement and no case sees an earlier case's library.
        std::filesystem::remove(host_.path() / "libSicClient.so");
        fakes_.clear();
        c.arrange();
        EXPECT_FALSE(call(20014));
        EXPECT_EQ(ReCode, c.code);
        EXPECT_EQ(ERRMSG, c.message);
    }
}

TEST_F(SicAdapter, LibraryWithoutItsEntryPointsFailsTheCallWithTheSystemsWords) {
    library_without_entry_points("SicClient.dll");
    EXPECT_FALSE(call(20014));
    EXPECT_THAT(std::string(ERRMSG), AllOf(HasSubstr("sicTrans"), HasSubstr("libSicClient.so")));
    // The library must be unloaded even though the call raised, and the message must name both the
    // entry point and the file.
    EXPECT_FALSE(loaded("SicClient.dll"));  // released although the call raised

    TJkxx.Server_main = "10.0.0.5";
    TJkxx.Port_main = "7001";
    // With a server configured, sic_SetServerAddr is looked up first. Its failure gets its own
    // message, and MsgStr names the missing function.
    EXPECT_FALSE(call(20014));
    EXPECT_EQ(ERRMSG, "内部执行方法Exe_sic_SetServerAddr异常！");
    EXPECT_THAT(MsgStr, HasSubstr("sic_SetServerAddr"));
}

TEST_F(SicAdapter, ReplyFillingTheWholeAreaIsReadUpToTheAreaAndNoFurther) {
    auto& sic = fake("SicClient.dll");
    // "!fill" fills the whole reply area. vendor_reply keeps all 20480 characters and JKFHCS keeps
    // 2000 of them, and the unterminated text fails to parse, giving 999999.
    sic.reply("sicTrans", "!fill", 0);
    EXPECT_FALSE(call(20014));
    EXPECT_EQ(TJkxx.vendor_reply, std::string(20480, 'x'));
    EXPECT_EQ(stored("JKFHCS"), std::string(2000, 'x'));
    EXPECT_EQ(ReCode, "999999");

    // A reply of 20 480 characters is the insurer's whole answer.
    std::string whole = R"({"retCode":"0000","retMsg":"ok","pad":")";
    // The prefix is 39 characters, so 20480 - 39 - 2 = 20439 padding characters plus the closing
    // quote and brace give exactly 20480, a complete JSON answer that must parse.
    whole += std::string(20480 - whole.size() - 2, 'p') + "\"}";
    ASSERT_EQ(whole.size(), 20480u);
    sic.reply("sicTrans", whole, 0);
    EXPECT_TRUE(call(20014));
    EXPECT_EQ(MsgStr, whole);
}

TEST_F(SicAdapter, CardIsReadBeforeTheChargeAndItsFieldsFillTheOrder) {
    outpatient_charge();
    item("SF_YBFSZX", kOrder, "Readcard_Info", "2", 6, "pName");
    item("SF_YBFSZX", kOrder, "Body", "2", 7, "cardno");
    item("SF_YBFSZX", kOrder, "Body", "2", 8, "xming0");
    item("SF_YBFSZX", kOrder, "Body", "1", 9, "id0000");
    TJkxx.Open_ReadCard = "Y";
    TJkxx.nDeviceType = "12";
    TJkxx.nCom = "9";
    TJkxx.nBaud = "x";
    TJkxx.pRegion = "3501";
    TJkxx.pDeptKey = "dept-key-7";
    TJkxx.appid_MZ = "MZ0001";
    TJkxx.termid_MZ = "T01";
    TJkxx.userid = "ddjs";
    TJkxx.userpw = "pw-secret-1";
    TJkxx.orgPwd = "org-secret-2";
    TJkxx.operator_hisId = "1001";
    TJkxx.operator_id = "350102198801010044";
    TJkxx.operator_idType = "01";
    TJkxx.operator_name = "收费员\"张三\"";
    TJkxx.ReadCardInfoNote = "operator_id,operator_name";
    auto& sic = fake("SicClient.dll");
    const std::string card =
        R"({"pWarnmsg":"","pErrmsg":"","pCardno":"C001","pId":"350102198005120011",)"
        R"json("pName":"陈明","pStatusMsg":{"xming0":"陈明(参保)"}})json";
    sic.reply("ykt_readcard_dev_info", gbk(card), 0);
    sic.reply("sicTrans", gbk(R"({"retCode":"0000","retMsg":"ok"})"), 0);

    EXPECT_TRUE(call(20014));

    // nBaud "x" is sent as 0. The other numbers become JSON numbers, the missing settings go as
    // empty strings, and operator_type is "001" on the outpatient side. operator_id and
    // operator_name are left out because ReadCardInfoNote names them, while operator_hisId and
    // operator_idType stay in.
    const std::string parameters = utf8(sic.request("ykt_readcard_dev_info"));
    EXPECT_EQ(parameters,
              R"({"nDeviceType":12,"nCom":9,"nBaud":0,"pRegion":"3501","pDeptID":"",)"
              R"("pDeptKey":"dept-key-7","pReadType":"","from":"MZ0001","termid":"T01",)"
              R"("userid":"ddjs","userpw":"pw-secret-1","operator_hisId":"1001",)"
              R"("operator_idType":"01","operator_type":"001","orgUser":"",)"
              R"("orgPwd":"org-secret-2"})");
    // A Readcard_Info item takes the card field of the same name. The Body items cardno and xming0
    // take pCardno and the pStatusMsg entry.
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "pName"), "陈明");
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "cardno"), "C001");        // the card's number
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "xming0"), "陈明(参保)");  // the qualification
    // The sent-only item id0000 has its value replaced by the card's pId before the transaction is
    // built.
    EXPECT_EQ(value_of("select JKFSZ0 from SF_YBFSZX where JKFSBM='id0000'"), "350102198005120011");
    EXPECT_EQ(TJkxx.card.pCardno, "C001");
    // The passwords and keys the reading request carries stay out of the log.
    for (const std::string& line : log()) {
        EXPECT_THAT(line, AllOf(Not(HasSubstr("pw-secret-1")), Not(HasSubstr("org-secret-2")),
                                Not(HasSubstr("dept-key-7"))));
    }
    EXPECT_THAT(log(), Contains(HasSubstr("正常读卡.请求参数:")));
}

// MZZYBZ "1" makes the parameters use appid_ZY, userid_ZY and operator_type "002". A non-empty
// DDLSH0_In turns the configured pReadType "01" into "06".
TEST_F(SicAdapter, InpatientReadingTakesItsSideAndAVoucherReadsAsType06) {
    TJkxx.MZZYBZ = "1";
    TJkxx.appid_ZY = "ZY0001";
    TJkxx.userid = "mz-user";
    TJkxx.userid_ZY = "zy-user";
    TJkxx.pReadType = "01";
    TJkxx.DDLSH0_In = "PZ2024";
    TJkxx.operator_name = "李四";
    // Only whole names are left out: a prefix leaves every field in.
    TJkxx.ReadCardInfoNote_ZY = "operator_i,name";
    const nlohmann::json parameters =
        nlohmann::json::parse(adapters::sic::Get_DDJS_ReadCardParam());
    EXPECT_EQ(parameters["from"], "ZY0001");
    EXPECT_EQ(parameters["userid"], "zy-user");
    EXPECT_EQ(parameters["pReadType"], "06");
    EXPECT_EQ(parameters["operator_type"], "002");
    for (const char* field :
         {"operator_hisId", "operator_id", "operator_idType", "operator_name", "operator_type"}) {
        EXPECT_TRUE(parameters.contains(field)) << field;
    }
}

TEST_F(SicAdapter, FailedCardReadingEndsTheCallBeforeTheInsurerIsAsked) {
    TJkxx.Open_ReadCard = "Y";
    auto& sic = fake("SicClient.dll");
    // The reader's result 5 becomes ReCode and its pErrmsg becomes ERRMSG, and sicTrans is never
    // reached.
    sic.reply("ykt_readcard_dev_info", gbk(R"({"pErrmsg":"卡片未插入"})"), 5);
    EXPECT_FALSE(call(20017));
    EXPECT_EQ(ReCode, "5");
    EXPECT_EQ(ERRMSG, "卡片未插入");
    EXPECT_EQ(sic.calls("sicTrans"), 0);

    // A reader that cannot be reached has only the library's words.
    std::filesystem::remove(host_.path() / "libSicClient.so");
    EXPECT_FALSE(call(20017));
    // When the library is missing at reading time, the message carries the reading prefix rather
    // than the transaction's.
    EXPECT_EQ(ERRMSG, "多点结算读卡异常:在应用程序目录下未找到:libSicClient.so");
}

TEST_F(SicAdapter, WhoseCardIsReadDependsOnTheInterfaceAndTheFeeCategory) {
    struct Case {
        int fee_category;
        double interface_number;
        bool read;
    };
    // With reading on and the inpatient side, the fee category and interface decide the read. For
    // example, category 2 reads on 20021 but not on 20014, and category 3 reads on 20014 but not
    // on 20011.
    const Case cases[] = {{3, 20014, true}, {0, 20025, true},  {2, 20014, false},
                          {2, 20021, true}, {3, 20011, false}, {1, 20017, false}};
    TJkxx.Open_ReadCard = "Y";
    TJkxx.MZZYBZ = "1";
    // A settlement row with a non-zero JZDH00 lets 20025 pass the hospital-settlement check, so
    // its read is counted.
    exec("insert into ZY_JZB000 (JZDH00, ZYID00, DDLSH0) values (1, 6001, '" + std::string(kOrder) +
         "')");
    TJkxx.ZYGHID = 6001;
    auto& sic = fake("SicClient.dll");
    sic.otherwise("ykt_readcard_dev_info", "{}", 0);
    sic.otherwise("sicTrans", R"({"retCode":"0000"})", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.interface_number) + "/" +
                     std::to_string(c.fee_category));
        TBrxx.FBBH00 = c.fee_category;
        const int before = sic.calls("ykt_readcard_dev_info");
        // The call's result is ignored here; only the change in the reader's call count is
        // checked.
        call(c.interface_number);
        EXPECT_EQ(sic.calls("ykt_readcard_dev_info") - before, c.read ? 1 : 0);
    }
}

// Fee category 1 on outpatient 20014 gets the built-in success, with no card read and no sicTrans
// call. The built-in answer is still stored in JKFHCS.
TEST_F(SicAdapter, SelfPayingOutpatientGetsTheBuiltInSuccessWithoutTheInsurer) {
    TBrxx.FBBH00 = 1;
    TJkxx.Open_ReadCard = "Y";
    auto& sic = fake("SicClient.dll");
    EXPECT_TRUE(call(20014));
    EXPECT_EQ(sic.calls("ykt_readcard_dev_info"), 0);
    EXPECT_EQ(sic.calls("sicTrans"), 0);
    EXPECT_EQ(ERRMSG, "模拟交易成功！");
    EXPECT_EQ(stored("JKFHCS"), R"({"retCode":"0000","retMsg":"模拟交易成功！"})");

    // The discharge of a self-paying inpatient goes to the insurer.
    sic.reply("sicTrans", R"({"retCode":"0000"})", 0);
    // Interface 20027 with the same category still goes to the library, so sicTrans is called
    // once.
    EXPECT_TRUE(call(20027));
    EXPECT_EQ(sic.calls("sicTrans"), 1);
}

// 20025 needs a ZY_JZB000 row for ZYGHID and kOrder with a non-zero JZDH00. With no row, or with
// JZDH00 0, it fails before sicTrans.
TEST_F(SicAdapter, BedsideSettlementNeedsTheHospitalsSettlementBeforeTheInsurerSettles) {
    TJkxx.MZZYBZ = "1";
    TJkxx.ZYGHID = 6001;
    auto& sic = fake("SicClient.dll");
    sic.otherwise("sicTrans", R"({"retCode":"0000","retMsg":"结算成功"})", 0);
    EXPECT_FALSE(call(20025));
    EXPECT_EQ(ERRMSG, "HIS院内未找到有效结账记录!");
    EXPECT_EQ(sic.calls("sicTrans"), 0);

    exec("insert into ZY_JZB000 (JZDH00, ZYID00, DDLSH0) values (0, 6001, '" + std::string(kOrder) +
         "')");
    EXPECT_FALSE(call(20025));  // a settlement number of 0 is none
    exec("update ZY_JZB000 set JZDH00=880011");
    EXPECT_TRUE(call(20025));
    EXPECT_EQ(sic.calls("sicTrans"), 1);
}

TEST_F(SicAdapter, InpatientSwipeCachesTheBaseDataEscapedAndWhole) {
    TJkxx.MZZYBZ = "1";
    TJkxx.Open_ReadCard = "Y";
    TJkxx.COMMIT = "Y";
    item("ZY_YBFSZX", kOrder, "Body", "2", 1, "psn_no");
    auto& sic = fake("SicClient.dll");
    sic.reply("ykt_readcard_dev_info",
              gbk(R"({"pCardno":"C9","pName":"林<小>&芳","pSex":"2",)"
                  R"("pStatusMsg":{"id0000":"ID-STATUS","fzxbm0":"350100"}})"),
              0);
    sic.reply("sicTrans",
              gbk(R"({"retCode":"0000","retMsg":"ok","id_no":"ID-REPLY","psn_no":"P77",)"
                  R"("insuOrg":"350200","grzhye":12.5})"),
              0);
    // Interface 20021 caches the base data in BM_JKFHZ0 as one row keyed by the interface and the
    // order.
    EXPECT_TRUE(call(20021));

    EXPECT_EQ(value_of("select count(*) from BM_JKFHZ0"), "1");
    EXPECT_EQ(value_of("select CJBM00 from BM_JKFHZ0"), "20021");
    EXPECT_EQ(value_of("select CJMC00 from BM_JKFHZ0"), "易慧多点结算");
    EXPECT_EQ(value_of("select DDLSH0 from BM_JKFHZ0"), kOrder);
    // The XML mixes card and answer fields and escapes <, > and &. aac002 takes the status
    // ID-STATUS over the answer's id_no, aab034 takes fzxbm0 rather than insuOrg, and grzhye 12.5
    // becomes akc087.
    EXPECT_EQ(value_of("select HCXX00 from BM_JKFHZ0"),
              "<baseinfo><bke284></bke284><aaz501></aaz501><aaz500>C9</aaz500>"
              "<aac002>ID-STATUS</aac002><aac003>林&lt;小&gt;&amp;芳</aac003><aac004>2</aac004>"
              "<aac004_mc></aac004_mc><aac058></aac058><aac058_mc></aac058_mc>"
              "<aab034>350100</aab034><aab034_mc></aab034_mc><psn_no>P77</psn_no>"
              "<aae140></aae140><aae140_mc></aae140_mc><bkc001></bkc001><bkc001_mc></bkc001_mc>"
              "<bka531></bka531><aac006></aac006><akc087>12.5</akc087></baseinfo>");
    EXPECT_EQ(returned("ZY_YBFSZX", kOrder, "psn_no"), "P77");

    // Base data too long for the cache are refused, never cut inside an
    // element.
    sic.reply("ykt_readcard_dev_info", gbk(R"({"pName":")" + std::string(1990, 'N') + "\"}"), 0);
    sic.reply("sicTrans", R"({"retCode":"0000"})", 0);
    EXPECT_FALSE(call(20021));
    EXPECT_THAT(std::string(ERRMSG), HasSubstr("超过缓存长度"));
    EXPECT_EQ(value_of("select count(*) from BM_JKFHZ0"), "1");
}

TEST_F(SicAdapter, LibraryIsTakenFromTheSubFolderTheSettingsName) {
    auto& sic = fake("SicClient.dll", "vendor/yh");
    sic.otherwise("sicTrans", R"({"retCode":"0000"})", 0);
    // The fake sits in vendor/yh, so without DllPathName it is not found. The setting, with its
    // spaces and backslashes, then leads to it.
    EXPECT_FALSE(call(20014));
    EXPECT_EQ(ERRMSG, "调用易慧DLL异常:在应用程序目录下未找到:libSicClient.so");
    TJkxx.DllPathName = " vendor\\yh\\ ";
    EXPECT_TRUE(call(20014));
    EXPECT_EQ(sic.calls("sicTrans"), 1);
}

TEST_F(SicAdapter, SimulationAnswersByInterfaceWithoutTheLibrary) {
    TJkxx.SFBDMNCS = "Y";
    TJkxx.MZZYBZ = "1";
    struct Case {
        double number;
        bool ok;
        const char* code;
        const char* message;
    };
    // Only 20022 fails in simulation, with 9799. Each other interface listed succeeds with 0000
    // and its own message.
    const Case cases[] = {{20022, false, "9799", "模拟入院登记失败！"},
                          {20024, true, "0000", "本地模拟结算成功！"},
                          {20025, true, "0000", "本地模拟结算成功！"},
                          {20027, true, "0000", "出院登记成功！"},
                          {20028, true, "0000", "模拟交易成功！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(call(c.number), c.ok);
        EXPECT_EQ(ReCode, c.code);
        EXPECT_EQ(ERRMSG, c.message);
    }
}

TEST_F(SicAdapter, OperatorTypesTheAnswerInTheManualSimulation) {
    TJkxx.SFBDMNCS = "Y";
    TJkxx.Virtual_Open = "Y";
    outpatient_charge();
    // With Virtual_Open "Y", a form shows the title and the built request. The typed answer,
    // surrounding spaces included, is parsed as the reply, so retMsg reaches ERRMSG and djlsh0 is
    // written back.
    scenario_.op()
        .when_shown("TForm_SendInfovirtual")
        .run("what the form shows",
             [](ui::Form& form) {
                 EXPECT_EQ(form.find<ui::Label>("lb_title").caption,
                           "本地模拟交互-->门诊收费[诊间结算]");
                 EXPECT_THAT(form.find<ui::Memo>("M_QQBW").text(),
                             HasSubstr("\"jklxbh\":\"20014\""));
             })
        .type("M_FHBW", R"(  {"retCode":"0000","retMsg":"手工","djlsh0":"M1"}  )")
        .click("bt_ok");
    EXPECT_TRUE(call(20014));
    EXPECT_EQ(ERRMSG, "手工");
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "djlsh0"), "M1");

    // Cancelling the form fails the call with its cancel message.
    scenario_.op().when_shown("TForm_SendInfovirtual").click("bt_cancel");
    EXPECT_FALSE(call(20014));
    EXPECT_EQ(ERRMSG, "本地模拟交易已取消");
}

// The reversal of a mobile settlement: the outpatient settlement of the
// seed, whose payment the platform knows by its monitor id.
class MobileReversal : public SicAdapter {
  protected:
    void SetUp() override {
        SicAdapter::SetUp();
        // JZDH00 880001 is the seed's mobile settlement. The name with a quote and a backslash in
        // BM_BRXXB0 tests escaping in the cancel request.
        TJkxx.JZDH00 = 880001;
        exec("update BM_BRXXB0 set BRXM00='陈\"明\\' where BRID00=100001");
    }
};

TEST_F(MobileReversal, CancelNamesThePaymentByItsMonitorIdAndKeepsTheCancelSerial) {
    auto& sic = fake("SicClient.dll");
    sic.reply("sicTrans",
              gbk(R"({"respCode":"000000","respMsg":"撤销成功","param":{"medCancelSn":"CX77"}})"),
              0);
    EXPECT_TRUE(call(20015));
    const std::string sent = utf8(sic.request("sicTrans"));
    // outChargeNo and outSettleNo carry the monitor id, and userName comes escaped from BM_BRXXB0.
    // The reversal answer uses respCode and respMsg, and its param.medCancelSn goes to CXDJH0.
    EXPECT_EQ(sent,
              R"({"func":"fsi.mmpay.hoptrade.cancel","param": {"outChargeNo":"MON2024030500001",)"
              R"("outCancelNo":"DJ2024030500001","outSettleNo":"MON2024030500001",)"
              R"("cardNo":"YB35010000001","userName":"陈\"明\\","accountType":"01",)"
              R"("operatorId":"1001","operatorName":"收费员张三","idType":"01",)"
              R"("idNo":"350102198005120011","notes":""}})");
    EXPECT_TRUE(nlohmann::json::accept(sent));
    EXPECT_EQ(TJkxx.CXDJH0, "CX77");
    EXPECT_EQ(ReCode, "000000");
    EXPECT_EQ(ERRMSG, "撤销成功");
}

TEST_F(MobileReversal, AnswersThatAreNotASuccessSayWhy) {
    struct Case {
        const char* reply;
        int result;
        const char* code;
        const char* message;
    };
    // Unlike the charge, an empty reply or a raising library gives "-2" here. A reply that is not
    // JSON still gives 999999.
    const Case cases[] = {
        {R"({"retCode":"040019","retMsg":"原消费流水不存在"})", 0, "040019", "原消费流水不存在"},
        {"", 0, "-2", "接口返回的报文为空!"},
        {"!throw", 0, "-2", "调用易慧DLL异常:执行libSicClient.so中sicTrans方法异常"},
        {"respCode=000000", 0, "999999", "解析返回报文异常!"},
    };
    auto& sic = fake("SicClient.dll");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        sic.reply("sicTrans", gbk(c.reply), c.result);
        EXPECT_FALSE(call(20015));
        EXPECT_EQ(ReCode, c.code);
        EXPECT_EQ(ERRMSG, c.message);
    }

    // With simulation on, the reversal still fails, with code 040019 and its message.
    TJkxx.SFBDMNCS = "Y";
    EXPECT_FALSE(call(20015));
    EXPECT_EQ(ReCode, "040019");
    EXPECT_EQ(ERRMSG, "原消费流水不存在");

    // A settlement number without a mobile record fails with the not-found message.
    TJkxx.JZDH00 = 999;
    EXPECT_FALSE(call(20015));
    EXPECT_THAT(std::string(ERRMSG), HasSubstr("未找到待冲销的移动结算记录"));
}

}  // namespace
}  // namespace medtide
