// The AHLEAN payment on its worker thread behind TFrm_ShowWaiting_new: the
// worker starts one second after the form appears, everything it shows is
// shown by the host thread, and the caller gets the context back only after
// the worker has finished.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "channel_fixture.h"
#include "paxtide/channels/ahlean/ahlean_channel.h"
#include "paxtide/forms/ahlean_waiting_form.h"
#include "paxtide/forms/host_thread.h"

namespace paxtide::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class AhLeanRunner : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        order("AL0001", {{"", "TermNo", "T01", "0"}, {"", "RetCode", "", "1"}});
        channels::set_beginEndFlag("0");
    }
    // The flow's part: the waiting form with the channel, shown until the
    // payment has finished.
    void run() {
        forms::TFrm_ShowWaiting_new form;
        form.FPayInterface = channels::TAhLeanPay::Create(main().QryTemp01, "AL0001",
                                                          main().QryTemp03, main().QryTemp02);
        form.ShowModalAndWait();
        label_ = form.lb_time.caption;
    }
    std::vector<std::string> forms_shown() const {
        std::vector<std::string> out;
        for (const auto& e : ui::transcript().of_kind(ui::EntryKind::form)) out.push_back(e.form);
        return out;
    }
    std::string label_;
};

TEST_F(AhLeanRunner, PaymentRunsOnTheWorkerAndTheFormClosesWhenItEnds) {
    auto quillet = install("libQuillet.so", "libQuillet.so");
    quillet->reply("His_Lean_Pay", "#*|0000|ok|*#");
    run();
    EXPECT_TRUE(TJyxx.result);
    EXPECT_EQ(TJyxx.respCode, "0000");
    EXPECT_EQ(TJyxx.MsgMx0, "#*|0000|ok|*#");
    EXPECT_EQ(channels::beginEndFlag(), "2");
    EXPECT_EQ(label_, "交互结束");
    EXPECT_EQ(returned("AL0001", "RetCode"), "0000");
    // Started at the first second, finished within it.
    EXPECT_EQ(scenario().clock().now_ms(), 1000);
}

TEST_F(AhLeanRunner, WhatTheWorkerShowsIsShownByTheHostThread) {
    // The simulation form, over the waiting form.
    TJyxx.PAY_Virtual_Open = "Y";
    scenario().op().when_shown("TfrmPay_virtual").choose("cbb1", "支付成功").click("bt_ok");
    run();
    EXPECT_TRUE(TJyxx.result);
    EXPECT_THAT(forms_shown(), ElementsAre("TFrm_ShowWaiting_new", "TfrmPay_virtual"));
    EXPECT_THAT(scenario().op().remaining(), IsEmpty());

    // A message box of the vendor step.
    TJyxx.PAY_Virtual_Open = "N";
    channels::set_beginEndFlag("0");
    run();
    EXPECT_FALSE(TJyxx.result);
    EXPECT_THAT(messages(), ElementsAre("未找到\"libQuillet.so请拷贝该文件到应用程序目录下！"));
}

TEST_F(AhLeanRunner, ALibraryThatCannotBeLoadedFailsThePaymentOnTheWorker) {
    place_garbage("libQuillet.so");
    run();
    EXPECT_FALSE(TJyxx.result);
    EXPECT_EQ(channels::beginEndFlag(), "2");
    EXPECT_THAT(messages(), ElementsAre("不能加载libQuillet.so请拷贝该文件到应用程序目录下！"));
}

TEST_F(AhLeanRunner, ClosingBeforeThePaymentStartsAsksFirst) {
    auto quillet = install("libQuillet.so", "libQuillet.so");
    quillet->otherwise("His_Lean_Pay", "#*|0000|ok|*#");
    auto close_request = [](ui::Form& f) { f.Close(); };

    // No: the form stays and the payment runs.
    scenario().op().when_shown("TFrm_ShowWaiting_new").after(500).run("close", close_request);
    scenario().op().answer(ui::mrNo, "支付还未结束，是否强制退出？");
    run();
    EXPECT_TRUE(TJyxx.result);
    EXPECT_EQ(quillet->calls("His_Lean_Pay"), 1);

    // Yes: the form goes and the payment never starts.
    channels::set_beginEndFlag("0");
    TJyxx.result = false;
    scenario().op().when_shown("TFrm_ShowWaiting_new").after(500).run("close", close_request);
    scenario().op().answer(ui::mrYes, "支付还未结束，是否强制退出？");
    run();
    EXPECT_FALSE(TJyxx.result);
    EXPECT_EQ(quillet->calls("His_Lean_Pay"), 1);
    EXPECT_EQ(channels::beginEndFlag(), "0");
    EXPECT_THAT(log(), HasSubstr(".等待.强制退出"));
    EXPECT_THAT(scenario().op().remaining(), IsEmpty());
}

}  // namespace
}  // namespace paxtide::testing
