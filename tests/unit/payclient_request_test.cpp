// The texts of the platform client: requests built from an order's field
// rows, replies read back, and the bank operation kinds.
#include "paxtide/channels/payclient/payclient_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "common/gbk.h"
#include "paxtide/channels/payclient/platform_result.h"
#include "paxtide_fixture.h"

namespace paxtide::testing {
namespace {

// Fixture on the reference hospital database that adds one helper for writing an order's field
// rows before a request is built from them.
class PayclientRequest : public ReferenceHis {
  protected:
    // Inserts one BM_ZFRZMX row: serial into DDLSH0, group into CSLXMC, key into ZDBM00, value
    // into VALUE0 and the position into MXID00, bound as a double. Rows go to order D1 unless
    // another serial is given.
    void field(const std::string& group, int order, const std::string& key,
               const std::string& value, const std::string& serial = "D1") {
        db::Query q(db_);
        q.set_sql(
            "insert into BM_ZFRZMX (DDLSH0, CSLXMC, ZDBM00, VALUE0, MXID00) values (:d, :g, :k, "
            ":v, :o)");
        q.param("d", serial);
        q.param("g", group);
        q.param("k", key);
        q.param("v", value);
        q.param("o", static_cast<double>(order));
        q.exec();
    }
};

TEST_F(PayclientRequest, BusinessRequestLayout) {
    // Type 3 builds a hop.trade.pay request, and this remark is expected back in each request of
    // this test.
    TJyxx.notes = "缴费充值|0";
    db::Query q(db_);

    // Rows in message order whatever the insert order; keys and values trimmed.
    field("param", 2, " b ", " 2 ");
    field("param", 1, "a", "1");
    field("main", 1, "ignored", "x");
    field("param", 1, "other", "order", "D2");
    // With no extra rows, extra is an empty string inside param and notes sits at the top level
    // beside param.
    EXPECT_EQ(Get_JSON(q, "D1", 3),
              R"({"transType":"hop.trade.pay","param":{"a":"1","b":"2","extra":""},)"
              R"("notes":"缴费充值|0"})");

    // Once extra rows exist, extra becomes an object ordered by position, so x at 1 comes before y
    // at 2, and notes moves inside param after extra.
    field("extra", 2, "y", "second");
    field("extra", 1, "x", "first");
    EXPECT_EQ(Get_JSON(q, "D1", 3), R"({"transType":"hop.trade.pay","param":{"a":"1","b":"2",)"
                                    R"("extra":{"x":"first","y":"second"},"notes":"缴费充值|0"}})");

    // An order without fields still carries extra, then its remark.
    EXPECT_EQ(Get_JSON(q, "NONE", 3),
              R"({"transType":"hop.trade.pay","param":{"extra":""},"notes":"缴费充值|0"})");
}

// A quote or backslash in a patient's name or the remark stays inside its
// string: the platform reads the same members the hospital wrote.
TEST_F(PayclientRequest, ValuesCannotAddMembers) {
    TJyxx.notes = R"(备注"},"x":"1)";
    db::Query q(db_);
    field("param", 1, "patientName", R"(陈"明\)");
    field("extra", 1, "memo", R"(","totalAmount":"0.01)");
    // With extra members the remark closes param.
    const auto doc = nlohmann::json::parse(Get_JSON(q, "D1", 3));
    // Only transType and param remain at the top, since an extra row puts notes inside param.
    EXPECT_EQ(doc.size(), 2u);
    // param holds patientName, extra and notes. The memo's "totalAmount" text has not become a
    // member of its own.
    EXPECT_EQ(doc.at("param").size(), 3u);
    EXPECT_EQ(doc.at("param").at("notes"), TJyxx.notes);
    EXPECT_EQ(doc.at("param").at("patientName"), R"(陈"明\)");
    EXPECT_EQ(doc.at("param").at("extra").size(), 1u);
    EXPECT_EQ(doc.at("param").at("extra").at("memo"), R"(","totalAmount":"0.01)");
}

TEST_F(PayclientRequest, TypeZeroIsTheSetupRequest) {
    TJyxx.serveraddr = "http://pay";
    TJyxx.appid = "A";
    TJyxx.appsecret = "S";
    TJyxx.notes = "";
    db::Query q(db_);
    field("param", 1, "a", "1");
    // The D1 field row is ignored because type 0 builds param from the server address, app id and
    // secret held in TJyxx. The empty remark still appears as notes.
    EXPECT_EQ(Get_JSON(q, "D1", 0),
              R"({"transType":"hop.trade.setinfo","param":{"serveraddr":"http://pay","appid":"A",)"
              R"("appsecret":"S"},"notes":""})");
}

TEST_F(PayclientRequest, DatabaseErrorGivesNoRequest) {
    // Without the field table the lookup fails, and Get_JSON answers an empty string rather than a
    // partial request.
    db::exec(db_, "drop table BM_ZFRZMX");
    db::Query q(db_);
    EXPECT_EQ(Get_JSON(q, "D1", 3), "");
}

TEST(PayclientReply, ReadsCodeAndMessageOfTheCountedPart) {
    const std::string reply = R"({"respCode":" 000000 ","respMsg":"支付成功","n":1})";
    // The exact count from gbk_length parses, while one less fails, so this is the unit
    // parse_payclient_reply takes as its length.
    const int whole = static_cast<int>(text::gbk_length(reply));
    struct Case {
        std::string reply;
        int length;
        std::string code, message;
    };
    // A length past the end still reads the whole reply, while one byte short cuts the object and
    // yields nothing. A zero or negative length, empty text, non-JSON or a non-object reply each
    // give an empty code and message, and the padded respCode comes back trimmed.
    const std::vector<Case> cases = {
        {reply, whole, "000000", "支付成功"},
        {reply, whole + 1000, "000000", "支付成功"},
        {reply, whole - 1, "", ""},  // cut before the closing brace
        {reply, 0, "", ""},
        {reply, -5, "", ""},
        {"", 10, "", ""},
        {"not json", 8, "", ""},
        {R"(["000000"])", 10, "", ""},
        {R"({"respCode":0,"respMsg":null})", 29, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + " / " + std::to_string(c.length));
        const PayclientReply r = parse_payclient_reply(c.reply, c.length);
        // A numeric respCode comes back as its decimal text, as the last case's 0 shows, and a
        // null respMsg comes back as an empty string.
        EXPECT_EQ(r.respCode, c.code);
        EXPECT_EQ(r.respMsg, c.message);
    }
}

TEST(PlatformResult, BankOperationKindsToDetailCodes) {
    // Kinds 01 to 09 each map to one letter, while "10", the unpadded "1" and the empty kind map
    // to the empty code.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"01", "H"}, {"02", "K"}, {"03", "I"}, {"04", "G"}, {"05", "E"}, {"06", "C"},
        {"07", "J"}, {"08", "L"}, {"09", "B"}, {"10", ""},  {"1", ""},   {"", ""},
    };
    for (const auto& [kind, code] : table) EXPECT_EQ(YHPAY_ZFMXBH(kind), code) << kind;
}

}  // namespace
}  // namespace paxtide::testing
