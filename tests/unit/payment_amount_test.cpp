// Amounts no cashier could mean: the rule, and the money-moving exports
// refusing them before anything is registered, called as a host calls them
// (a host passes doubles, so NaN and infinities reach the library).
#include "paxtide/context/payment_amount.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "paxtide.h"
#include "paxtide_fixture.h"

namespace paxtide {
namespace {

TEST(PaymentAmount, RefusesWhatNoCashierMeans) {
    struct Case {
        double amount;
        const char* direction;
        const char* refusal;  // a part of the reason; empty: accepted
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The cases pin the bounds. 1000000 itself passes while 1000000.01 fails, and -0.0 counts as
    // zero. A negative amount passes only with direction "1", and there its size is still checked,
    // so -1e308 is over the maximum.
    const std::vector<Case> cases = {
        {12.5, "0", ""},
        {0.1 + 0.2, "0", ""},  // 0.30000000000000004: binary noise, not a third decimal
        {1000000, "0", ""},
        {-12.5, "1", ""},  // a refund may come with either sign
        {12.5, "1", ""},
        {nan, "0", "[NaN]不是有效的金额"},
        {inf, "0", "[Infinity]不是有效的金额"},
        {-inf, "1", "[-Infinity]不是有效的金额"},
        {0, "0", "不能为0"},
        {-0.0, "1", "不能为0"},
        {-12.5, "0", "为负数"},
        {1e20, "0", "超过单笔允许的最大金额[1000000]"},
        {-1e308, "1", "超过单笔允许的最大金额[1000000]"},
        {1000000.01, "0", "超过单笔允许的最大金额"},
        {12.345, "0", "超过两位小数"},
        {0.001, "1", "超过两位小数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + "/" + c.direction);
        const std::string refusal = amount_refusal(c.amount, c.direction, kDefaultMaximumAmount);
        // An empty refusal in a case means the amount must be accepted with an empty reason.
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            // Matching a part lets a case check the value it names, as in [NaN], without fixing
            // the whole sentence.
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
}

TEST(PaymentAmount, MaximumComesFromTheDictionaryOrTheDefault) {
    // ZDJFJE is read trimmed as a number. Blank, non-numeric and negative settings all fall back
    // to the default 1000000, as the "abc" and "-1" rows show.
    for (const auto& [setting, maximum] : std::vector<std::pair<std::string, double>>{
             {"", 1000000}, {"5000", 5000}, {" 200.5 ", 200.5}, {"abc", 1000000}, {"-1", 1000000}}) {
        SCOPED_TRACE(setting);
        TJyxx.ZDJFJE = setting;
        EXPECT_EQ(amount_maximum(), maximum);
    }
    // TJyxx is shared by every test, so the setting is cleared to leave the default maximum for
    // the tests that follow.
    TJyxx.ZDJFJE.clear();
}

using testing::Counted;
using testing::Out;

class AmountsAtTheExports : public testing::ReferenceHis {
  protected:
    // What one export call gives back: its return code and the texts left in its three output
    // buffers, read as UTF-8.
    struct Answer {
        int32_t result;
        std::string serial, code, message;
    };
    // The three money-moving export families with one amount.
    std::vector<std::pair<std::string, Answer>> pay_everywhere(double amount) {
        // The counted arguments are built once and passed to all three calls, so only the amount
        // differs between runs.
        const Counted v("9.0"), side("0"), name("收费员张三"), number("MZ20240305001"),
            direction("0"), method("微信扫码"), code("134567890123456789"), none(""),
            commit("Y");
        std::vector<std::pair<std::string, Answer>> answers;
        // The same three buffers serve every call and are read right after each one, before the
        // next call can reuse them.
        Out a, b, c;
        int32_t r = His_DLL_PayPublic(0, db_, v.get(), side.get(), 4, 1001, name.get(), 12,
                                      100001, 5001, number.get(), direction.get(), 24,
                                      method.get(), amount, 0, 0, code.get(), none.get(),
                                      none.get(), none.get(), none.get(), none.get(), none.get(),
                                      none.get(), commit.get(), a.buffer, 255, b.buffer, 255,
                                      c.buffer, 255);
        answers.push_back({"His_DLL_PayPublic", {r, a.utf8(), b.utf8(), c.utf8()}});
        r = His_QroPayPublic_MZ(0, db_, v.get(), 3, 1001, name.get(), 12, 100001, 5001,
                                number.get(), direction.get(), 24, method.get(), amount, 0, 0,
                                code.get(), none.get(), none.get(), commit.get(), a.buffer, 255,
                                b.buffer, 255, c.buffer, 255);
        answers.push_back({"His_QroPayPublic_MZ", {r, a.utf8(), b.utf8(), c.utf8()}});
        r = His_YN_PayPublic_MZ(0, db_, v.get(), 4, 1001, name.get(), 12, 100001, 5001,
                                number.get(), direction.get(), 24, method.get(), amount, 0, 0,
                                code.get(), none.get(), none.get(), commit.get(), a.buffer, 255,
                                b.buffer, 255, c.buffer, 255);
        answers.push_back({"His_YN_PayPublic_MZ", {r, a.utf8(), b.utf8(), c.utf8()}});
        return answers;
    }
};

TEST_F(AmountsAtTheExports, AreRefusedBeforeAnythingIsRegistered) {
    // Here -1e308 goes with direction "0", so it is refused as negative. In the rule test, with
    // direction "1", the same value was refused as over the maximum.
    const std::vector<std::pair<double, std::string>> amounts = {
        {std::numeric_limits<double>::quiet_NaN(), "不是有效的金额"},
        {std::numeric_limits<double>::infinity(), "不是有效的金额"},
        {1e20, "超过单笔允许的最大金额"},
        {-1e308, "为负数"},
        {-12.5, "为负数"},
        {12.345, "超过两位小数"},
    };
    for (const auto& [amount, reason] : amounts) {
        for (const auto& [name, answer] : pay_everywhere(amount)) {
            SCOPED_TRACE(name + " " + std::to_string(amount));
            // Each family answers 100 with no serial. The code differs: His_QroPayPublic_MZ gives
            // 999999 and the other two give fail.
            EXPECT_EQ(answer.result, 100);
            EXPECT_EQ(answer.serial, "");
            EXPECT_EQ(answer.code, name == "His_QroPayPublic_MZ" ? "999999" : "fail");
            EXPECT_NE(answer.message.find(reason), std::string::npos) << answer.message;
        }
    }
    // None of the eighteen calls (six amounts times three exports) wrote an order header, so each
    // refusal comes before anything is registered.
    EXPECT_EQ(scalar("select count(*) from BM_ZFRZ00"), "0");
}

}  // namespace
}  // namespace paxtide
