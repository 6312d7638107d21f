// The side services of the payment library on a ward's day: the wristband
// bedside-card payments and the mobile-insurance messages, through the
// side-service export His_DLL_OtherPublic.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vendor_dispatch_fixture.h"

namespace flows {

class ServiceDay : public VendorDay {
  protected:
    // Builds the default request (inpatient visit 6002 of patient 100001, operator 1002,
    // committing) and overlays `changes` on it before calling His_DLL_OtherPublic. A change with a
    // new name adds an argument, and an empty value is sent as empty rather than dropped.
    hisdesk::CallOutput service(const std::string& type,
                                std::map<std::string, std::string> changes = {}) {
        std::map<std::string, std::string> args = {
            {"PXTDM00", "9.0"},       {"PJKLXBH", type}, {"PMZZYBZ", "1"},      {"PCZY000", "1002"},
            {"PCZYXM0", "护士王五"},  {"PCZYKS0", "21"}, {"PBRID00", "100001"}, {"PZYGHID", "6002"},
            {"PZYHGHH", "ZY2024002"}, {"PJZDH00", "0"},  {"PInData", ""},       {"PCOMMIT", "Y"},
        };
        for (auto& [name, value] : changes) args[name] = value;
        return call("His_DLL_OtherPublic", args);
    }
    void wristband(const std::string& key, const std::string& value) {
        // Every wristband setting goes into the "腕带付床头卡接口参数" dictionary.
        setting(key, value, "腕带付床头卡接口参数");
    }
    // What the vendor returned for a field of an order, as kept.
    std::string returned(const std::string& serial, const std::string& key) {
        // coalesce turns a null returned value into an empty string, so a field the vendor left
        // empty reads the same as one it never returned.
        return scalar("select coalesce(JKFHZ0,'') from BM_ZFRZMX where DDLSH0='" + serial +
                      "' and ZDBM00='" + key + "'");
    }
    std::string side_log(const std::string& title) { return log_file(title, "Pay20240305.log"); }
};

// The wristband bedside cards switched on for admissions.
class WristbandDay : public ServiceDay {
  protected:
    // Runs the base setup first, so the settings land in the prepared database before each test.
    void SetUp() override {
        ServiceDay::SetUp();
        configure();
    }

  public:
    void configure() { wristband("Open_ZY", "Y"); }

  protected:
    void vendor(const std::string& code, const std::string& address) {
        wristband("WDFCTK_CJBM", code);
        wristband("ServerURL", address);
    }
    std::string confirmed(const std::string& serial) {
        // Rolls back the fixture connection's pending work before reading the order's ZXZTBZ flag.
        db::exec(db_, "Rollback");
        return scalar("select ZXZTBZ from ZY_WDFCTK where DDLSH0='" + serial + "'");
    }
    std::string wristband_log() { return side_log("腕带付床头卡交互日志"); }
};

// The mobile-insurance platform switched on for both sides.
inline constexpr const char* kMobileDictionary = "移动医保结算参数";

class MobileDay : public ServiceDay {
  protected:
    void SetUp() override {
        ServiceDay::SetUp();
        configure();
    }

  public:
    void configure() {
        setting("Open_MZ", "Y", kMobileDictionary);
        setting("Open_ZY", "Y", kMobileDictionary);
    }

  protected:
    // Patient 100001's outpatient visit 5001.
    hisdesk::CallOutput visit(const std::string& type,
                              std::map<std::string, std::string> changes = {}) {
        // emplace leaves keys the caller already set alone, so caller changes win. For example,
        // visit("X", {{"PZYGHID","7"}}) keeps 7, while the other keys turn service's inpatient
        // defaults into outpatient visit 5001.
        changes.emplace("PMZZYBZ", "0");
        changes.emplace("PZYGHID", "5001");
        changes.emplace("PZYHGHH", "MZ20240305001");
        changes.emplace("PCZY000", "1001");
        changes.emplace("PCZYXM0", "收费员张三");
        return service(type, changes);
    }
    static std::vector<std::string> keys(const nlohmann::ordered_json& object) {
        std::vector<std::string> out;
        // ordered_json keeps insertion order, so the keys come back in the order the object was
        // built.
        for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
        return out;
    }
    std::string mobile_log() { return side_log("移动医保结算交互日志"); }
};

}  // namespace flows
