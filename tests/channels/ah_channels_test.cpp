// TAhLeanPay (pipe messages through Quillet) and TAhUnionPay (fixed-width
// messages through Brenmoor), called directly on the host thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "channel_fixture.h"
#include "paxtide/channels/ahlean/ahlean_channel.h"
#include "paxtide/channels/ahlean/ahlean_reply.h"
#include "paxtide/channels/ahunion/ahunion_channel.h"
#include "paxtide/forms/host_thread.h"

namespace paxtide::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Six rows for the pipe channel. TermNo and Amount are sent (direction "0"). The four rows with
// directions "1" and "2" take reply fields 1 to 4 in row order, as the first test shows. The
// function-local static is built once and shared by every test.
const std::vector<Field>& lean_fields() {
    static const std::vector<Field> f = {
        {"", "TermNo", "T01", "0"}, {"", "Amount", "12.50", "0"}, {"", "RetCode", "", "1"},
        {"", "RetMsg", "", "1"},    {"", "PayWay", "", "2"},      {"", "TradeTime", "", "1"},
    };
    return f;
}

class AhLean : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        // The request below starts with host_ followed by this relative path, so the ini path is
        // taken under the host folder.
        TJyxx.serveraddr = "lean/init.ini";
        // Copies the built fake into host_ under the same name; the returned handle scripts that
        // copy and records its calls.
        quillet_ = install("libQuillet.so", "libQuillet.so");
    }
    // A fresh channel is made for every call. QryTemp03 is passed before QryTemp02 here, so keep
    // that order when changing the helper.
    bool pay(const std::string& serial) {
        auto channel = channels::TAhLeanPay::Create(main().QryTemp01, serial, main().QryTemp03,
                                                    main().QryTemp02);
        // pay fills code_, reply_ and message_ in place; the bool is the outcome the tests check.
        return channel->pay(serial, code_, reply_, message_);
    }
    std::unique_ptr<fake::FakeVendor> quillet_;
    // message_ receives the log prefix ([serial][patient id_name].channel.side.direction) followed
    // by the outcome text.
    text::Counted code_, message_;
    std::string reply_;
};

TEST_F(AhLean, PipeReplyFieldsGoToTheReturnedRowsInOrder) {
    order("AL0001", lean_fields());
    // The frame "#*|...|*#" is split at '|': field 0 is "#*", so RetCode gets field 1 ("0000"),
    // RetMsg 2, PayWay 3 and TradeTime 4. Field 5 ("500") has no row and is dropped.
    quillet_->reply("His_Lean_Pay", gbk("#*|0000|调用成功|WX|20180101010001|500|*#"));
    EXPECT_TRUE(pay("AL0001"));
    EXPECT_EQ(code_, "0000");
    EXPECT_EQ(message_, "[AL0001][100001_陈明].支付.门诊.交款调用成功");
    EXPECT_EQ(returned("AL0001", "RetCode"), "0000");
    EXPECT_EQ(returned("AL0001", "RetMsg"), "调用成功");
    EXPECT_EQ(returned("AL0001", "PayWay"), "WX");
    EXPECT_EQ(returned("AL0001", "TradeTime"), "20180101010001");
    // The request is the ini path, a newline, then a quote and the sent row values framed the same
    // way.
    EXPECT_EQ(quillet_->request("His_Lean_Pay"),
              host_.string() + "/lean/init.ini\n\"#*|T01|12.50|*#");
    // beginEndFlag is left at "2" when the call ends.
    EXPECT_EQ(channels::beginEndFlag(), "2");
    EXPECT_THAT(log(), HasSubstr(".卸载DLL"));

    // Fields the reply does not have stay empty.
    order("AL0002", lean_fields());
    // A reply holding only the code still succeeds on "0000"; rows past the last field read as
    // empty.
    quillet_->reply("His_Lean_Pay", "#*|0000");
    EXPECT_TRUE(pay("AL0002"));
    EXPECT_EQ(returned("AL0002", "RetMsg"), "");
    EXPECT_EQ(returned("AL0002", "TradeTime"), "");
}

