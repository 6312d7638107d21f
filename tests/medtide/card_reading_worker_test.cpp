// The asynchronous card reading of interface 20005, through the settlement
// export: the call returns while the worker reads, the worker tells the
// host's form when it is done, and what the host does meanwhile neither
// disturbs the reading nor reaches the library it holds.
#include "medtide/adapters/sic/card_reading_worker.h"

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "common/gbk.h"
#include "insurer_fixture.h"
#include "medtide.h"
#include "medtide/adapters/sic/sic_client.h"
#include "platform/window_message.h"

namespace medtide {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace sic = adapters::sic;

// One window message as the receiver got it. The defaulted == lets ElementsAre compare whole
// records.
struct Posted {
    std::uintptr_t window;
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
    friend bool operator==(const Posted&, const Posted&) = default;
};

class AsyncCardReading : public testing::InsurerLibraries {
  protected:
    void SetUp() override {
        InsurerLibraries::SetUp();
        // Logging is turned on so the test can check that the user password reaches the library
        // but never a log line.
        dictionary("多点结算接口参数", {{"Log_Open", "Y"}, {"userpw", "pw-secret-1"}});
        // The worker posts from its own thread, so posts are collected under mutex_. The receiver
        // that was there before is kept for TearDown.
        previous_ = platform::set_window_message_receiver(
            [this](std::uintptr_t w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
                std::lock_guard lock(mutex_);
                posted_.push_back({w, m, wp, lp});
            });
    }
    void TearDown() override {
        // The worker reads the clock and the host folder of this test.
        EXPECT_TRUE(sic::TYHDDJSDK_Thead_dll::wait(std::chrono::seconds(10)));
        // The receiver is restored only after the worker has finished, so a late post still lands
        // here.
        platform::set_window_message_receiver(std::move(previous_));
        InsurerLibraries::TearDown();
    }

    // Interface 20005 takes a fee category. MainFormHandle 4711 is the window the worker posts to.
    // The version is a counted text: a length of 3, then "5.0".
    int32_t read_card(const std::string& fee_category = "3") {
        const std::string in = gbk("<JKLXBH>20005</JKLXBH><MZZYBZ>0</MZZYBZ><FBBH00>" +
                                   fee_category + "</FBBH00><CZYXM0>收费员张三</CZYXM0>");
        const std::string other = "<MainFormHandle>4711</MainFormHandle>";
        const unsigned char version[] = {3, '5', '.', '0'};
        return His_YBJSJK_Interface_Public(7, db_, version, in.c_str(), other.c_str(), ddlsh_, 255,
                                           code_, 255, msg_, 255);
    }
    std::string message() const {
        // msg_ is counted: byte 0 holds the length and the GBK text follows it.
        return text::gbk_to_utf8(std::string(reinterpret_cast<const char*>(msg_ + 1), msg_[0]));
    }
    std::vector<Posted> posted() {
        std::lock_guard lock(mutex_);
        return posted_;
    }

    unsigned char ddlsh_[256] = {}, code_[256] = {}, msg_[256] = {};
    std::mutex mutex_;
    std::vector<Posted> posted_;
    platform::WindowMessageReceiver previous_;
};

TEST_F(AsyncCardReading, CallReturnsWhileTheCardIsReadAndTheFormHearsWhenItIsDone) {
    auto& library = fake("SicClient.dll");
    std::promise<void> card_inserted;
    std::shared_future<void> inserted = card_inserted.get_future().share();
    // The fake blocks until the promise is set, which holds the reading in progress for as long as
    // the test needs.
    library.on_call("ykt_readcard_dev_info", [inserted](const std::string&) { inserted.wait(); });
    // A card reply longer than any short text: the worker reads it whole.
    std::string reply = R"({"pCardno":"C001","pName":"陈明","pad":")";
    reply += std::string(20000, 'p') + "\"}";
    library.reply("ykt_readcard_dev_info", gbk(reply), 0);

