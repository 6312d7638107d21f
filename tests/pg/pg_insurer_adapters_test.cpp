// The insurer adapters' main paths on a PostgreSQL reference HIS: the
// message store read and written back, the base-data cache and its sequence,
// the bedside settlement check, the mobile reversal's settlement, the YL
// request, the card-reading request the database builds, the self-pay
// booking, and the desk registration of an insured patient.
#include "insurer_fixture.h"
#include "insurer_service_peer.h"
#include "medtide/adapters/mps/mps_adapter.h"
#include "medtide/adapters/sic/card_reading_request.h"
#include "medtide/adapters/sic/sic_adapter.h"
#include "medtide/adapters/vm_settlement/vm_exchange.h"
#include "medtide/forms/desk_registration_form.h"
#include "medtide/hospital/self_pay_booking.h"
#include "pg_insurance_fixture.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;

// The order serial every test uses. SetUp seeds both header tables with it, the store items are
// filed under it, and `returned` and `value_of` look results up by it.
constexpr const char* kOrder = "DD20240305001";

// The insurer fixture on a fresh PostgreSQL reference database instead of
// the in-memory SQLite one.
class PgInsurerAdapters : public testing::OnPostgres<testing::InsurerLibraries> {
  protected:
    // The base SetUp swaps `db_` for the PostgreSQL connection, so the two query objects are
    // rebound to that connection afterwards. They are not rebound before, because they would keep
    // the SQLite handle that the base has already closed.
    void SetUp() override {
        OnPostgres::SetUp();
        // `IsSkipped` covers the missing server reported by `GTEST_SKIP` in `OnPostgres`.
        // `HasFatalFailure` covers a connection that could not be opened. In both cases `db_` is
        // not usable and nothing below may run.
        if (IsSkipped() || HasFatalFailure()) return;
        q_.set_database(db_);
        upd_.set_database(db_);
        // These are the interface settings each test starts from. Tests override single `TJkxx`
        // fields, such as `MZZYBZ` or `ZYGHID`, before calling an adapter.
        TJkxx.MZZYBZ = "0";
        TJkxx.COMMIT = "Y";
        TJkxx.SFBDMNCS = "N";
        TBrxx.FBBH00 = 3;
        // The same order gets a header row on both sides, so the adapters' write-backs (`JKFHBM`,
        // `JKFHXX`) have a row to update. Without it the checks on `SF_YBJK00` would read nothing.
        exec("insert into SF_YBJK00 (DDLSH0) values ('" + std::string(kOrder) + "')");
        exec("insert into ZY_YBJK00 (DDLSH0) values ('" + std::string(kOrder) + "')");
    }
    // Runs the SIC adapter for `kOrder` with the given interface number on the fixture's shared
    // queries and outcome. It returns the adapter's verdict.
    bool sic(double number) {
        return adapters::sic::Exe_DLL_fjinterFaceForSic(q_, upd_, kOrder, number, outcome());
    }
};

// Items of kind "1" go into the request with their value and those of kind "3" with their old
// value. Kind "2" items and the `SF_YBFSJD` row stay out of it. The answer then overwrites
// `djlsh0` with DJ9, but `pName` stays null although the answer carries it, because its item sits
// under `Readcard_Info`.
TEST_F(PgInsurerAdapters, ChargeIsBuiltFromTheStoreAndItsAnswerWrittenBack) {
    item("SF_YBFSZX", kOrder, "Body", "1", 1, "jklxbh", "20014");
    item("SF_YBFSZX", kOrder, nullptr, "3", 2, "djlsh0", "old");
    item("SF_YBFSZX", kOrder, nullptr, "2", 3, "grzfje");
    item("SF_YBFSZX", kOrder, "Readcard_Info", "2", 4, "pName");
    item("SF_YBFSJD", kOrder, "extra", "1", 1, "yblx", "1");
    auto& library = fake("SicClient.dll");
    // The answer is passed through `gbk()`, so the adapter has to decode that encoding before it
    // can find `retCode` 0000 and write it to `SF_YBJK00.JKFHBM`.
    library.reply("sicTrans",
                  gbk(R"({"retCode":"0000","retMsg":"成功","djlsh0":"DJ9","pName":"x"})"), 0);
    EXPECT_TRUE(sic(20014));
    EXPECT_EQ(library.request("sicTrans"), R"({"jklxbh":"20014","djlsh0":"old"})");
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "djlsh0"), "DJ9");
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "grzfje"), "<null>");
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "pName"), "<null>");  // the card's node
    EXPECT_EQ(value_of("select JKFHBM from SF_YBJK00 where DDLSH0='" + std::string(kOrder) + "'"),
              "0000");
}