// field(reply, k) counts '|'-separated pieces from 0. For "#*|0000|ok|WX|*#", k=4 is "*#". Any k
// outside 0..4, including -1 and INT_MAX, gives an empty string.
TEST(AhLeanReply, FieldsAreCountedFromTheFrame) {
    const std::string reply = "#*|0000|ok|WX|*#";
    struct Case {
        int k;
        const char* field;
    };
    // The last field number used to overflow when turned into a count from 1.
    const Case cases[] = {{0, "#*"}, {1, "0000"}, {2, "ok"},    {4, "*#"},
                          {5, ""},   {-1, ""},    {INT_MAX, ""}};
    for (const Case& c : cases) {
        // Streaming c.k names the failing case in the output.
        EXPECT_EQ(channels::ahlean::field(reply, c.k), c.field) << c.k;
    }
}

TEST_F(AhLean, FailuresAndEmptyReplies) {
    // An inpatient (MZZYBZ "1") refund (JFBZ00 "1") that the reply refuses with "0001".
    TJyxx.JFBZ00 = "1";
    TJyxx.MZZYBZ = "1";
    TJyxx.BRID00 = 100002;
    TJyxx.ZYGHID = 6001;
    order("AL0001", lean_fields());
    quillet_->reply("His_Lean_Pay", gbk("#*|0001|余额不足|*#"));
    EXPECT_FALSE(pay("AL0001"));
    EXPECT_EQ(code_, "0001");
    // A refused refund sets ZXZTBZ to "2" on the order header.
    EXPECT_EQ(header("AL0001", "ZXZTBZ"), "2");
    EXPECT_EQ(message_, "[AL0001][100002_陈明].支付.住院.退款失败，院内已退款，请联系支付平台！");

    order("AL0002", lean_fields());
    // With an empty reply the call fails and no returned row is written.
    quillet_->reply("His_Lean_Pay", "");
    EXPECT_FALSE(pay("AL0002"));
    EXPECT_EQ(code_, "0001");
    EXPECT_EQ(returned("AL0002", "RetCode"), "");
}

TEST_F(AhLean, OutpatientRefundIsMadeInsideTheHospitalFirst) {
    TJyxx.JFBZ00 = "1";
    order("AL0001", lean_fields());
    quillet_->reply("His_Lean_Pay", "#*|0000|ok|*#");
    EXPECT_TRUE(pay("AL0001"));
    // TQTK00 "1" and YNTKMS_Result 1 show the in-hospital refund was made before the library was
    // called.
    EXPECT_EQ(header("AL0001", "TQTK00"), "1");
    EXPECT_EQ(TJyxx.YNTKMS_Result, 1);

    order("AL0002", lean_fields());
    // DDLSH0 now names a serial with no order. The in-hospital refund fails, and the call count
    // stays at 1, so the library is never reached.
    TJyxx.DDLSH0 = "AL9999";
    EXPECT_FALSE(pay("AL0002"));
    EXPECT_EQ(message_, "支付院内优先退款异常:返回码:订单[AL9999]不存在");
    EXPECT_EQ(quillet_->calls("His_Lean_Pay"), 1);
}

// A library that is missing, lacks its entry point or cannot be loaded:
// each is told, fails the payment with the reason in its message and in the
// order's log, and the flag still ends.
TEST_F(AhLean, LibraryProblemsAreToldRecordedAndTheFlagStillEnds) {
    order("AL0001", lean_fields());
    // The scripting handle is dropped before its file is removed or replaced.
    quillet_.reset();
    // The three arrangements are: no file, a different fake under the expected name that lacks the
    // entry point, and a non-library file.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { fs::remove(host_ / "libQuillet.so"); },
         "未找到\"libQuillet.so请拷贝该文件到应用程序目录下！"},
        {[&] { place(std::string(FAKE_VENDOR_DIR) + "/libYjPayClient.so", "libQuillet.so"); },
         "StartInit调用失败！"},
        {[&] { place_garbage("libQuillet.so"); },
         "不能加载libQuillet.so请拷贝该文件到应用程序目录下！"},
    };
    for (const auto& [arrange, reason] : cases) {
        SCOPED_TRACE(reason);
        arrange();
        // The flag is reset for each case, so the check that it ends at "2" proves it for that
        // case alone.
        channels::set_beginEndFlag("0");
        EXPECT_FALSE(pay("AL0001"));
        EXPECT_EQ(channels::beginEndFlag(), "2");
        EXPECT_EQ(messages().back(), reason);
        // The shown reason is appended to the log prefix in LogTem and also stored in the header's
        // JKXYXX.
        EXPECT_EQ(message_, TJyxx.LogTem + reason);
        EXPECT_EQ(header("AL0001", "JKXYXX"), message_.str());
    }
}

