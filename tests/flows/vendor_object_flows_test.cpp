// The scan-code vendor (AHLEAN, library Quillet) and the bank-terminal vendor
// (AHUNION, library Brenmoor) behind the general payment export and behind
// His_ALL_Factory_Pay: the order registered, the vendor run with its waiting
// form, the terminal signed in before a refund, and what the cashier is told.
#include <memory>
#include <string>
#include <vector>

#include "fake_vendor.h"
#include "vendor_dispatch_fixture.h"

namespace flows {
namespace {

std::string gbk(const std::string& s) {
    return text::utf8_to_gbk(s);
}

// The terminal's fixed-width reply: code and card data in 44 bytes, then the
// message in 40.
std::string terminal_reply(const std::string& code, const std::string& message) {
    std::string head = code;
    head.resize(44, ' ');
    std::string tail = gbk(message);
    tail.resize(40, ' ');
    return head + tail;
}

class TerminalDay : public VendorDay {
  protected:
    void SetUp() override {
        VendorDay::SetUp();
        setting("PAY_Virtual_Open", "N");
        setting("serveraddr", "lean/init.ini");
    }
    void TearDown() override {
        quillet_.reset();
        brenmoor_.reset();
        VendorDay::TearDown();
    }
    fake::FakeVendor& quillet() { return vendor(quillet_, "libQuillet.so"); }
    fake::FakeVendor& brenmoor() { return vendor(brenmoor_, "libBrenmoor.so"); }

    std::vector<std::string> questions() {
        std::vector<std::string> out;
        for (const ui::TranscriptEntry& e :
             scenario().transcript().of_kind(ui::EntryKind::question)) {
            out.push_back(e.text);
        }
        return out;
    }
    bool form_shown(const std::string& name) {
        for (const ui::TranscriptEntry& e : scenario().transcript().entries()) {
            if (e.kind == ui::EntryKind::form && e.form == name) return true;
        }
        return false;
    }

