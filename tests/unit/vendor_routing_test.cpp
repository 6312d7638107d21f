// Which channel serves an order: the channel code the hospital database names
// or the caller's parameter letter, the success code of each channel, and the
// wristband vendors' display names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paxtide/flows/export_flows.h"
#include "paxtide/flows/vendor_dispatch.h"

namespace {

using paxtide::VendorRoute;

TEST(VendorRouting, ChannelCodeOrLetterSelectsTheChannel) {
    struct Case {
        std::string code, letter;
        VendorRoute route;
    };
    const std::vector<Case> cases = {
        {"YHZF", "", VendorRoute::platform_client},  {"YHPAY", "", VendorRoute::platform_client},
        {"", "y", VendorRoute::platform_client},     {"QROF", "", VendorRoute::vm},
        {"VMPAY", "", VendorRoute::vm},              {"", "M", VendorRoute::vm},
        {"LKWL", "", VendorRoute::lkwl},             {"LKWLPAY", "", VendorRoute::lkwl},
        {"", "p", VendorRoute::lkwl},                {"ZHLDZF", "", VendorRoute::zhldzf},
        {"JKZLPAY", "", VendorRoute::jkzldmf},       {"", "r", VendorRoute::jkzldmf},
        {"YLPAY", "", VendorRoute::yl},              {"", "Q", VendorRoute::yl},
        {"RBZF", "", VendorRoute::rbpay},            {"RBPAY", "", VendorRoute::rbpay},
        {"YJPAY", "", VendorRoute::yjpay},           {"", "J", VendorRoute::yjpay},
        {"BTPAY", "", VendorRoute::btpay},           {"", "t", VendorRoute::btpay},
        // Earlier rows win: a JKZLDMF code with the VM letter goes to VM.
        {"JKZLPAY", "M", VendorRoute::vm},           {"BTPAY", "Y", VendorRoute::platform_client},
        // Letters that name no channel, codes in the wrong case, nothing.
        {"", "B", VendorRoute::undefined},           {"jkzlpay", "", VendorRoute::undefined},
        {"", "", VendorRoute::undefined},            {"AHLEAN", "", VendorRoute::undefined},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paxtide::route_vendor(c.code, c.letter), c.route)
            << "code=" << c.code << " letter=" << c.letter;
    }
}

TEST(VendorRouting, SuccessCodeOfTheNamedChannel) {
    struct Case {
        std::string letter, channel, reply;
        bool success;
    };
    const std::vector<Case> cases = {
        {"Q", "", "00", true},          {"", "YLPAY", "00", true},
        {"", "YHPAY", "000000", true},  {"Y", "", "00", false},
        {"", "VMPAY", "success", true}, {"M", "", "SUCCESS", false},
        {"R", "", "10000", true},       {"", "JKZLPAY", "1", false},
        {"", "LKWL", "1", true},        {"P", "", "10000", false},
        // Later rows win: the JKZLDMF letter with the YL channel wants 10000.
        {"R", "YLPAY", "10000", true},  {"R", "YLPAY", "00", false},
        // A channel without a success code never succeeds, even on an empty reply.
        {"", "BTPAY", "", false},       {"", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paxtide::Get_JK_Result(c.letter, c.channel, c.reply), c.success)
            << c.letter << "/" << c.channel << "/" << c.reply;
    }
}

// The three-pay entry's own table: channel codes only, the reply trimmed and
// compared exactly.
TEST(VendorRouting, ThreePaySuccessCodes) {
    struct Case {
        std::string channel, reply, verdict;
    };
    const std::vector<Case> cases = {
        {"YLPAY", "00", "successful"},      {"YHZF", " 000000 ", "successful"},
        {"YHPAY", "000000", "successful"},  {"QROF", "success", "successful"},
        {"VMPAY", "success", "successful"}, {"VMPAY", "SUCCESS", "failure"},
        {"JKZLPAY", "10000", "successful"}, {"LKWL", "1", "successful"},
        {"LKWLPAY", "1", "successful"},     {"RBPAY", "SUCCESS", "successful"},
        {"RBPAY", "success", "failure"},    {"RBZF", "SUCCESS", "failure"},
        {"BTPAY", "1", "failure"},          {"M", "success", "failure"},
        {"YLPAY", "", "failure"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paxtide::flows::Get_Three_PAY_NBJKBM(c.channel, c.reply), c.verdict)
            << c.channel << "/" << c.reply;
    }
}

TEST(VendorRouting, WristbandVendorNames) {
    EXPECT_EQ(paxtide::Get_JKCJMC("1", "JKZL"), "腕带付床头卡(健康之路)");
    EXPECT_EQ(paxtide::Get_JKCJMC("1", "YHKJ"), "腕带付床头卡(易惠科技)");
    EXPECT_EQ(paxtide::Get_JKCJMC("1", "QROVM"), "");
    EXPECT_EQ(paxtide::Get_JKCJMC("2", "JKZL"), "");
}

}  // namespace
