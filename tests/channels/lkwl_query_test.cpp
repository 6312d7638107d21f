// The LKWL stand-alone order query as a desk that asks for the result to be
// shown calls it: the operator sees the order's state in the payment message
// dialog; a desk that does not ask sees nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_fixture.h"
#include "paxtide/channels/lkwl/lkwl_channel.h"
#include "platform_peer.h"

namespace paxtide::testing {
namespace {

class LkwlQueryBox : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        TJyxx.PAY_Virtual_Open = "N";
        // The peer publishes the service description at /lkwl, which the query URL below points to
        // with ?wsdl.
        peer_.serve_wsdl("/lkwl", "WSFromHospital", "WSFromHospitalSoap", "http://tempuri.org/");
        // Canned reply for the query operation: IsSuccess 1 and Message 已支付 are what code and
        // message are expected to carry back.
        peer_.soap_reply("/lkwl", "FWC_IF_Barcode_Pay_Query",
                         "<xml><body><ResponseResult><IsSuccess>1</IsSuccess><Message>已支付"
                         "</Message></ResponseResult></body></xml>");
    }

    struct Shown {
        std::string caption, message, detail;
    };
    std::vector<Shown> dialogs() {
        std::vector<Shown> out;
        for (const ui::TranscriptEntry& e : scenario().transcript().entries()) {
            // Only payment message dialogs count; at() throws if an entry lacks either text box,
            // failing the test.
            if (e.kind != ui::EntryKind::form || e.form != "TfrmPayMessage") continue;
            out.push_back({e.caption, e.texts.at("MemoMsg"), e.texts.at("memoMsgDetails")});
        }
        return out;
    }

    PlatformPeer peer_;
};

TEST_F(LkwlQueryBox, ResultIsShownOnlyWhenTheDeskAsks) {
    const std::string url = peer_.url("/lkwl?wsdl");
    // Registered once before the loop, so whichever call shows the dialog has it closed.
    scenario().op().when_shown("TfrmPayMessage").click("bt_Close");
    // The same order is queried twice, differing only in the last field: "N" must show nothing,
    // "Y" must show the dialog.
    for (const std::string show : {"N", "Y"}) {
        SCOPED_TRACE(show);
        const channels::OrderQuery query{"20240305100001", "oUser01", "4200000001", "{}",
                                         url,              "LKWL-01", "WeiXin",     show};
        text::Counted code, message;
        EXPECT_FALSE(channels::Exe_LKWL_PAY_JYCX(main().QryTemp03, query, code, message));
        EXPECT_EQ(code.str(), "1");
        EXPECT_EQ(message.str(), "已支付");
    }
    const auto shown = dialogs();
    // Both runs together yield exactly one dialog, so the "N" run showed none.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "订单查询结果:");
    EXPECT_EQ(shown[0].message,
              "订单流水号:[20240305100001] 标志:[1] 结果:[交易成功] 返回信息:[已支付] "
              "类型:[WeiXin]");
    // The detail box carries the raw reply text, checked here by its Message element.
    EXPECT_NE(shown[0].detail.find("<Message>已支付</Message>"), std::string::npos);
}

}  // namespace
}  // namespace paxtide::testing
