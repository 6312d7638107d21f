// A cashier's desk for the object channels, in-process: an in-memory
// reference HIS, the host object of a running call, a host program folder of
// its own (vendor libraries, the payment log), the virtual clock and a
// scripted operator, and an order whose message fields the test states.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "fake_vendor.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_form.h"
#include "paxtide/hospital/pay_main.h"
#include "paxtide_fixture.h"
#include "ui/test_scenario.h"

namespace paxtide::testing {

namespace fs = std::filesystem;

// Texts the fake libraries answer are GBK, as a vendor's are.
inline std::string gbk(std::string_view utf8) {
    return text::utf8_to_gbk(utf8);
}

// One message field of the order (a BM_ZFRZMX row).
struct Field {
    std::string group;
    std::string key;
    std::string value;
    std::string direction;  // FSLX00: "0" sent, "1"/"2" returned
    int width = 0;          // BWCD00
    std::string description = {};
};

class ChannelDay : public ReferenceHis {
  protected:
    void SetUp() override {
        ReferenceHis::SetUp();
        host_ = fs::temp_directory_path() /
                ("paxtide-channel-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(host_);
        fs::create_directories(host_);
        setenv("PAXTIDE_HOST_DIR", host_.c_str(), 1);
        main_ = std::make_unique<TFrmPayMain>(db_);
        FrmPayMain = main_.get();
        scenario_ = std::make_unique<ui::TestScenario>();
        forms::Virtual_OutParams.clear();

        TJyxx.Log_Open = "Y";
        TJyxx.Log_Title = "医院统一支付平台日志";
        TJyxx.MZZYBZ = "0";
        TJyxx.JFBZ00 = "0";
        TJyxx.ZFFS00 = 24;
        TJyxx.ZFFSMC = "微信扫码";
        TJyxx.JFJE00 = 12.5;
        TJyxx.BRID00 = 100001;
        TJyxx.COMMIT = "N";
        TBrxx.BRXM00 = "陈明";
    }
    void TearDown() override {
        scenario_.reset();
        FrmPayMain = nullptr;
        main_.reset();
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(host_);
        ReferenceHis::TearDown();
    }

    // The order's log header (direction and side from the context) and its
    // message fields, in the order given.
    void order(const std::string& serial, const std::vector<Field>& fields) {
        db::Query q(db_);
        q.set_sql(
            "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JFBZ00, ZFFS00, JFJE00, ZXZTBZ) "
            "values (:s, :b, :m, :j, :f, :a, '0')");
        q.param("s", serial);
        q.param("b", TJyxx.BRID00);
        q.param("m", TJyxx.MZZYBZ);
        q.param("j", TJyxx.JFBZ00);
        q.param("f", TJyxx.ZFFS00);
        q.param("a", TJyxx.JFJE00);
        q.exec();
        int id = 1;
        for (const Field& f : fields) {
            q.set_sql(
                "insert into BM_ZFRZMX (DDLSH0, CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, MXID00, "
                "BWCD00) values (:s, :g, :k, :d, :v, :f, :i, :w)");
            q.param("s", serial);
            q.param("g", f.group);
            q.param("k", f.key);
            q.param("d", f.description.empty() ? f.key : f.description);
            q.param("v", f.value);
            q.param("f", f.direction);
            q.param("i", static_cast<double>(id++));
            q.param("w", static_cast<double>(f.width));
            q.exec();
        }
        db::exec(db_, "COMMIT");
        TJyxx.DDLSH0 = serial;
    }

    // A built fake library placed in the host folder under a file name; the
    // returned handle scripts the same copy the channel will load.
    std::unique_ptr<fake::FakeVendor> install(const std::string& built, const std::string& as,
                                              const std::string& sub_folder = "") {
        const fs::path target = place(std::string(FAKE_VENDOR_DIR) + "/" + built, as, sub_folder);
        return std::make_unique<fake::FakeVendor>(target.string());
    }
    fs::path place(const fs::path& source, const std::string& as,
                   const std::string& sub_folder = "") {
        const fs::path dir = sub_folder.empty() ? host_ : host_ / sub_folder;
        fs::create_directories(dir);
        fs::copy_file(source, dir / as, fs::copy_options::overwrite_existing);
        return dir / as;
    }
    // A file under a library's name that is not a library.
    void place_garbage(const std::string& as, const std::string& sub_folder = "") {
        const fs::path dir = sub_folder.empty() ? host_ : host_ / sub_folder;
        fs::create_directories(dir);
        std::ofstream(dir / as) << "not a library";
    }

    // The payment log of the test's day.
    std::string log() const {
        std::ifstream in(host_ / "医院统一支付平台日志" / "202403" / "Pay20240305.log",
                         std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return text::gbk_to_utf8(s.str());
    }

    std::string header(const std::string& serial, const std::string& column) {
        return scalar("select " + column + " from BM_ZFRZ00 where DDLSH0='" + serial + "'");
    }
    std::string returned(const std::string& serial, const std::string& key) {
        return scalar("select coalesce(JKFHZ0,'') from BM_ZFRZMX where DDLSH0='" + serial +
                      "' and ZDBM00='" + key + "'");
    }

    // Message boxes and questions shown so far, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& e : ui::transcript().entries()) {
            if (e.kind == ui::EntryKind::message || e.kind == ui::EntryKind::question) {
                out.push_back(e.text);
            }
        }
        return out;
    }

    TFrmPayMain& main() { return *main_; }
    ui::TestScenario& scenario() { return *scenario_; }

    fs::path host_;
    std::unique_ptr<TFrmPayMain> main_;
    std::unique_ptr<ui::TestScenario> scenario_;
};

}  // namespace paxtide::testing