  private:
    fake::FakeVendor& vendor(std::unique_ptr<fake::FakeVendor>& slot, const std::string& file) {
        if (!slot) {
            slot = std::make_unique<fake::FakeVendor>(
                install_fake(std::string(FAKE_VENDOR_DIR) + "/" + file, file).string());
        }
        return *slot;
    }
    std::unique_ptr<fake::FakeVendor> quillet_, brenmoor_;
};

// WeChat and Alipay on the terminal vendor's channel are scan-code payments
// of the scan-code vendor.
TEST_F(TerminalDay, WalletPaymentsOfTheTerminalChannelGoToTheScanCodeVendor) {
    route("AHUNION");
    struct Case {
        const char* method;
        const char* detail;
    };
    for (const Case& c : {Case{"24", "JX"}, Case{"25", "JB"}}) {
        SCOPED_TRACE(c.method);
        quillet().reply("His_Lean_Pay", gbk("#*|0000|调用成功|WX|20240305090001|1250|*#"));
        const auto out = pay({{"PZFFS00", c.method}});
        ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
        const std::string serial = output(out, "PDDLSH0");
        db::exec(db_, "Rollback");
        EXPECT_EQ(order_value(serial, "ZFQDBM"), "AHLEAN");
        EXPECT_EQ(order_value(serial, "ZFFS00"), "28");
        EXPECT_EQ(order_value(serial, "ZFFSMC"), "扫码付");
        EXPECT_EQ(order_value(serial, "ZFMXBH"), c.detail);
        EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    }
    EXPECT_TRUE(form_shown("TFrm_ShowWaiting_new"));
    EXPECT_EQ(brenmoor().calls("His_Union_Pay"), 0);
}

TEST_F(TerminalDay, ScanCodeVendorRefusalIsShownAndRolledBack) {
    route("AHLEAN");
    quillet().reply("His_Lean_Pay", gbk("#*|0001|余额不足|*#"));
    close_next_message();
    const auto out = pay();
    EXPECT_EQ(out.result, 100);
    EXPECT_EQ(output(out, "PReCode"), "0001");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "[门诊缴费]支付失败!");
    EXPECT_EQ(messages()[0].message.rfind("[门诊缴费]业务处理错误:错误码：0001 错误信息:", 0), 0u);
    db::exec(db_, "Rollback");
    EXPECT_EQ(order_value(output(out, "PDDLSH0"), "ZXZTBZ"), "0");
}

// A card refund signs the terminal in first. A failed sign-in is shown and
// the cashier may try once more; either way the refund goes on.
TEST_F(TerminalDay, CardRefundSignsInFirstAndGoesOnWhateverTheSignInSays) {
    route("AHUNION");
    const std::map<std::string, std::string> card = {{"PZFFS00", "8"}, {"PZFFSMC", "银行卡"},
                                                     {"PFKTM00", ""}};
    brenmoor().reply("His_Union_Pay", terminal_reply("00", "交易成功"));
    const auto paid = pay(card);
    ASSERT_EQ(paid.result, 0) << output(paid, "PERRMSG");
    EXPECT_EQ(brenmoor().calls("His_Union_Pay"), 1) << "a payment signs nothing in";

    struct Case {
        ui::ModalResult retry;
        int sign_ins;
    };
    int calls = 1;
    for (const Case& c : {Case{ui::mrNo, 1}, Case{ui::mrYes, 2}}) {
        SCOPED_TRACE(c.sign_ins);
        for (int i = 0; i < c.sign_ins; ++i) {
            brenmoor().reply("His_Union_Pay", terminal_reply("99", "终端未连接"));
            scenario().op().when_shown("TfrmPayMessage").click("bt_Close");
        }
        scenario().op().answer(c.retry, "是否再次签到？");
        brenmoor().reply("His_Union_Pay", terminal_reply("00", "退货成功"));
        const auto out = refund(output(paid, "PDDLSH0"), {{"PZFFS00", "8"},
                                                           {"PZFFSMC", "银行卡"},
                                                           {"PJFJE00", "-6"}});
        EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
        calls += c.sign_ins + 1;
        EXPECT_EQ(brenmoor().calls("His_Union_Pay"), calls);
    }
    EXPECT_EQ(questions().size(), 2u);
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[0].caption, "[签到]失败!");
    EXPECT_NE(messages()[0].message.find(" POS签到失败:[99]终端未连接"), std::string::npos);
    EXPECT_NE(messages()[2].message.find("请重新确认设备，关闭后该单将直接发起退款！"),
              std::string::npos);
}

TEST_F(TerminalDay, SignInOfItsOwnEndsTheCallWhenItFails) {
    route("AHUNION");
    brenmoor().reply("His_Union_Pay", terminal_reply("99", "终端未连接"));
    close_next_message();
    const auto out = pay({{"PJKLXBH", "98"}});
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(output(out, "PReCode"), "99");
    EXPECT_EQ(output(out, "PERRMSG"), "终端未连接");
    EXPECT_EQ(committed_orders(), 0);
}

