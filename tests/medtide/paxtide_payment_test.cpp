// A settlement's payment end to end: the insurance library binds the payment
// library of this build at the moment of paying, hands it the parameter text
// it builds for a settlement payment, the payment library pays on the VM
// platform (an HTTP peer on loopback), and the order lands in the hospital's
// database, confirmed.
#include <gmock/gmock.h>

#include <string>

#include "common/text_helpers.h"
#include "insurance_fixture.h"
#include "medtide/adapters/paxtide/paxtide_binding.h"
#include "platform_peer.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;

class SettlementPayment : public testing::InsuranceHis {
  protected:
    void SetUp() override {
        InsuranceHis::SetUp();
        setting("PAY_Virtual_Open", "N");
        setting("serveraddr", peer_.url(""));
        setting("serveraddr_tk", peer_.url(""));
        setting("appid", "VM-HOSP");
        setting("VMPAY_KEY", "K9Z2");
    }

    // One key of the payment platform's dictionary, the others kept.
    void setting(const std::string& key, const std::string& value) {
        db::Query q(db_);
        q.set_sql("delete from BM_TYZD00 where ZDMC00='支付统一平台参数' and BH0000=:k");
        q.param("k", key);
        q.exec();
        q.set_sql(
            "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00) values "
            "('支付统一平台参数', :k, :v, 0)");
        q.param("k", key);
        q.param("v", value);
        q.exec();
        exec("COMMIT");
    }

    // The text the settlement builds for the amount still owed, element by
    // element as it writes them.
    static std::string settlement_text() {
        std::string t;
        const std::pair<const char*, const char*> elements[] = {
            {"MZZYBZ", "0"},
            {"XTCSZ0", "M"},
            {"JKLXBH", "12"},
            {"MKLXMC", "多点结算充值"},
            {"JFBZ00", "0"},
            {"ZFFS00", "24"},
            {"ZFFSMC", "微信扫码"},
            {"JFJE00", "36.8"},
            {"ZFQDBM", "VMPAY"},
            {"ZFMXBH", ""},
            {"COMMIT", "Y"},
            {"CARDNO", "IC0100001"},
            {"BRID00", "100001"},
            {"ZYGHID", "5001"},
            {"ZYHGHH", "MZ20240305001"},
            {"JZDH00", "0"},
            {"YJDH00", "0"},
            {"JFDJH0", "0"},
            {"INDATA", "JS20240305001"},
            {"FKTM00", "134567890123456789"},
            {"DDJSCZY", "1001"},
            {"DDJSCZYXM", "收费员张三"},
            {"PayCJBM", "1"},
        };
        for (const auto& [name, value] : elements) t = text::setElementValueFromXML(t, name, value);
        return t;
    }

    std::string scalar(const std::string& sql) {
        db::Query q(db_);
        q.set_sql(sql);
        q.open();
        return q.eof() ? "" : q.field(q.column_names().at(0)).as_string();
    }

    paxtide::testing::PlatformPeer peer_;
};

TEST_F(SettlementPayment, AmountOwedIsPaidThroughThePaymentLibraryAndBooked) {
    testing::HostFolderScope folder(REAL_PAXTIDE_DIR);
    peer_.reply(
        "GET /qroUP/zhifu/pay",
        R"({"result":"success","faildes":"支付成功","id":"VM-PT-9","channel_id":"VM-QD-9"})");
    const std::string request = settlement_text();
    ASSERT_THAT(request, HasSubstr("<COMMIT>Y</COMMIT>"));
    ASSERT_THAT(request, HasSubstr("<JKLXBH>12</JKLXBH>"));

    const int32_t result = Exe_Three_PayPublic(7, db_, "5.0", 1001, "收费员张三", 12, request,
                                               "<JSDH00>JS001</JSDH00>");
    ASSERT_EQ(result, 1) << TJkxx.Pay_ErrMsg.str();
    EXPECT_EQ(TJkxx.PayResult, 1);
    EXPECT_EQ(TJkxx.Pay_ReCode, "successful");
    EXPECT_EQ(TJkxx.Pay_ErrMsg, "返回码:[success] 返回信息:[支付成功]");
    const std::string serial = TJkxx.Pay_DDLSH0;
    ASSERT_FALSE(serial.empty());

    // The payment library committed: what a fresh look at the database sees.
    exec("Rollback");
    EXPECT_EQ(scalar("select ZXZTBZ from BM_ZFRZ00 where DDLSH0='" + serial + "'"), "1");
    EXPECT_EQ(scalar("select ZFQDBM from BM_ZFRZ00 where DDLSH0='" + serial + "'"), "VMPAY");
    EXPECT_EQ(scalar("select JKQQCS from BM_ZFPTCS where NBID00 is not null"), request);
    ASSERT_EQ(peer_.requests().size(), 1u);
    EXPECT_THAT(peer_.requests()[0].target, HasSubstr("system_id=" + serial));
    EXPECT_THAT(peer_.requests()[0].target, HasSubstr("&amount=36.80&"));
    EXPECT_TRUE(message_boxes().empty());
}

}  // namespace
}  // namespace medtide
