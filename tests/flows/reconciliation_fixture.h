// The end of a cashier's day with the prepaid-deposit platforms: the
// payment library with the platforms' statement clients (fakes) in the host
// folder, the hospital's journal of the day, and the statements the
// platforms send.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "fake_vendor.h"
#include "flow_fixture.h"
#include "ui/transcript.h"

namespace flows {

inline const std::string kPreAmtFile = "libFZ_PreAmtClient.so";
inline const std::string kMstFile = "libMstClient.so";
inline const std::string kRegionalFolder = "区域预交金对账查询";
inline const std::string kJktFolder = "健康通对账明细下载日志";

class ReconciliationDay : public PaymentDay {
  protected:
    void SetUp() override {
        PaymentDay::SetUp();
        credentials();
    }
    // The hospital's credentials at the platforms.
    void credentials() {
        prepaid("DzUrl", "https://dz.example/bill");
        prepaid("DzPort", "8443");
        prepaid("token", "TK-SECRET");
        prepaid("desKey", "DES-SECRET");
        prepaid("deptId", "H0001");
        prepaid("deptKey", "KEY-SECRET");
        prepaid("termId_MZ", "T-MZ-01");
        prepaid("termId_ZY", "T-ZY-01");
    }
    void TearDown() override {
        preamt_.reset();
        mst_.reset();
        PaymentDay::TearDown();
    }

    void prepaid(const std::string& key, const std::string& value) {
        setting(key, value, "福建预交金统一平台");
    }

    // The regional platform's client in the host folder, under its own name
    // or as `built` (another build of the fake).
    fake::FakeVendor& preamt(const std::string& built = kPreAmtFile) {
        if (!preamt_) {
            const fs::path path =
                install_fake(std::string(FAKE_VENDOR_DIR) + "/" + built, kPreAmtFile);
            preamt_ = std::make_unique<fake::FakeVendor>(path.string());
        }
        return *preamt_;
    }
    fake::FakeVendor& mst(const std::string& built = kMstFile) {
        if (!mst_) {
            const fs::path path = install_fake(std::string(FAKE_VENDOR_DIR) + "/" + built, kMstFile);
            mst_ = std::make_unique<fake::FakeVendor>(path.string());
            mst_->otherwise("mst_SetServerAddr", "", 0);
        }
        return *mst_;
    }

    // A row of the prepaid accounts' journal, as the hospital booked it on
    // 2024-03-05: a top-up ('CZ') or a withdrawal ('TK', negative) of an
    // outpatient ('01') or admission ('02') account through a platform
    // ('TS' regional, 'JK' 健康通).
    void journal(const std::string& trace, const std::string& kind, const std::string& channel,
                 const std::string& account, double amount, const std::string& platform_serial,
                 const std::string& card = "IC0100001") {
        db::Query q(db_);
        q.set_sql(
            "insert into BM_YJJLS0 (JYLSH0, JYLX00, ZHLX00, KLX000, KH0000, BRID00, ZYID00, "
            "CZLX00, QDLX00, TKJYLX, JYJE00, ZHYE00, WBDDH0, POSJY0, CZY000, CZYXM0, BZ0000, "
            "JYSJ00) values (:JYLSH0, :JYLX00, :ZHLX00, '01', :KH0000, 100001, 0, 'PT', :QDLX00, "
            "'', :JYJE00, 0, :WBDDH0, '', '1001', '收费员张三', '', '2024-03-05 09:30:00')");
        q.param("JYLSH0", trace);
        q.param("JYLX00", kind);
        q.param("ZHLX00", account);
        q.param("KH0000", card);
        q.param("QDLX00", channel);
        q.param("JYJE00", amount);
        q.param("WBDDH0", platform_serial);
        q.exec();
        db::exec(db_, "COMMIT");
    }

    // The regional client's reply carrying the statement lines in reserve1
    // (UTF-8 here; the client writes GBK) and its line count in entity.
    static std::string statement_reply(const std::vector<std::string>& lines,
                                       const std::string& total = "",
                                       const std::string& code = "00",
                                       const std::string& message = "下载成功") {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        nlohmann::ordered_json reply;
        reply["errorcode"] = code;
        reply["message"] = message;
        reply["reserve1"] = text;
        reply["entity"] = total.empty() ? "{}" : R"({"fileTotal":")" + total + R"("})";
        return reply.dump();
    }
    // Queues a regional reply (UTF-8, handed over as GBK).
    void regional_reply(const std::string& utf8, int status = 0) {
        preamt().reply("PreAmtTrans", text::utf8_to_gbk(utf8), status);
    }
    // Queues a file the regional client writes before it answers.
    void regional_file(const fs::path& path, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        preamt().reply("PreAmtTrans.file", path.string() + "\n" + text::utf8_to_gbk(text));
    }
    std::string regional_request(int index = 0) {
        return text::gbk_to_utf8(preamt().request("PreAmtTrans", index));
    }

    // The 健康通 client's outputs of one download.
    void jkt_reply(const std::string& total, const std::vector<std::string>& lines,
                   const std::string& error = "成功", int status = 0) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        const std::string outputs = total + "\x1e" + "JKT0305.txt" + "\x1e" + text + "\x1e" +
                                    "" + "\x1e" + error;
        mst().reply("mst_downloadbilldata", text::utf8_to_gbk(outputs), status);
    }

    // The reconciliation of the day 2024-03-05 the desk asks for.
    hisdesk::CallOutput reconcile(const std::string& kind, const std::string& side = "0",
                                  const std::string& reconciliation_class = "0",
                                  const std::string& date = "20240305") {
        return call("His_Tessel_JYMXDZ", {{"PXTDM00", "9.0"},
                                          {"PMZZYBZ", side},
                                          {"PDZLX00", kind},
                                          {"PDZLB00", reconciliation_class},
                                          {"PCZY000", "1001"},
                                          {"PCZYXM0", "收费员张三"},
                                          {"PCZYKS0", "12"},
                                          {"PDZKSRQ", date},
                                          {"PDZJSRQ", date},
                                          {"PInData", ""}});
    }

    // Every row of a select, as texts.
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        db::Query q(db_);
        q.set_sql(sql);
        q.open();
        std::vector<std::vector<std::string>> out;
        for (; !q.eof(); q.next()) {
            auto& row = out.emplace_back();
            for (const std::string& c : q.column_names()) row.push_back(q.field(c).as_string());
        }
        return out;
    }
    int count(const std::string& table) {
        return std::stoi(scalar("select count(*) from " + table));
    }

    // The operator closes the next payment message dialog.
    void close_next_message() { scenario().op().when_shown("TfrmPayMessage").click("bt_Close"); }

    // The payment message dialogs shown: caption and message.
    std::vector<std::pair<std::string, std::string>> messages() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const ui::TranscriptEntry& e : scenario().transcript().entries()) {
            if (e.kind == ui::EntryKind::form && e.form == "TfrmPayMessage") {
                out.emplace_back(e.caption, e.texts.at("MemoMsg"));
            }
        }
        return out;
    }

    // A file of the host folder, read back from GBK.
    std::string host_file(const fs::path& relative) const {
        std::ifstream in(host_ / relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return text::gbk_to_utf8(s.str());
    }
    std::string regional_log() { return log_file(kRegionalFolder, "Pay20240305.log"); }

    std::unique_ptr<fake::FakeVendor> preamt_;
    std::unique_ptr<fake::FakeVendor> mst_;
};

}  // namespace flows
