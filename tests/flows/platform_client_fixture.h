// A cashier's day on the unified payment platform: the payment library with
// the fake platform client in the host folder, and the calls and checks the
// platform-client tests share.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "fake_vendor.h"
#include "flow_fixture.h"
#include "ui/transcript.h"

namespace flows {

inline const std::string kClientFile = "libpayclient.so";

class PlatformClientDay : public PaymentDay {
  protected:
    void TearDown() override {
        client_.reset();
        PaymentDay::TearDown();
    }

    // Places the fake client in the host folder and scripts it.
    fake::FakeVendor& client() {
        if (!client_) {
            const fs::path path =
                install_fake(std::string(FAKE_VENDOR_DIR) + "/" + kClientFile, kClientFile);
            client_ = std::make_unique<fake::FakeVendor>(path.string());
        }
        return *client_;
    }

    // Queues a reply (UTF-8, handed over as GBK) whose result is its length.
    void reply(const std::string& text) {
        const std::string gbk = text::utf8_to_gbk(text);
        client().reply("payTrans", gbk, static_cast<int>(gbk.size()));
    }
    void reply(const std::string& text, int result) {
        client().reply("payTrans", text::utf8_to_gbk(text), result);
    }
    static std::string accepted(const std::string& message = "交易成功") {
        return R"({"respCode":"000000","respMsg":")" + message + R"("})";
    }

    int calls() { return client().calls("payTrans"); }
    std::string request(int index) {
        return text::gbk_to_utf8(client().request("payTrans", index));
    }

    // An outpatient payment of patient 100001 through the platform (type 3),
    // with the given arguments replaced.
    hisdesk::CallOutput pay_outpatient(std::map<std::string, std::string> changes = {}) {
        std::map<std::string, std::string> args = {
            {"PXTDM00", "9.0"},
            {"PJKLXBH", "3"},
            {"PCZY000", "1001"},
            {"PCZYXM0", "收费员张三"},
            {"pCZYKS0", "12"},
            {"PBRID00", "100001"},
            {"PGHID00", "5001"},
            {"PGHH000", "MZ20240305001"},
            {"PJFBZ00", "0"},
            {"PZFFS00", "24"},
            {"PZFFSMC", "微信扫码"},
            {"PJFJE00", "12.5"},
            {"PJZDH00", "0"},
            {"PYJDH00", "0"},
            {"PFKTM00", "134567890123456789"},
            {"PTKDDH0", ""},
            {"pInData", ""},
            {"PCOMMIT", "Y"},
        };
        for (auto& [name, value] : changes) args[name] = value;
        return call("His_QroPayPublic_MZ", args);
    }

    // An admission deposit of admission 6002 (patient 100001) by bank card.
    hisdesk::CallOutput pay_inpatient(std::map<std::string, std::string> changes = {}) {
        std::map<std::string, std::string> args = {
            {"PXTDM00", "9.0"},        {"PJKLXBH", "21"},        {"PCZY000", "1002"},
            {"PCZYXM0", "收费员李四"}, {"pCZYKS0", "21"},        {"PBRID00", "100001"},
            {"PZYID00", "6002"},       {"PZYH000", "ZY2024002"}, {"PJFBZ00", "0"},
            {"PZFFS00", "8"},          {"PZFFSMC", "银行卡"},    {"PJFJE00", "2000"},
            {"PJZDH00", "0"},          {"PYJDH00", "700001"},    {"PFKTM00", ""},
            {"PTKDDH0", ""},           {"pInData", ""},          {"PCOMMIT", "Y"},
        };
        for (auto& [name, value] : changes) args[name] = value;
        return call("His_QroPayPublic_ZY", args);
    }

    hisdesk::CallOutput set_up(const std::string& name = "His_QroPay_Service") {
        return call(name, {{"PXTDM00", "9.0"},
                           {"PJKLXBH", "3"},
                           {"PCZY000", "1001"},
                           {"PCZYXM0", "收费员张三"},
                           {"pCZYKS0", "12"}});
    }

    // The operator closes the next payment message dialog.
    void close_next_message() { scenario().op().when_shown("TfrmPayMessage").click("bt_Close"); }

    // The payment message dialogs shown so far: caption, message, detail.
    struct Shown {
        std::string caption, message, detail;
    };
    std::vector<Shown> messages() {
        std::vector<Shown> out;
        for (const ui::TranscriptEntry& e : scenario().transcript().entries()) {
            if (e.kind != ui::EntryKind::form || e.form != "TfrmPayMessage") continue;
            out.push_back({e.caption, e.texts.at("MemoMsg"), e.texts.at("memoMsgDetails")});
        }
        return out;
    }
    // The plain message boxes shown so far.
    std::vector<std::string> plain_messages() {
        std::vector<std::string> out;
        for (const ui::TranscriptEntry& e :
             scenario().transcript().of_kind(ui::EntryKind::message)) {
            out.push_back(e.text);
        }
        return out;
    }

    std::string order_value(const std::string& serial, const std::string& column) {
        return scalar("select " + column + " from BM_ZFRZ00 where DDLSH0='" + serial + "'");
    }
    int count(const std::string& sql) { return std::stoi(scalar("select count(*) from " + sql)); }

    std::string payment_log() { return log_file("医院统一支付平台日志", "Pay20240305.log"); }

    std::unique_ptr<fake::FakeVendor> client_;
};

}  // namespace flows
