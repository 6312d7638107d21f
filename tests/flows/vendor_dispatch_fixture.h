// A cashier's day on the general payment export: the channel the hospital
// database routes each order to, the in-hospital registration and
// confirmation, and what the cashier is told.
#pragma once

#include <map>
#include <string>

#include "platform_client_fixture.h"

namespace flows {

class VendorDay : public PlatformClientDay {
  protected:
    void SetUp() override {
        PlatformClientDay::SetUp();
        // Outpatient payments (interface type 4) go to the channel `route`
        // sets; the JKZLDMF channel answers from its simulation catalogue.
        setting("PAY_Virtual_Open", "Y");
    }

    // Every outpatient payment of interface type 4 goes to channel `code`.
    void route(const std::string& code) {
        db::exec(db_, "delete from BM_ZFQDPZ where JKLXBH=4");
        db::exec(db_, "insert into BM_ZFQDPZ (MZZYBZ, JKLXBH, ZFFS00, JFBZ00, ZFQDBM) values "
                      "('0', 4, 0, NULL, '" + code + "'), ('1', 4, 0, NULL, '" + code + "')");
        db::exec(db_, "COMMIT");
    }

    // An outpatient payment of 12.50 by patient 100001, with the given
    // arguments replaced.
    hisdesk::CallOutput pay(std::map<std::string, std::string> changes = {}) {
        std::map<std::string, std::string> args = {
            {"PXTDM00", "9.0"},         {"PMZZYBZ", "0"},
            {"PJKLXBH", "4"},           {"PCZY000", "1001"},
            {"PCZYXM0", "收费员张三"},  {"pCZYKS0", "12"},
            {"PBRID00", "100001"},      {"PZYGHID", "5001"},
            {"PZYHGHH", "MZ20240305001"}, {"PJFBZ00", "0"},
            {"PZFFS00", "24"},          {"PZFFSMC", "微信扫码"},
            {"PJFJE00", "12.5"},        {"PJZDH00", "0"},
            {"PYJDH00", "0"},           {"PFKTM00", "134567890123456789"},
            {"PTKDDH0", ""},            {"PPJXH00", ""},
            {"PZPKHYH", ""},            {"PZPDWMC", ""},
            {"PZPH000", ""},            {"PXTCSZ0", ""},
            {"pInData", ""},            {"PCOMMIT", "Y"},
        };
        for (auto& [name, value] : changes) args[name] = value;
        return call("His_DLL_PayPublic", args);
    }

    // The same patient's refund of order `paid`.
    hisdesk::CallOutput refund(const std::string& paid,
                               std::map<std::string, std::string> changes = {}) {
        changes.emplace("PJFBZ00", "1");
        changes.emplace("PTKDDH0", paid);
        changes.emplace("PFKTM00", "");
        return pay(changes);
    }

    // Orders of the payment log that reached the database for good.
    int committed_orders() {
        db::exec(db_, "Rollback");
        return count("BM_ZFRZ00");
    }
};

}  // namespace flows