// Fixed-width rows. The width is the fifth member, so sent values are already padded: 20 + 12
// gives a 32-byte request. The returned rows cut 2 + 20 + 6 = 28 bytes from the start of the
// reply.
const std::vector<Field>& union_fields() {
    static const std::vector<Field> f = {
        {"", "posid", "POS01               ", "0", 20},
        {"", "amount", "000000001250", "0", 12},
        {"", "resp_code", "", "1", 2},
        {"", "card_no", "", "1", 20},
        {"", "trace", "", "1", 6},
        {"", "note", "", "2", 10},
    };
    return f;
}

// Builds an 84-byte terminal reply. Code plus rest are padded to 44, then the GBK message is
// padded to 40. Example: "00" + 20-byte card + "000123" is 28 bytes, plus 16 spaces.
std::string terminal_reply(const std::string& code, const std::string& rest,
                           const std::string& message) {
    std::string head = code + rest;
    head.resize(44, ' ');
    std::string tail = gbk(message);
    tail.resize(40, ' ');
    return head + tail;
}

class AhUnion : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        brenmoor_ = install("libBrenmoor.so", "libBrenmoor.so");
    }
    // Returns a new channel per call, so SignIn and pay never share one instance.
    std::shared_ptr<channels::TAhUnionPay> channel(const std::string& serial) {
        return channels::TAhUnionPay::Create(main().QryTemp01, serial, main().QryTemp03,
                                             main().QryTemp02);
    }
    bool pay(const std::string& serial) {
        return channel(serial)->pay(serial, code_, reply_, message_);
    }
    std::unique_ptr<fake::FakeVendor> brenmoor_;
    text::Counted code_, message_;
    std::string reply_;
};

TEST_F(AhUnion, FixedWidthFieldsAreCutByTheirWidths) {
    order("AU0001", union_fields());
    brenmoor_->reply("His_Union_Pay",
                     terminal_reply("00", "6222000000000001    000123", "交易成功"));
    EXPECT_TRUE(pay("AU0001"));
    EXPECT_EQ(brenmoor_->request("His_Union_Pay"), "POS01               000000001250");
    EXPECT_EQ(returned("AU0001", "resp_code"), "00");
    // card_no's 20-byte slice "6222000000000001    " is stored without its trailing spaces.
    EXPECT_EQ(returned("AU0001", "card_no"), "6222000000000001");
    EXPECT_EQ(returned("AU0001", "trace"), "000123");
    EXPECT_EQ(returned("AU0001", "note"), "");  // only rows "1" are read from the reply

    // A reply shorter than the rows leaves the later ones empty.
    order("AU0002", union_fields());
    // A 10-byte reply gives "00" to resp_code and the remaining 8 bytes to card_no; trace falls
    // past the end and stays empty.
    brenmoor_->reply("His_Union_Pay", "0062220000");
    EXPECT_TRUE(pay("AU0002"));
    EXPECT_EQ(returned("AU0002", "card_no"), "62220000");
    EXPECT_EQ(returned("AU0002", "trace"), "");
}

