// The hospital's day as the payment library sees it: libPaxtide.so loaded by
// file name, an in-memory reference HIS, a host program folder of its own
// (logs, vendor libraries), the virtual clock and a scripted operator.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "db/query.h"
#include "export_table.h"
#include "reference_his.h"
#include "ui/test_scenario.h"

namespace flows {

namespace fs = std::filesystem;

class PaymentDay : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = fs::temp_directory_path() /
                ("paxtide-flow-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(host_);
        fs::create_directories(host_);
        setenv("PAXTIDE_HOST_DIR", host_.c_str(), 1);
        library_ = dlopen(PAXTIDE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        ASSERT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK);
        refhis::install(db_);
        scenario_ = std::make_unique<ui::TestScenario>();
    }
    void TearDown() override {
        scenario_.reset();
        hisdb_close(db_);
        dlclose(library_);
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(host_);
    }

    // Calls an export by name with named arguments (UTF-8; passed as GBK).
    hisdesk::CallOutput call(const std::string& name,
                             std::map<std::string, std::string> values = {},
                             int32_t capacity = 255) {
        const hisdesk::ExportInfo* info = hisdesk::find_export(name);
        EXPECT_NE(info, nullptr) << name;
        hisdesk::CallInput input;
        input.database = db_;
        input.capacity = capacity;
        input.values = std::move(values);
        return info->invoke(dlsym(library_, name.c_str()), *info, input);
    }
    static std::string output(const hisdesk::CallOutput& out, const std::string& name) {
        for (const auto& [n, v] : out.outputs) {
            if (n == name) return v;
        }
        ADD_FAILURE() << "no output " << name;
        return {};
    }

    // A dictionary setting of the payment platform (or another dictionary).
    void setting(const std::string& key, const std::string& value,
                 const std::string& dictionary = "支付统一平台参数") {
        db::Query q(db_);
        q.set_sql("delete from BM_TYZD00 where ZDMC00=:d and BH0000=:k");
        q.param("d", dictionary);
        q.param("k", key);
        q.exec();
        q.set_sql("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00) values (:d, :k, :v, 0)");
        q.param("d", dictionary);
        q.param("k", key);
        q.param("v", value);
        q.exec();
        db::exec(db_, "COMMIT");
    }

    // One value of the first row of a select, as text ("" when no row).
    std::string scalar(const std::string& sql) {
        db::Query q(db_);
        q.set_sql(sql);
        q.open();
        return q.eof() ? "" : q.field(q.column_names().at(0)).as_string();
    }

    // Places a built fake vendor library in the host folder under a file name.
    fs::path install_fake(const std::string& built, const std::string& file_name,
                          const std::string& sub_folder = "") {
        const fs::path dir = sub_folder.empty() ? host_ : host_ / sub_folder;
        fs::create_directories(dir);
        const fs::path target = dir / file_name;
        fs::copy_file(built, target, fs::copy_options::overwrite_existing);
        return target;
    }

    // A day file of the payment log, read back from GBK.
    std::string log_file(const std::string& title, const std::string& day_file) const {
        std::ifstream in(host_ / title / day_file.substr(3, 6) / day_file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return text::gbk_to_utf8(s.str());
    }

    ui::TestScenario& scenario() { return *scenario_; }

    fs::path host_;
    void* library_ = nullptr;
    hisdb* db_ = nullptr;
    std::unique_ptr<ui::TestScenario> scenario_;
};

}  // namespace flows