    // Here -1 means the reading was started: the worker is still running.
    EXPECT_EQ(read_card(), -1);
    EXPECT_TRUE(sic::TYHDDJSDK_Thead_dll::last().running);

    // Meanwhile the host calls again: the reading stays the worker's.
    EXPECT_EQ(read_card(), 0);
    EXPECT_EQ(message(), "多点结算异步读卡正在进行,请等待读卡结束后再试!");
    std::string answer, why;
    EXPECT_EQ(sic::Exe_sicTrans("{}", answer, why), "-1");
    EXPECT_EQ(why, sic::kReadingInProgress);
    EXPECT_EQ(library.calls("sicTrans"), 0);
    EXPECT_TRUE(posted().empty());

    card_inserted.set_value();
    ASSERT_TRUE(sic::TYHDDJSDK_Thead_dll::wait(std::chrono::seconds(10)));
    // Message 2029 goes to window 4711 with wparam 1 and lparam equal to the reading's status, 0.
    EXPECT_THAT(posted(), ElementsAre(Posted{4711, 2029, 1, 0}));
    const sic::AsyncCardReading last = sic::TYHDDJSDK_Thead_dll::last();
    EXPECT_FALSE(last.running);
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(last.reply, reply);
    EXPECT_THAT(utf8(library.request("ykt_readcard_dev_info")),
                HasSubstr("\"userpw\":\"pw-secret-1\""));
    // After the reading has ended, the flag is clear and sicTrans reaches the library again.
    EXPECT_FALSE(sic::sic_reading_in_progress());

    // The library is free again once the form has heard.
    library.reply("sicTrans", R"({"retCode":"0000"})", 0);
    EXPECT_EQ(sic::Exe_sicTrans("{}", answer, why), "0000");

    const auto lines = all_log_lines("多点结算交互日志");
    EXPECT_THAT(lines, Contains(HasSubstr("多点结算.异步读卡.独立进程.开始")));
    EXPECT_THAT(lines, Contains(HasSubstr("异步读卡.返回状态:[0]")));
    for (const std::string& line : lines)
        EXPECT_THAT(line, ::testing::Not(HasSubstr("pw-secret-1")));
}

TEST_F(AsyncCardReading, ReaderThatFailsIsReportedToTheFormToo) {
    EXPECT_EQ(read_card(), -1);  // no library in the folder
    ASSERT_TRUE(sic::TYHDDJSDK_Thead_dll::wait(std::chrono::seconds(10)));
    // A failed reading is still posted, with lparam -1 as its status.
    EXPECT_THAT(posted(), ElementsAre(Posted{4711, 2029, 1, -1}));
    EXPECT_EQ(sic::TYHDDJSDK_Thead_dll::last().message,
              "多点结算读卡异常:在应用程序目录下未找到:libSicClient.so");

    library_without_entry_points("SicClient.dll");
    EXPECT_EQ(read_card(), -1);
    ASSERT_TRUE(sic::TYHDDJSDK_Thead_dll::wait(std::chrono::seconds(10)));
    EXPECT_THAT(sic::TYHDDJSDK_Thead_dll::last().message, HasSubstr("ykt_readcard_dev_info"));
    // Each reading posts exactly once, so two readings give two posts.
    EXPECT_EQ(posted().size(), 2u);
}

// Fee category "1" returns 0 without starting a reading: the reading number is unchanged, the
// library is not called and nothing is posted.
TEST_F(AsyncCardReading, OnlyTheInsuredReadAheadOfTheSettlement) {
    auto& library = fake("SicClient.dll");
    const auto before = sic::TYHDDJSDK_Thead_dll::last().number;
    EXPECT_EQ(read_card("1"), 0);
    EXPECT_EQ(sic::TYHDDJSDK_Thead_dll::last().number, before);
    EXPECT_EQ(library.calls("ykt_readcard_dev_info"), 0);
    EXPECT_TRUE(posted().empty());
}

}  // namespace
}  // namespace medtide
