// A cashier's day on the YL platform through the general payment export:
// the platform's library pay_client.dll a scripted fake in the host folder,
// the payer who pays at once, the one still paying, the one who never
// finishes (the platform cannot cancel: the order is left to be settled), a
// refund with the hospital-first hold, a library that is missing or answers
// garbage, and the simulation switches.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "vendor_dispatch_fixture.h"

namespace flows {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kEntry = "Pay_Trans";
constexpr const char* kLibrary = "libpay_client.so";

// A reply of the platform; the trade state only when given.
std::string yl(const std::string& result, const std::string& state = "",
               const std::string& out_trade_no = "YL-PT-1", const std::string& extra = "") {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n<Pay><response><Header>"
        "<funid>YLPAY.01.01.01</funid><sign>YL-HOSP</sign><result>" +
        result + "</result><errmsg>平台说明" + result + "</errmsg>";
    xml += "<out_trade_no>" + out_trade_no + "</out_trade_no><trade_no>YL-QD-1</trade_no>";
    if (!state.empty()) xml += "<trade_status>" + state + "</trade_status>";
    return xml + extra + "</Header></response></Pay>";
}

class YlDay : public VendorDay {
  protected:
    void SetUp() override {
        VendorDay::SetUp();
        route("YLPAY");
        setting("PAY_Virtual_Open", "N");
        setting("appid", "YL-HOSP");
    }
    void TearDown() override {
        library_.reset();
        VendorDay::TearDown();
    }

    // The fake library in the host folder (placed on first use).
    fake::FakeVendor& library() {
        if (!library_) {
            library_ = std::make_unique<fake::FakeVendor>(
                install_fake(std::string(FAKE_VENDOR_DIR) + "/" + kLibrary, kLibrary).string());
        }
        return *library_;
    }
    // The library's next reply (UTF-8, handed over as GBK).
    void reply(const std::string& text) { library().reply(kEntry, text::utf8_to_gbk(text), 0); }
    // The reply once the scripted ones are used up.
    void otherwise(const std::string& text) {
        library().otherwise(kEntry, text::utf8_to_gbk(text), 0);
    }
    int calls() { return library_ ? library_->calls(kEntry) : 0; }
    std::string request(int index) { return text::gbk_to_utf8(library().request(kEntry, index)); }