TEST_F(AhUnion, RefusedRefundHandsTheOrderBack) {
    TJyxx.JFBZ00 = "1";
    TJyxx.MZZYBZ = "1";
    TJyxx.BRID00 = 100002;
    TJyxx.ZYGHID = 6001;
    // ZFFS00 8 with an inpatient refund.
    TJyxx.ZFFS00 = 8;
    order("AU0001", union_fields());
    brenmoor_->reply("His_Union_Pay", terminal_reply("05", "", "余额不足"));
    EXPECT_FALSE(pay("AU0001"));
    EXPECT_EQ(code_, "05");
    // Unlike the pipe channel, the refused union refund leaves ZXZTBZ at "0".
    EXPECT_EQ(header("AU0001", "ZXZTBZ"), "0");
    EXPECT_EQ(message_, "[AU0001][100002_陈明].支付.住院.退款失败，院内已退款，请联系支付平台！");
    EXPECT_EQ(header("AU0001", "JKXYXX"), message_.str());
}

TEST_F(AhUnion, SimulatedSuccessIsAFixedWidthSuccess) {
    // With ZFFS00 3 the reply is simulated and the library is never called.
    TJyxx.ZFFS00 = 3;
    order("AU0001", union_fields());
    EXPECT_TRUE(pay("AU0001"));
    EXPECT_EQ(brenmoor_->calls("His_Union_Pay"), 0);
    EXPECT_EQ(reply_.substr(0, 2), "00");
    // The simulated text sits in the 12 GBK bytes read from offset 45 of the reply.
    EXPECT_EQ(text::gbk_copy(reply_, 45, 12), "模拟交易成功");
}

TEST_F(AhUnion, LibraryProblemsAreToldOrRaised) {
    order("AU0001", union_fields());
    brenmoor_.reset();
    // First case: the library file is missing.
    fs::remove(host_ / "libBrenmoor.so");
    EXPECT_FALSE(pay("AU0001"));
    // Second case: the pipe fake under the union name, which has no His_Union_Pay.
    place(std::string(FAKE_VENDOR_DIR) + "/libQuillet.so", "libBrenmoor.so");
    EXPECT_FALSE(pay("AU0001"));
    EXPECT_THAT(message_.str(), HasSubstr("His_Union_Pay调用失败！"));
    EXPECT_EQ(header("AU0001", "JKXYXX"), message_.str());
    place_garbage("libBrenmoor.so");
    EXPECT_FALSE(pay("AU0001"));
    // Each problem adds exactly one message box, in this order.
    EXPECT_THAT(messages(), ElementsAre("未找到\"libBrenmoor.so请拷贝该文件到应用程序目录下！",
                                        "His_Union_Pay调用失败！",
                                        "不能加载libBrenmoor.so请拷贝该文件到应用程序目录下！"));
}

TEST_F(AhUnion, SignInSendsTheDatabasesMessageToTheTerminal) {
    // ZDBH00 and CZY000 go into the sign-in request.
    TJyxx.ZDBH00 = "T9";
    TJyxx.CZY000 = 1001;
    order("AU0001", union_fields());
    brenmoor_->reply("His_Union_Pay", terminal_reply("00", "", "签到成功"));
    std::string message;
    EXPECT_TRUE(channel("AU0001")->SignIn(message));
    EXPECT_EQ(message, "签到成功");
    EXPECT_EQ(TJyxx.respCode, "00");
    // The request is the terminal number padded to 20, the operator padded to 20, then "00".
    EXPECT_EQ(brenmoor_->request("His_Union_Pay"), "T9                  1001                00");

    brenmoor_->reply("His_Union_Pay", terminal_reply("99", "", "终端未连接"));
    EXPECT_FALSE(channel("AU0001")->SignIn(message));
    // A non-"00" code fails, and the message text, without its padding, lands in ERRMSG.
    EXPECT_EQ(TJyxx.ERRMSG, "终端未连接");

    TJyxx.PAY_Virtual_Open = "Y";
    EXPECT_TRUE(channel("AU0001")->SignIn(message));
    EXPECT_EQ(message, "模拟签到成功！");
    // The simulated sign-in makes no library call, so the count stays at the two real ones.
    EXPECT_EQ(brenmoor_->calls("His_Union_Pay"), 2);
    EXPECT_THAT(log(),
                HasSubstr("-----------------------签到返回报文--------------------------------->"));
}

}  // namespace
}  // namespace paxtide::testing