// His_ALL_Factory_Pay: the cashier confirms each payment's vendor, detail and
// code first; a wallet refund goes back through the vendor of the payment.
class FactoryPayDay : public TerminalDay {
  protected:
    // An outpatient WeChat payment of 12.50 by patient 100001, with the
    // given arguments replaced.
    hisdesk::CallOutput factory_pay(std::map<std::string, std::string> changes = {}) {
        std::map<std::string, std::string> args = {
            {"PXTDM00", "9.0"},          {"PMZZYBZ", "0"},
            {"PJKLXBH", "4"},            {"PCZY000", "1001"},
            {"PCZYXM0", "收费员张三"},   {"pCZYKS0", "12"},
            {"PBRID00", "100001"},       {"PZYGHID", "5001"},
            {"PZYHGHH", "MZ20240305001"}, {"PJFBZ00", "0"},
            {"PZFCJBM", ""},             {"PZFFS00", "24"},
            {"PZFFSMC", "微信扫码"},     {"PZFMXBH", ""},
            {"PJFJE00", "12.5"},         {"PFKTM00", ""},
            {"PTKDDH0", ""},             {"pInData", ""},
            {"PCOMMIT", "Y"},
        };
        for (auto& [name, value] : changes) args[name] = value;
        return call("His_ALL_Factory_Pay", args);
    }
    hisdesk::CallOutput factory_refund(const std::string& paid,
                                       std::map<std::string, std::string> changes = {}) {
        changes.emplace("PJFBZ00", "1");
        changes.emplace("PTKDDH0", paid);
        return factory_pay(changes);
    }
    // The cashier pays by bank card on the terminal vendor.
    std::string paid_by_card() {
        scenario().op().when_shown("TFrm_ShowJKQR").choose("cbZFCJ", "安银联合支付")
            .type("ed_JFJEQR", "12.5").click("btnOK");
        brenmoor().reply("His_Union_Pay", terminal_reply("00", "交易成功"));
        const auto out = factory_pay();
        EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
        return output(out, "PDDLSH0");
    }
    int showings(const std::string& form) {
        int n = 0;
        for (const ui::TranscriptEntry& e : scenario().transcript().entries()) {
            n += e.kind == ui::EntryKind::form && e.form == form ? 1 : 0;
        }
        return n;
    }
};

TEST_F(FactoryPayDay, ConfirmedScanPaymentRunsTheScanCodeVendorWithTheScannedCode) {
    scenario().op().when_shown("TFrm_ShowJKQR").run("WeChat first", [](ui::Form& f) {
        EXPECT_EQ(f.find<ui::ComboBox>("cbZFFSMX").text(), "微信");
        EXPECT_EQ(f.find<ui::Edit>("ed_JFJEQR").text(), "12.5");
    }).type("ed_FKTM00", " 134567890123456789 ").click("btnOK");
    quillet().reply("His_Lean_Pay", gbk("#*|0000|调用成功|WX|20240305090001|1250|*#"));
    const auto out = factory_pay();
    ASSERT_EQ(out.result, 0) << output(out, "PERRMSG");
    EXPECT_EQ(output(out, "PReCode"), "success");
    const std::string serial = output(out, "PDDLSH0");
    EXPECT_EQ(committed_orders(), 1);
    EXPECT_EQ(order_value(serial, "ZFQDBM"), "AHLEAN");
    EXPECT_EQ(order_value(serial, "ZFFS00"), "24");
    EXPECT_EQ(order_value(serial, "ZFMXBH"), "K");
    EXPECT_EQ(order_value(serial, "FKTM00"), "134567890123456789");
    EXPECT_EQ(order_value(serial, "ZXZTBZ"), "1");
    EXPECT_EQ(quillet().calls("His_Lean_Pay"), 1);
    EXPECT_EQ(brenmoor().calls("His_Union_Pay"), 0);
    EXPECT_TRUE(scenario().op().remaining().empty());
}

// The host asked for WeChat; the cashier took the bank card of the terminal
// vendor instead, and the order is logged as what was paid.
TEST_F(FactoryPayDay, VendorChosenByTheCashierTakesThePaymentUnderItsOwnMethod) {
    const std::string serial = paid_by_card();
    EXPECT_EQ(committed_orders(), 1);
    EXPECT_EQ(order_value(serial, "ZFQDBM"), "AHUNION");
    EXPECT_EQ(order_value(serial, "ZFFS00"), "8");
    EXPECT_EQ(order_value(serial, "ZFFSMC"), "银行卡");
    EXPECT_EQ(order_value(serial, "ZFMXBH"), "B");
    EXPECT_EQ(brenmoor().calls("His_Union_Pay"), 1);
    EXPECT_EQ(quillet().calls("His_Lean_Pay"), 0);
}