// Two identical swipes of stay 6001 each leave a cached row holding `psn_no` P1, so the count is
// 2. `max(ID0000)` = 2 shows the cache's sequence handed out one number per swipe.
TEST_F(PgInsurerAdapters, SwipeOfAStayIsCachedAndTheSettlementCheckedBeforeTheInsurer) {
    TJkxx.MZZYBZ = "1";
    TJkxx.ZYGHID = 6001;
    auto& library = fake("SicClient.dll");
    // One standing answer serves every `sicTrans` call this test makes, including the two swipes
    // and both 20025 attempts.
    library.otherwise("sicTrans", R"({"retCode":"0000","card_no":"C9","psn_no":"P1"})", 0);
    EXPECT_TRUE(sic(20021));
    EXPECT_TRUE(sic(20021));
    EXPECT_EQ(value_of("select count(*) from BM_JKFHZ0 where DDLSH0='" + std::string(kOrder) +
                       "' and HCXX00 like '%<psn_no>P1</psn_no>%'"),
              "2");
    EXPECT_EQ(value_of("select max(ID0000) from BM_JKFHZ0"), "2");

    // With no `ZY_JZB000` row that links stay 6001 to this order, 20025 fails with the HIS message
    // in `ERRMSG`. Once settlement 880011 is inserted for that stay and order, the same call
    // succeeds.
    EXPECT_FALSE(sic(20025));
    EXPECT_EQ(ERRMSG, "HIS院内未找到有效结账记录!");
    exec("insert into ZY_JZB000 (JZDH00, ZYID00, DDLSH0) values (880011, 6001, '" +
         std::string(kOrder) + "')");
    EXPECT_TRUE(sic(20025));
}

TEST_F(PgInsurerAdapters, MobileReversalFindsTheSettlementItCancels) {
    // Settlement 880001 of patient 100001 must exist in the reference data. The adapter looks it
    // up and sends its order MON2024030500001 as `outChargeNo`, and the `medCancelSn` of the
    // answer lands in `TJkxx.CXDJH0`.
    TJkxx.JZDH00 = 880001;
    TJkxx.BRID00 = 100001;
    auto& library = fake("SicClient.dll");
    library.reply("sicTrans", R"({"respCode":"000000","param":{"medCancelSn":"CX1"}})", 0);
    EXPECT_TRUE(sic(20015));
    EXPECT_THAT(library.request("sicTrans"), HasSubstr(R"("outChargeNo":"MON2024030500001")"));
    EXPECT_EQ(TJkxx.CXDJH0, "CX1");
}

