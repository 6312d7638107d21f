// The insurance reference HIS with the insurer and companion libraries
// within reach: each fake library is linked into the host folder (or a
// sub-folder) under its vendor's file name and loaded by the test too, so
// that both load the same copy and the test scripts what the library
// answers. Texts cross the libraries in GBK; the helpers convert.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "common/gbk.h"
#include "db/query.h"
#include "fake_vendor.h"
#include "insurance_fixture.h"
#include "medtide/adapters/vendor_outcome.h"
#include "platform/library.h"

namespace medtide::testing {

class InsurerLibraries : public InsuranceHis {
  protected:
    void SetUp() override {
        InsuranceHis::SetUp();
        q_.set_database(db_);
        upd_.set_database(db_);
        TJkxx.Log_Title = "多点结算交互日志";
    }
    void TearDown() override {
        fakes_.clear();
        InsuranceHis::TearDown();
    }

    // The fake of a library (its Windows name), linked into the host folder
    // or its sub-folder `sub`, loaded for scripting.
    fake::FakeVendor& fake(const std::string& windows_name, const std::string& sub = "") {
        const std::string file = platform::library_file_name(windows_name);
        const std::filesystem::path built = std::filesystem::path(FAKE_VENDOR_DIR) / file;
        std::filesystem::path folder = host_.path();
        if (!sub.empty()) folder /= sub;
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(built, folder / file);
        auto& slot = fakes_[windows_name];
        if (!slot) slot = std::make_unique<fake::FakeVendor>(built.string());
        return *slot;
    }
    // A library under the name that loads but exports none of the entry
    // points. A fake loaded under the same name must be let go first: the
    // loader would hand out the loaded fake for the name.
    void library_without_entry_points(const std::string& windows_name) {
        std::filesystem::copy_file(std::filesystem::path(NO_ENTRY_PAXTIDE_DIR) / "libPaxtide.so",
                                   host_.path() / platform::library_file_name(windows_name));
    }
    // A file under the name that is no library.
    void file_that_does_not_load(const std::string& windows_name) {
        std::ofstream(host_.path() / platform::library_file_name(windows_name)) << "not a library";
    }

    // Whether the library under the name is loaded in the process now.
    bool loaded(const std::string& windows_name) const {
        const std::string path =
            (host_.path() / platform::library_file_name(windows_name)).string();
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) dlclose(handle);
        return handle != nullptr;
    }

    static std::string gbk(std::string_view utf8) { return text::utf8_to_gbk(utf8); }
    static std::string utf8(std::string_view gbk) { return text::gbk_to_utf8(gbk); }

    // One item of an order in the message store.
    void item(const std::string& table, const std::string& order, const char* node,
              const std::string& kind, int id, const std::string& code,
              const std::string& value = "") {
        db::Query q(db_);
        q.set_sql("insert into " + table +
                  " (DDLSH0, JDBM00, FSLX00, MXID00, JKFSBM, JKFSZ0, XML000) values "
                  "(:o, :n, :k, :i, :c, :v, :x)");
        q.param("o", order);
        if (node == nullptr) {
            q.param_null("n");
        } else {
            q.param("n", node);
        }
        q.param("k", kind);
        q.param("i", static_cast<double>(id));
        q.param("c", code);
        q.param("v", value);
        q.param("x", "<" + code + ">" + value + "</" + code + ">");
        q.exec();
    }
    // The value an item returned ("<null>" when none was written).
    std::string returned(const std::string& table, const std::string& order,
                         const std::string& code) {
        db::Query q(db_);
        q.set_sql("select JKFHZ0 from " + table + " where DDLSH0=:o and JKFSBM=:c");
        q.param("o", order);
        q.param("c", code);
        q.open();
        if (q.eof()) return "<no row>";
        return q.field("JKFHZ0").is_null() ? "<null>" : q.field("JKFHZ0").as_string();
    }

    // The outputs an adapter hands to the settlement flow.
    std::string MsgStr, ErrStr;
    text::Counted ReCode, ERRMSG;
    adapters::VendorOutcome outcome() { return {MsgStr, ErrStr, ReCode, ERRMSG}; }

    db::Query q_{nullptr};
    db::Query upd_{nullptr};
    std::map<std::string, std::unique_ptr<fake::FakeVendor>> fakes_;
};

}  // namespace medtide::testing