TEST_F(FactoryPayDay, CancelledConfirmationPaysNothing) {
    scenario().op().when_shown("TFrm_ShowJKQR").click("bt_qx");
    const auto out = factory_pay();
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(output(out, "PDDLSH0"), "");
    EXPECT_EQ(output(out, "PReCode"), "9999");
    EXPECT_EQ(output(out, "PERRMSG"), "未选择支付方式！");
    EXPECT_EQ(committed_orders(), 0);
    EXPECT_EQ(quillet().calls("His_Lean_Pay"), 0);
    EXPECT_EQ(brenmoor().calls("His_Union_Pay"), 0);
}

// The hospital refused the order: the vendor is never asked, and the host
// reads the hospital's reason in the outputs.
TEST_F(FactoryPayDay, RefusedRegistrationReachesTheHostWithTheHospitalsReason) {
    scenario().op().when_shown("TFrm_ShowJKQR").type("ed_FKTM00", "134567890123456789")
        .click("btnOK");
    close_next_message();
    const auto out = factory_pay({{"PJKLXBH", "77"}});
    EXPECT_EQ(out.result, 100);
    EXPECT_EQ(output(out, "PReCode"), "fail");
    EXPECT_EQ(output(out, "PERRMSG"), "接口类型[77]未定义");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "院内业务数据整理失败!");
    EXPECT_EQ(committed_orders(), 0);
    EXPECT_EQ(quillet().calls("His_Lean_Pay"), 0);
}

// A WeChat or Alipay refund goes back through the vendor that took the
// payment, whatever vendor the host names; the older code GGPAY is the
// terminal vendor's.
TEST_F(FactoryPayDay, WalletRefundGoesBackThroughTheVendorOfThePayment) {
    const std::string serial = paid_by_card();
    db::exec(db_, "update BM_ZFRZ00 set ZFQDBM='GGPAY' where DDLSH0='" + serial + "'");
    db::exec(db_, "COMMIT");
    brenmoor().reply("His_Union_Pay", terminal_reply("00", "签到成功"));
    brenmoor().reply("His_Union_Pay", terminal_reply("00", "退货成功"));
    const auto out = factory_refund(serial, {{"PZFFS00", "24"}, {"PZFCJBM", "AHLEAN"},
                                             {"PJFJE00", "-12.5"}});
    EXPECT_EQ(out.result, 0) << output(out, "PERRMSG");
    EXPECT_EQ(brenmoor().calls("His_Union_Pay"), 3) << "payment, sign-in, refund";
    EXPECT_EQ(quillet().calls("His_Lean_Pay"), 0);
    EXPECT_EQ(order_value(output(out, "PDDLSH0"), "ZFQDBM"), "AHUNION");
    EXPECT_EQ(showings("TFrm_ShowJKQR"), 1) << "a refund asks the cashier nothing";
}

// Nothing is sent anywhere for a vendor no flow of this export serves, and
// the host is told which.
TEST_F(FactoryPayDay, RefundThroughAVendorWithoutAFlowIsRefusedWithItsReason) {
    struct Case {
        const char* method;
        const char* vendor;
        const char* refunded;
        const char* message;
    };
    for (const Case& c :
         {Case{"8", "XYPAY", "", "支付厂家[XYPAY]不支持此接口,未发起支付！"},
          Case{"25", "AHUNION", "NO-SUCH-ORDER", "未指定支付厂家,未发起支付！"}}) {
        SCOPED_TRACE(c.vendor);
        const auto out =
            factory_refund(c.refunded, {{"PZFFS00", c.method}, {"PZFCJBM", c.vendor}});
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(output(out, "PReCode"), "fail");
        EXPECT_EQ(output(out, "PERRMSG"), c.message);
    }
    EXPECT_EQ(committed_orders(), 0);
    EXPECT_EQ(quillet().calls("His_Lean_Pay"), 0);
    EXPECT_EQ(brenmoor().calls("His_Union_Pay"), 0);
}

}  // namespace
}  // namespace flows
