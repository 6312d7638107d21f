// The mobile-insurance messages of a visit or an admission through the
// platform client: the settlement push, the drug-pickup push and the
// insurance e-card authorisation, with the client set up first each time.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "side_services_fixture.h"

namespace flows {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using Json = nlohmann::ordered_json;

// Replies are taken in call order: the first answers the set-up, the second the push.
TEST_F(MobileDay, SettlementPushOfAnInsuredVisit) {
    reply(accepted("设置成功"));
    reply(accepted("推送成功"));
    const auto out = visit("1000");
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(output(out, "FReCode"), "true");
    // Set-up and push are each exactly one call.
    ASSERT_EQ(calls(), 2);
    // Set up with the outpatient pair; notes emptied.
    EXPECT_EQ(request(0), R"({"transType":"hop.trade.setinfo","param":{"serveraddr":)"
                          R"("http://127.0.0.1:18080/mobile","appid":"YDMZ0001",)"
                          R"("appsecret":"demo-mz-secret-change-me"},"notes":""})");
    const Json push = Json::parse(request(1));
    // The top-level members appear in name order, with sign and signType among them, unlike the
    // unsigned set-up request.
    EXPECT_THAT(keys(push), ElementsAre("appId", "encryptType", "param", "sign", "signType",
                                        "timestamp", "transType"));
    EXPECT_EQ(push["appId"], "YDMZ0001");
    EXPECT_EQ(push["transType"], "hop.mmpay.msg.push");
    // Only the last four digits are left free; the date and hour are fixed.
    EXPECT_THAT(push["timestamp"].get<std::string>(), MatchesRegex("2024030509[0-9]{4}"));
    const Json expected = Json::parse(
        R"({"idNo":"350102198005120011","contactNumber":"13800000001",)"
        R"("recipeTime":"20240305091230","voucherNo":"5001","applyDepaName":"内科门诊",)"
        R"("cardNo":"YB35010000001","cardType":"01","fee":"128.5","applyDoctorName":"王医生",)"
        R"("hisCustId":"100001","orgCode":"MZ20240305001","userNo":"1001","feeType":"01",)"
        R"("userName":"陈明","execDepaName":"内科门诊"})");
    EXPECT_EQ(push["param"], expected);
    EXPECT_EQ(push["param"].dump(), expected.dump()) << "members in the platform's order";
    const std::string log = mobile_log();
    EXPECT_THAT(log,
                HasSubstr("▼---------------------------------门诊.移动结算推送接口.设置服务.开始"
                          "---------------------------------"));
    EXPECT_THAT(log, HasSubstr("respCode:[000000] respMsg:[推送成功]"));
    // The app secret is sent in the set-up but must never be written to the log.
    EXPECT_THAT(log, Not(HasSubstr("demo-mz-secret-change-me")));
}

TEST_F(MobileDay, UninsuredVisitPaysByCardAndAnUnknownVisitIsNotPushed) {
    // With YBKH00 at '0' the patient is uninsured, so the push carries the KM card and feeType
    // "00" instead of the insurance card and "01".
    db::exec(db_, "update BM_BRXXB0 set YBKH00='0' where BRID00=100001");
    db::exec(db_, "COMMIT");
    reply(accepted());
    reply(accepted());
    EXPECT_EQ(visit("1000").result, 1);
    const Json push = Json::parse(request(1));
    EXPECT_EQ(push["param"]["cardNo"], "KM0100001");
    EXPECT_EQ(push["param"]["feeType"], "00");

    // A fresh client for the second visit, so only its own requests are counted.
    client().reset();
    reply(accepted());
    // Visit 9999 has no registration: the set-up is sent, but the push is skipped and FReCode is
    // "false".
    const auto out = visit("1000", {{"PZYGHID", "9999"}});
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(output(out, "FReCode"), "false");
    EXPECT_EQ(calls(), 1) << "set up, nothing pushed";
    EXPECT_THAT(mobile_log(), HasSubstr("移动结算推送接口.未找到有效的挂号信息!"));
}

TEST_F(MobileDay, AdmissionPushSendsTheHospitalsOwnMessage) {
    reply(accepted());
    reply(accepted());
    EXPECT_EQ(service("1000").result, 1);
    EXPECT_THAT(request(0),
                HasSubstr(R"("appid":"YDZY0001","appsecret":"demo-zy-secret-change-me")"));
    // The admission push is a fixed text with no appId, timestamp or sign, and its "msg" is empty.
    EXPECT_EQ(request(1),
              R"({"transType":"hop.mmpay.msg.push","param":{"hisCustId":"100001",)"
              R"("admissionId":"6002","inpatientNo":"ZY2024002","userName":"陈明",)"
              R"("idNo":"350102198005120011","cardNo":"YB35010000001","fee":"300","msg":""}})");
}

TEST_F(MobileDay, RefusedPushSaysWhatThePlatformSaid) {
    reply(accepted());
    // The platform's refusal code and message must appear in the log word for word.
    reply(R"({"respCode":"300002","respMsg":"结算单不存在"})");
    const auto out = visit("1000");
    EXPECT_EQ(out.result, 0);
    EXPECT_THAT(mobile_log(),
                HasSubstr("移动结算推送接口.调用libpayclient.so消息推送失败！错误码:300002 "
                          "错误信息:结算单不存在"));
}

TEST_F(MobileDay, DrugPickupPush) {
    // With QYXSTSKQ on, entry "1002" sends the drug-pickup push instead of the settlement push.
    setting("QYXSTSKQ", "Y", kMobileDictionary);
    reply(accepted());
    reply(accepted());
    // An admission's push is sent empty; the client's answer decides.
    EXPECT_EQ(service("1002").result, 1);
    // The admission's push text is empty, yet it is still sent, and the result follows the
    // client's reply.
    EXPECT_EQ(request(1), "");

    client().reset();
    reply(accepted());
    reply(accepted());
    EXPECT_EQ(visit("1002").result, 1);
    const Json push = Json::parse(request(1));
    EXPECT_EQ(push["transType"], "hop.mmpay.push.drug");
    // Both voucherNo and hisReceiptNo carry the prescription serial that the log shows as CFLSH0.
    EXPECT_EQ(push["param"]["voucherNo"], "ZZ202403050007");
    EXPECT_EQ(push["param"]["hisReceiptNo"], "ZZ202403050007");
    EXPECT_EQ(push["param"]["drugState"], "succ");
    EXPECT_EQ(push["param"]["recipeTime"], "20240305091230");
    EXPECT_THAT(mobile_log(), HasSubstr(" CFLSH0=ZZ202403050007"));
}

TEST_F(MobileDay, ECardAuthorisationNamesTheHospitalCard) {
    struct Case {
        std::string what, reply, card;
    };
    // The holder may come back as an object or as JSON inside a string. Either way, FDDLSH0
    // returns the hospital's own IC card, not the cardNo the platform sent.
    const std::vector<Case> cases = {
        {"holder as an object",
         R"({"respCode":"000000","respMsg":"授权成功","data":{"idType":"01",)"
         R"("idNo":"350102198005120011","userName":"陈明","cardNo":"350102198005120011"}})",
         "IC0100001"},
        {"holder as a text",
         R"({"respCode":"000000","respMsg":"授权成功","data":"{\"cardNo\":\"KM0100002\"}"})",
         "IC0100002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client().reset();
        reply(accepted());
        reply(c.reply);
        const auto out = visit("1001");
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(output(out, "FDDLSH0"), c.card);
        EXPECT_EQ(output(out, "FReCode"), "000000");
        EXPECT_EQ(output(out, "FERRMSG"), "授权成功");
    }
    // request(1) here is the authorisation sent in the last case.
    const Json request1 = Json::parse(request(1));
    EXPECT_EQ(request1["transType"], "hop.esccard.auth.qr");
    EXPECT_THAT(keys(request1["param"]),
                ElementsAre("outAuthorizeNo", "outAuthorizeTime", "operatorId", "operatorName",
                            "treatmentCode"));
    // The authorisation number is the same value as its time.
    EXPECT_EQ(request1["param"]["outAuthorizeNo"], request1["param"]["outAuthorizeTime"]);
    EXPECT_EQ(request1["param"]["operatorId"], "1001");
    EXPECT_EQ(request1["param"]["treatmentCode"], "000000");
    EXPECT_FALSE(request1.contains("notes")) << "an outpatient's request has no notes";

    // A refusal names no holder: nothing of the last patient is kept.
    client().reset();
    reply(accepted());
    reply(R"({"respCode":"100001","respMsg":"用户拒绝授权"})");
    const auto out = visit("1001");
    EXPECT_EQ(out.result, 0);
    // The refusal leaves FDDLSH0 empty instead of keeping the card from the previous case.
    EXPECT_EQ(output(out, "FDDLSH0"), "");
    EXPECT_EQ(output(out, "FERRMSG"),
              "调用libpayclient.so移动结算获取卡号失败！错误码:100001 错误信息:用户拒绝授权");
    EXPECT_THAT(mobile_log(), HasSubstr("respCode(返回码):[100001] respMsg(返回信息):[用户拒绝授权]"
                                        " idType(证件类型):[] idNo(证件号):[]"));
}

TEST_F(MobileDay, ClientMissingOrSetUpRefused) {
    // No client has been installed yet, so the missing-library box appears and is acknowledged.
    scenario().op().acknowledge("未找到libpayclient.so");
    auto out = visit("1001");
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(output(out, "FERRMSG"), "未找到libpayclient.so请拷贝该文件到应用程序目录下！");
    EXPECT_EQ(plain_messages().size(), 1u);

    // Queuing a reply installs the client; the refused set-up returns FReCode "-1" and nothing
    // further is sent.
    reply(R"({"respCode":"100009","respMsg":"appid无效"})");
    out = visit("1001");
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(output(out, "FReCode"), "-1");
    EXPECT_EQ(output(out, "FERRMSG"),
              "调用libpayclient.so设置服务失败！错误码:100009 错误信息:appid无效");
    EXPECT_EQ(calls(), 1);
}

}  // namespace
}  // namespace flows