// The item without a node is placed under `Body`, as the expected request shows. It is sent empty
// because it has no value, and the `zylsh0` Z1 of the XML answer is written back to it.
TEST_F(PgInsurerAdapters, YlRequestAndAnswerGoThroughTheStore) {
    TJkxx.MZZYBZ = "1";
    item("ZY_YBFSZX", kOrder, "Header", "1", 1, "jylx", "20022");
    item("ZY_YBFSZX", kOrder, nullptr, "3", 2, "zylsh0");
    auto& library = fake("mps_client.dll");
    library.reply("MPS_Call", "<result>0</result><msg>ok</msg><zylsh0>Z1</zylsh0>", 0);
    EXPECT_TRUE(adapters::mps::Exe_YL_DDJS_DLL_MPS_Call(q_, upd_, kOrder, 20022, outcome()));
    // The request joins its tags with CRLF, and `Header` precedes `Body`.
    EXPECT_THAT(library.request("MPS_Call"),
                HasSubstr("<Header>\r\n<jylx>20022</jylx>\r\n</Header>\r\n<Body>\r\n<zylsh0>"));
    EXPECT_EQ(returned("ZY_YBFSZX", kOrder, "zylsh0"), "Z1");
}

TEST_F(PgInsurerAdapters, DatabaseBuildsTheCardReadingRequestOfItsModule) {
    // Only `TJkxx` fields are set here and the JSON comes from the database. `MKDM00` 7 ends up
    // inside `inxml`, `ddlsh0` and `PZDDH0` stay empty because no order is set, and `mzzybz` 0 is
    // the fixture default.
    TJkxx.MKDM00 = "7";
    TJkxx.XTDM00 = "5.0";
    TJkxx.JKLXBH = 20017;
    TJkxx.CZY000 = 1001;
    TJkxx.BRID00 = 100001;
    EXPECT_EQ(
        adapters::sic::card_reading_request(q_),
        R"({"jklxbh":"20017","mzzybz":"0","czy000":"1001","brid00":"100001","ddlsh0":"",)"
        R"("inxml":"<INXML><MKDM00>7</MKDM00><PZDDH0></PZDDH0><BKE284>01</BKE284></INXML>"})");
}

TEST_F(PgInsurerAdapters, SelfPayBookingUpdatesExactlyThatSettlement) {
    // `reset_RNewYB` clears what earlier tests left in `RNewYB` before the settlement type is set.
    reset_RNewYB();
    RNewYB.settlement_type = "0";
    // For patient 100001 and system serial XT2024030500001 the booking returns 0 and writes
    // `GRZFE0` 36.5.
    EXPECT_EQ(Exe_DDJS_Common_Dll(q_, 100001, "XT2024030500001", "", "0"), 0);
    EXPECT_EQ(value_of("select GRZFE0 from SST_JSDP_JBXX where XTGZH0='XT2024030500001'"), "36.5");
    // The same serial for patient 100002 returns 1, so the booking matches a settlement on patient
    // and serial together.
    EXPECT_EQ(Exe_DDJS_Common_Dll(q_, 100002, "XT2024030500001", "", "0"), 1);
}

TEST_F(PgInsurerAdapters, VmSettlementFindsTheVoucherTokenAndWritesTheAnswerBack) {
    // A local HTTP peer stands in for the insurer. `chargeaddress` points the adapter at its `/vm`
    // path.
    testing::InsurerServicePeer service;
    service.answer(
        "<response><result>0</result><msg>结算成功</msg><qfje00>1.5</qfje00>"
        "<jslsh0>JS1</jslsh0></response>");
    TJkxx.chargeaddress = service.url("/vm");
    TJkxx.ReadTimeout = 5000;
    // `DDLSH0_In` PZ7 selects cache row 7. The adapter reads `data.identity_token` ID7 out of that
    // row's `HCXX00` JSON and sends it as the `token` item's value.
    TJkxx.DDLSH0_In = "PZ7";
    exec("insert into BM_JKFHZ0 (ID0000, DDLSH0, HCXX00, ECTOKEN) values "
         "(7, 'PZ7', '{\"data\":{\"identity_token\":\"ID7\"}}', 'EC7')");
    item("SF_YBFSZX", kOrder, "Body", "1", 1, "token");
    item("SF_YBFSZX", kOrder, "Body", "2", 2, "jslsh0");
    EXPECT_TRUE(adapters::vm_settlement::Exe_VM_DDJS_HTTP_Post(q_, upd_, kOrder, 20014,
                                                               outcome()));
    // Exactly one POST is expected, and its body must carry the token taken from the cache.
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_THAT(service.requests()[0].body, HasSubstr("<token>ID7</token>"));
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "jslsh0"), "JS1");
    // The answer's `msg` goes to the order header's `JKFHXX`, `qfje00` 1.5 goes to `TJkxx.QFJE00`,
    // and `jslsh0` JS1 goes to its kind-2 item.
    EXPECT_EQ(value_of("select JKFHXX from SF_YBJK00 where DDLSH0='" + std::string(kOrder) + "'"),
              "结算成功");
    EXPECT_DOUBLE_EQ(TJkxx.QFJE00, 1.5);
}