    std::unique_ptr<fake::FakeVendor> library_;
};

// Each payer of the morning and what the desk is left with: paid and
// confirmed, refused, or unresolved (the platform cannot cancel an order;
// the cashier must settle it against the platform's records).
TEST_F(YlDay, BarcodePaymentsEndPaidRefusedOrUnresolved) {
    enum Outcome { paid, refused, unresolved };
    struct Case {
        std::string what;
        std::vector<std::string> replies;  // payment, the form's queries, the final query
        std::string otherwise;             // every further reply
        int calls;
        Outcome outcome;
        std::string code;  // a paid order's is the hospital's confirmation's
    };
    const std::vector<Case> cases = {
        {"paid at once", {yl("00")}, "", 1, paid, "success"},
        {"still paying, then paid",
         {yl("01", "ing"), yl("01", "ing"), yl("00", "succ"), yl("00", "succ")},
         "",
         4,
         paid,
         "success"},
        // The form stops at an answer that is no longer "waiting"; the
        // final query decides.
        {"closed by the platform",
         {yl("01", "ing"), yl("01", "closed")},
         yl("01", "closed"),
         3,
         refused,
         "closed"},
        // 41 queries by the form, then the channel's own.
        {"never finishes", {yl("01", "ing")}, yl("01", "ing"), 43, unresolved, "UNRESOLVED"},
        // "Success" with a state that says waiting contradicts itself.
        {"query contradicts itself",
         {yl("01", "ing"), yl("00", "ing")},
         yl("00", "ing"),
         3,
         unresolved,
         "UNRESOLVED"},
        // A failed query says nothing about the order, whatever state.
        {"query failed by its own code",
         {yl("01", "ing"), yl("99", "succ")},
         yl("99", "succ"),
         3,
         unresolved,
         "UNRESOLVED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library().reset();
        for (const std::string& r : c.replies) reply(r);
        otherwise(c.otherwise);
        if (c.outcome != paid) close_next_message();
        const std::size_t shown = messages().size();
        const auto out = pay();
        const std::string serial = output(out, "PDDLSH0");
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(output(out, "PReCode"), c.code) << output(out, "PERRMSG");
        db::exec(db_, "Rollback");
        if (c.outcome == paid) {
            EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
            EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
            EXPECT_EQ(scalar("select JKFHZ0 from BM_ZFRZMX where DDLSH0='" + serial +
                             "' and ZDBM00='out_trade_no'"),
                      "YL-PT-1");
            continue;
        }
        EXPECT_EQ(out.result, 100);
        ASSERT_EQ(messages().size(), shown + 1);
        EXPECT_EQ(messages().back().caption, "[门诊缴费]支付失败!");
        if (c.outcome == refused) {
            EXPECT_THAT(output(out, "PERRMSG"), HasSubstr("订单查询失败!"));
            EXPECT_NE(order_value(serial, "ZXZTBZ"), "3");
            continue;
        }
        EXPECT_THAT(output(out, "PERRMSG"),
                    StartsWith("交易结果未知:医联支付平台未确认订单[" + serial + "]的结果"));
        // The mark and the query's reply outlive the failure's rollback.
        EXPECT_EQ(order_value(serial, "ZXZTBZ"), "3");
        EXPECT_THAT(order_value(serial, "JKXYXX"), HasSubstr("结果未知"));
        EXPECT_EQ(order_value(serial, "JXCXCS"), text::Trim(c.otherwise));
    }
}

// The documents the platform receives: the payment's header and body from
// the order's rows, the query's from the serial and the hospital's id.
TEST_F(YlDay, PaymentAndQueryDocumentsCarryTheOrder) {
    reply(yl("01", "ing"));
    reply(yl("00", "succ"));
    reply(yl("00", "succ"));
    const auto out = pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    const std::string serial = output(out, "PDDLSH0");
    EXPECT_EQ(request(0),
              "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n<Pay>\r\n<request>\r\n"
              "<Header>\r\n<funid>YLPAY.01.01.01</funid>\r\n<sign>450000001</sign>\r\n"
              "</Header>\r\n<Body>\r\n<serial_no>" +
                  serial + "</serial_no>\r\n<trade_type>0</trade_type>\r\n<charge_no>" + serial +
                  "</charge_no>\r\n<auth_code>134567890123456789</auth_code>\r\n"
                  "<total_fee>12.50</total_fee>\r\n<subject>门诊缴费</subject>\r\n"
                  "<pay_way>24</pay_way>\r\n<operator_id>1001</operator_id>\r\n"
                  "<operator_name>收费员张三</operator_name>\r\n"
                  "<patient_id>100001</patient_id>\r\n<charge_type>0</charge_type>\r\n"
                  "</Body>\r\n</request>\r\n</Pay>\r\n");
    // The form's query and the channel's own are the same document.
    EXPECT_EQ(request(1), request(2));
    EXPECT_EQ(request(1),
              "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n<Pay>\r\n<request>\r\n"
              "<Header>\r\n<funid>YLPAY.01.01.03</funid>\r\n<sign>YL-HOSP</sign>\r\n"
              "</Header>\r\n<Body>\r\n<serial_no>" +
                  serial + "</serial_no>\r\n<trade_type>0</trade_type>\r\n<charge_no>" + serial +
                  "</charge_no>\r\n<pay_way>24</pay_way>\r\n"
                  "<operator_id>1001</operator_id>\r\n"
                  "<operator_name>收费员张三</operator_name>\r\n"
                  "<patient_id>100001</patient_id>\r\n<charge_type>0</charge_type>\r\n"
                  "</Body>\r\n</request>\r\n</Pay>\r\n");
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(serial, "BZ0000"),
              "result:00|trade_status:succ|out_trade_no:YL-PT-1|trade_no:YL-QD-1");
    EXPECT_EQ(order_value(serial, "ZFZTMC"), "充值成功");
    EXPECT_EQ(order_value(serial, "JKXYBM"), "00");
    const std::string log = payment_log();
    for (const char* line :
         {".医联支付平台.门诊.交款.begin", "<<更新BM_ZFFSMX>>[平台流水号]:out_trade_no=YL-PT-1",
          "订单查询.查询结果(result):[00]交易状态(trade_status):[succ]充值成功"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

// A refund names the payment by its serial and the platform's serial; an
// admission's refund goes inside the hospital first (the amount held on the
// admission), and a hold the hospital refuses stops it before the platform.
TEST_F(YlDay, RefundsNameThePaymentAndAdmissionsHoldFirst) {
    setting("YLTKSFQYDJ", "N,M");
    setting("appid_ZY", "YL-ZY");
    struct Case {
        std::string side;
        std::map<std::string, std::string> args, refund_args;
        bool held;
        bool refused;
    };
    const std::map<std::string, std::string> admission = {
        {"PMZZYBZ", "1"}, {"PZYGHID", "6002"}, {"PZYHGHH", "ZY2024002"}};
    std::map<std::string, std::string> other_admission = admission;
    other_admission["PZYGHID"] = "6999";
    other_admission["PZYHGHH"] = "ZY2024999";
    const std::vector<Case> cases = {
        {"outpatient", {}, {}, false, false},
        {"inpatient", admission, admission, true, false},
        {"inpatient, hold refused", admission, other_admission, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        library().reset();
        const std::string platform_serial = "YL-PT-" + std::to_string(++n);
        reply(yl("00", "", platform_serial));
        const auto paid = pay(c.args);
        ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
        const std::string payment = output(paid, "PDDLSH0");

        reply(yl("00", "", "YL-TK-1"));
        if (c.refused) close_next_message();
        const std::string held_before =
            scalar("select nvl(TYJE00,0) from ZY_BRXXB0 where ZYID00=6002");
        const auto out = refund(payment, c.refund_args);
        const std::string serial = output(out, "PDDLSH0");
        if (c.refused) {
            EXPECT_EQ(out.result, 100);
            EXPECT_EQ(calls(), 1) << "the refund reached the platform";
            EXPECT_THAT(output(out, "PERRMSG"), HasSubstr("SP_ZY_PAY_YNCYJSSJXR"));
            EXPECT_NE(payment_log().find("医联院内优先退款返回值(0:失败 1:成功 2:不执行):0"),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
        ASSERT_EQ(calls(), 2);
        const std::string sent = request(1);
        EXPECT_THAT(sent, HasSubstr("<funid>YLPAY.01.01.02</funid>"));
        EXPECT_THAT(sent, HasSubstr("<refund_no>" + serial + "</refund_no>"));
        EXPECT_THAT(sent, HasSubstr("<charge_no>" + payment + "</charge_no>"));
        EXPECT_THAT(sent,
                    HasSubstr("<old_out_trade_no>" + platform_serial + "</old_out_trade_no>"));
        EXPECT_THAT(sent, HasSubstr("<refund_fee>12.50</refund_fee>"));
        db::exec(db_, "Rollback");
        EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
        const double held_after =
            std::stod(scalar("select nvl(TYJE00,0) from ZY_BRXXB0 where ZYID00=6002"));
        EXPECT_EQ(held_after - std::stod(held_before), c.held ? 12.5 : 0.0);
    }
}

// An admission's barcode refund still being processed is queried with the
// admission's id and the refund's own serial.
TEST_F(YlDay, AdmissionsRefundQueryNamesTheRefund) {
    setting("appid_ZY", "YL-ZY");
    const std::map<std::string, std::string> admission = {
        {"PMZZYBZ", "1"}, {"PZYGHID", "6002"}, {"PZYHGHH", "ZY2024002"}};
    reply(yl("00"));
    const auto paid = pay(admission);
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");

    reply(yl("01", "ing"));
    reply(yl("00", "refund_success"));
    reply(yl("00", "refund_success"));
    const auto out = refund(output(paid, "PDDLSH0"), admission);
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    ASSERT_EQ(calls(), 4);
    const std::string serial = output(out, "PDDLSH0");
    const std::string query = request(3);
    EXPECT_THAT(query, HasSubstr("<sign>YL-ZY</sign>"));
    EXPECT_THAT(query,
                HasSubstr("<trade_type>1</trade_type>\r\n<refund_no>" + serial + "</refund_no>"));
    EXPECT_THAT(query, Not(HasSubstr("<charge_no>")));
}

// A library that cannot be called leaves nothing to ask after: the payment
// fails with the reason. One that took the request and answered nothing
// readable may have had it carried out: the order is asked after, and what
// the platform then says decides.
TEST_F(YlDay, LibraryMissingFailsAndUnreadableAnswersAreAskedAfter) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        int calls;
        int result;
        std::string code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}, 0, 100, "-9999", "接口调用失败 返回信息:[未找到[libpay_client.so]"},
        {"not a library", [&] { std::ofstream(host_ / kLibrary) << "not a library"; }, 0, 100,
         "-9999", "接口调用失败 返回信息:[不能加载[libpay_client.so]"},
        {"throws, then the query finds it paid",
         [&] {
             reply("!throw");
             otherwise(yl("00", "succ"));
         },
         3, 0, "success", ""},
        {"answers nothing, then the query finds it failed",
         [&] {
             reply("");
             otherwise(yl("01", "fail"));
         },
         3, 100, "fail", "订单查询失败!"},
        {"answers garbage, and the query too",
         [&] {
             reply("<html>502 Bad Gateway");
             otherwise("<html>502 Bad Gateway");
         },
         3, 100, "UNRESOLVED", "交易结果未知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library_.reset();
        std::filesystem::remove(host_ / kLibrary);
        c.arrange();
        if (c.result != 0) close_next_message();
        const std::size_t notices = plain_messages().size();
        const auto out = pay();
        EXPECT_EQ(out.result, c.result) << output(out, "PERRMSG");
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(output(out, "PReCode"), c.code);
        EXPECT_THAT(output(out, "PERRMSG"), HasSubstr(c.message));
        if (c.code == "-9999") {
            ASSERT_EQ(plain_messages().size(), notices + 1);
            EXPECT_THAT(plain_messages().back(), StartsWith(c.message));
        }
    }
}

// The simulation switches: the canned replies stand in for the library
// (PAY_Virtual_Open for every exchange, SFMNJH for the methods the platform
// does not carry), PAY_Virtual_Error fails the payment reply and
// PAY_Virtual_Query the final query.
TEST_F(YlDay, SimulationSwitchesAnswerWithoutTheLibrary) {
    struct Case {
        std::string what;
        std::string open, error, query, method;
        int result;
        std::string code;
        std::string state;  // ZXZTBZ after the call
    };
    const std::vector<Case> cases = {
        {"open", "Y", "N", "N", "24", 0, "success", "1"},
        // The failed payment reply of a barcode is asked after, and the
        // canned query says paid.
        {"open, payment error", "Y", "Y", "N", "24", 0, "success", "1"},
        // A failed query says nothing: the order is left to be settled.
        {"open, payment and query error", "Y", "Y", "Y", "24", 100, "UNRESOLVED", "3"},
        {"open, payment error, not a barcode", "Y", "Y", "N", "5", 100, "99", "0"},
        {"method the platform does not carry", "N", "N", "N", "5", 0, "success", "1"},
        {"method the platform does not carry, error", "N", "Y", "N", "5", 100, "99", "0"},
    };
    // A library that would refuse every payment, were it asked.
    otherwise(yl("99", "fail"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting("PAY_Virtual_Open", c.open);
        setting("PAY_Virtual_Error", c.error);
        setting("PAY_Virtual_Query", c.query);
        if (c.result != 0) close_next_message();
        const auto out = pay({{"PZFFS00", c.method}, {"PZFFSMC", "模拟"}});
        EXPECT_EQ(out.result, c.result) << output(out, "PERRMSG");
        EXPECT_EQ(output(out, "PReCode"), c.code);
        db::exec(db_, "Rollback");
        EXPECT_EQ(order_value(output(out, "PDDLSH0"), "ZXZTBZ"), c.state);
    }
    EXPECT_EQ(calls(), 0);
}

// The channel's letter leads to it whatever code the order names (any
// case); with simulation on the library hears nothing.
TEST_F(YlDay, LetterRoutesToTheChannel) {
    setting("PAY_Virtual_Open", "Y");
    route("NOSUCH");
    const auto out = pay({{"PXTCSZ0", "q"}});
    EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
    EXPECT_EQ(output(out, "PReCode"), "success");
    EXPECT_NE(payment_log().find(".医联支付平台.门诊.交款.begin"), std::string::npos);
    EXPECT_EQ(calls(), 0);
}

// A "paid" that names another order or amount, from the payment reply or
// the final query, is neither booked nor refused: the order is left for the
// hospital to check, with the reason.
TEST_F(YlDay, PaidAnswerIsCheckedAgainstTheOrder) {
    auto naming = [](const std::string& result, const std::string& state, const std::string& charge,
                     const std::string& fee) {
        return [=](const std::string& serial) {
            return yl(result, state, "YL-PT-1",
                      "<charge_no>" + (charge.empty() ? serial : charge) + "</charge_no>" +
                          "<total_fee>" + fee + "</total_fee>");
        };
    };
    struct Case {
        std::string what;
        std::function<std::string(const std::string&)> payment, query;
        bool booked;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"this order, amount written otherwise", naming("00", "", "", "12.5"), nullptr, true, ""},
        {"another order", naming("00", "", "MZ-OTHER", "12.50"), nullptr, false, "charge_no应为["},
        {"another amount", naming("00", "", "", "1.25"), nullptr, false,
         "total_fee应为[12.50]实为[1.25]"},
        {"query paid for another order", naming("01", "ing", "", "12.50"),
         naming("00", "succ", "MZ-OTHER", "12.50"), false, "平台应答与本订单不符"},
    };
    // The serial the next order gets: the day and the next number of its
    // sequence.
    int numbered = 800000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        numbered += 100;
        db::exec(db_,
                 "insert or replace into hisdb_sequences (name, value) values "
                 "('SQ_BM_ZFRZ00_DDLSH0', " +
                     std::to_string(numbered) + ")");
        db::exec(db_, "COMMIT");
        const std::string expected = scalar("select strftime('%Y%m%d','now','localtime') || '" +
                                            std::to_string(numbered + 1) + "'");
        library().reset();
        reply(c.payment(expected));
        if (c.query) otherwise(c.query(expected));
        if (!c.booked) close_next_message();
        const auto out = pay();
        const std::string serial = output(out, "PDDLSH0");
        ASSERT_EQ(serial, expected);
        db::exec(db_, "Rollback");
        EXPECT_EQ(out.result == 0, c.booked) << output(out, "PERRMSG");
        EXPECT_EQ(order_value(serial, "ZXZTBZ"), c.booked ? "1" : "3");
        if (c.booked) continue;
        EXPECT_EQ(output(out, "PReCode"), "UNRESOLVED");
        EXPECT_THAT(output(out, "PERRMSG"), HasSubstr(c.reason));
        EXPECT_THAT(order_value(serial, "JKXYXX"), HasSubstr(c.reason));
    }
}

}  // namespace
}  // namespace flows
