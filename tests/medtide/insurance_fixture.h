// An in-memory reference HIS with the insurance side installed, a host folder
// of its own (logs land there), a fixed clock and a scripted operator, and
// the insurance context emptied, so that each test states what it needs.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "db/query.h"
#include "insurance.h"
#include "medtide/context/insurance_context.h"
#include "platform/host_folder.h"
#include "reference_his.h"
#include "ui/test_scenario.h"

namespace medtide::testing {

// A folder of its own for one test, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "medtide-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The host folder the libraries see, for the length of a scope.
class HostFolderScope {
  public:
    explicit HostFolderScope(const std::filesystem::path& folder) {
        if (const char* old = std::getenv(platform::kHostDirVariable)) previous_ = old;
        setenv(platform::kHostDirVariable, folder.c_str(), 1);
    }
    ~HostFolderScope() {
        if (previous_.empty()) {
            unsetenv(platform::kHostDirVariable);
        } else {
            setenv(platform::kHostDirVariable, previous_.c_str(), 1);
        }
    }
    HostFolderScope(const HostFolderScope&) = delete;
    HostFolderScope& operator=(const HostFolderScope&) = delete;

  private:
    std::string previous_;
};

// A log file's lines, converted from GBK (each ends in CR LF).
inline std::vector<std::string> log_lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = text::gbk_to_utf8(bytes.str());
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

class InsuranceHis : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK);
        refhis::install(db_);
        refhis::install_insurance(db_);
        TJkxx = PJKXX{};
        TBrxx = PBRXX00{};
        TYgxx = PCZYXX0{};
        TXtcs = XtcsInfo{};
        TYbjk = YbjkInfo{};
    }
    void TearDown() override {
        hisdb_close(db_);
        EXPECT_THAT(scenario_.op().problems(), ::testing::IsEmpty());
    }

    // Replaces a dictionary by the rows given (key, value), in display order.
    void dictionary(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& rows) {
        db::Query q(db_);
        q.set_sql("delete from BM_TYZD00 where ZDMC00=:d");
        q.param("d", name);
        q.exec();
        int order = 0;
        for (const auto& [key, value] : rows) {
            q.set_sql(
                "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00) values (:d, :k, :v, :o)");
            q.param("d", name);
            q.param("k", key);
            q.param("v", value);
            q.param("o", static_cast<double>(++order));
            q.exec();
        }
    }

    void exec(const std::string& sql) { db::exec(db_, sql); }

    // Two settlements of patient 7001 waiting at the desk (80.5 and 19.5),
    // one of patient 7002.
    void waiting_settlements() {
        exec(
            "insert into SST_JSDP_JBXX (XTGZH0, BRID00, CARDNO, GHKSMC, YSXM00, BQMC00, CFXMS0, "
            "HJJE00, JJZFE0, ZHZFE0, GRZFE0) values "
            "('T0002', 7001, 'C-200', '内科', '赵医生', '高血压', 2, 80.5, 40, 20, 20.5), "
            "('T0001', 7001, 'C-100', '外科', '钱医生', '扭伤', 1, 19.5, 0, 10, 9.5), "
            "('T0009', 7002, 'C-900', '儿科', '孙医生', '感冒', 1, 55, 0, 0, 55)");
    }

    // The single value of a select.
    std::string value_of(const std::string& sql) {
        db::Query q(db_);
        q.set_sql(sql);
        q.open();
        return q.eof() ? "<no row>" : q.field(q.column_names().front()).as_string();
    }

    // The day file of a log folder on the fixed date of the scenario.
    std::filesystem::path log_file(const std::string& folder, const std::string& prefix = "") {
        return host_.path() / folder / "202403" / (prefix + "20240305.log");
    }

    // The lines of every file of a log folder on the scenario's date, file by
    // file in name order (the file a line lands in depends on the log name
    // and kind the context holds).
    std::vector<std::string> all_log_lines(const std::string& folder) {
        std::vector<std::filesystem::path> files;
        const std::filesystem::path month = host_.path() / folder / "202403";
        if (std::filesystem::exists(month)) {
            for (const auto& entry : std::filesystem::directory_iterator(month)) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        std::vector<std::string> lines;
        for (const auto& file : files) {
            for (std::string& line : log_lines(file)) lines.push_back(std::move(line));
        }
        return lines;
    }

    // Closes the next insurance message dialog, as the operator would.
    void expect_message_dialog() { scenario_.op().when_shown("TfrmYBJKMessage").click("bt_Close"); }

    std::vector<ui::TranscriptEntry> dialogs_shown() {
        return scenario_.transcript().of_kind(ui::EntryKind::form);
    }
    std::vector<ui::TranscriptEntry> message_boxes() {
        return scenario_.transcript().of_kind(ui::EntryKind::message);
    }

    TempFolder host_;
    HostFolderScope host_scope_{host_.path()};
    ui::TestScenario scenario_;
    hisdb* db_ = nullptr;
};

}  // namespace medtide::testing