// The cashier registers the patient the insurer's answer describes: the
// procedure gives the new patient the insurer's card as active card; the
// same identity number again is refused and the form stays open.
TEST_F(PgInsurerAdapters, DeskRegistrationRegistersTheInsuredPatientOnce) {
    // The insurer's answer is stored as kind-3 items under `kOrder`, with the value in `JKFHZ0`.
    // The form reads the new patient's name, sex, birth date, identity number, card and insurer id
    // from these.
    for (const auto& [code, value] : std::vector<std::pair<std::string, std::string>>{
             {"xming0", "周五"},
             {"xbie00", "2"},
             {"csrq00", "1980-03-06"},
             {"sfzhao", "410100198003061234"},
             {"cardno", "YB0001"},
             {"id0000", "P77"}}) {
        db::Query q(db_);
        q.set_sql(
            "insert into SF_YBFSZX (DDLSH0, FSLX00, MXID00, JKFSBM, JKFHZ0) values "
            "(:o, '3', 1, :c, :v)");
        q.param("o", kOrder);
        q.param("c", code);
        q.param("v", value);
        q.exec();
    }
    // Opens the form modally for branch 4101 and `kOrder`, then returns the modal result together
    // with the id of the patient the form registered. The second registration below reuses the
    // same lambda.
    const auto registration = [&] {
        forms::TFrm_DDJS_BuyCard form(db_);
        form.SetFZXBH0("4101");
        form.SetDDLSH0(kOrder);
        const ui::ModalResult result = form.ShowModal();
        return std::make_pair(result, form.registered());
    };
    // The scripted operator presses OK as soon as the form is shown.
    scenario_.op().when_shown("TFrm_DDJS_BuyCard").click("bt_OK");
    const auto [result, patient] = registration();
    ASSERT_EQ(result, ui::mrOk);
    // The patient id is concatenated into the query as a number. The row must hold the name, sex,
    // birth date, card and insurer id from the stored answer.
    EXPECT_EQ(value_of("select BRXM00 || '/' || BRXB00 || '/' || BRCSRQ || '/' || YBKH00 || '/' || "
                       "YBID00 from BM_BRXXB0 where BRID00=" +
                       patient),
              "周五/2/1980-03-06/YB0001/P77");
    EXPECT_EQ(value_of("select ICKH00 || '/' || ZT0000 from IC_YHXX00 where BRID00=" + patient),
              "YB0001/1");

    // The second attempt with the same identity number is scripted as OK, then the refusal message
    // acknowledged, then Cancel. The message names the first patient's id, the form returns
    // `mrCancel`, and only one patient row exists.
    scenario_.op().when_shown("TFrm_DDJS_BuyCard").click("bt_OK").click("bt_Cancel");
    scenario_.op().acknowledge("诊间建档失败,错误原因:身份证号已建档,病人ID:" + patient);
    EXPECT_EQ(registration().first, ui::mrCancel);
    EXPECT_EQ(value_of("select count(*) from BM_BRXXB0 where BRZJBH='410100198003061234'"), "1");
}

}  // namespace
}  // namespace medtide
