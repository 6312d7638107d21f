#include "paxtide/context/pay_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/day_log.h"
#include "common/gbk.h"
#include "paxtide/context/transaction_context.h"
#include "platform/clock.h"

namespace paxtide {
namespace {

namespace fs = std::filesystem;

class PayLog : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = fs::temp_directory_path() / ("paxtide-log-" + std::to_string(::getpid()));
        fs::remove_all(host_);
        fs::create_directories(host_);
        setenv("PAXTIDE_HOST_DIR", host_.c_str(), 1);
        platform::set_clock(&clock_);
        TJyxx = PJYXX00{};
        TJyxx.Log_Open = "Y";
    }
    void TearDown() override {
        platform::set_clock(nullptr);
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(host_);
    }
    // The raw bytes of a day file.
    std::string read(const fs::path& relative) const {
        std::ifstream in(host_ / relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Descriptors of this process open on a day file.
    int open_on(const fs::path& relative) const {
        const fs::path file = fs::canonical(host_ / relative);
        int n = 0;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(fd.path(), ec) == file) ++n;
        }
        return n;
    }

    fs::path host_;
    platform::FixedClock clock_{platform::DateTime{2024, 3, 5, 9, 7, 31, 42}};
};

TEST_F(PayLog, TimestampedGbkLinesUnderTitleMonthAndDay) {
    WriteNonTaxLog("▼----支付请求----", "");
    WriteNonTaxLog("第一行\r\n第二行", "福建预交金统一平台日志");
    WriteNonTaxLog("plain", "", "N");
    EXPECT_EQ(read("医院统一支付平台日志/202403/Pay20240305.log"),
              text::utf8_to_gbk("<2024-03-05 09:07:31:042>:▼----支付请求----\r\nplain\r\n"));
    EXPECT_EQ(read("福建预交金统一平台日志/202403/Pay20240305.log"),
              text::utf8_to_gbk("<2024-03-05 09:07:31:042>:第一行\r\n第二行\r\n"));
}

TEST_F(PayLog, NewDayAndNewMonthStartNewFiles) {
    clock_.set({2024, 3, 31, 23, 59, 59, 999});
    WriteNonTaxLog("march", "");
    clock_.advance(std::chrono::milliseconds(1));
    WriteNonTaxLog("april", "");
    EXPECT_EQ(read("医院统一支付平台日志/202403/Pay20240331.log"),
              "<2024-03-31 23:59:59:999>:march\r\n");
    EXPECT_EQ(read("医院统一支付平台日志/202404/Pay20240401.log"),
              "<2024-04-01 00:00:00:000>:april\r\n");
}

TEST_F(PayLog, AFolderRemovedWhileTheHostRunsIsMadeAgain) {
    WriteNonTaxLog("before", "");
    fs::remove_all(host_ / "医院统一支付平台日志");
    WriteNonTaxLog("after", "");
    EXPECT_EQ(read("医院统一支付平台日志/202403/Pay20240305.log"),
              "<2024-03-05 09:07:31:042>:after\r\n");
}

// Within a call the day file is opened once and kept for the call's lines;
// a new day in the middle of the call goes to the new day's file. Nothing
// stays open once the call is over.
TEST_F(PayLog, ACallOpensItsDayFileOnceAndClosesItAtTheEnd) {
    const fs::path today = "医院统一支付平台日志/202403/Pay20240305.log";
    const fs::path tomorrow = "医院统一支付平台日志/202403/Pay20240306.log";
    {
        common::DayLogScope call;
        WriteNonTaxLog("first", "");
        WriteNonTaxLog("second", "");
        EXPECT_EQ(open_on(today), 1);
        clock_.set({2024, 3, 6, 0, 0, 1, 0});
        WriteNonTaxLog("next day", "");
        EXPECT_EQ(open_on(today), 1);
        EXPECT_EQ(open_on(tomorrow), 1);
    }
    EXPECT_EQ(open_on(today), 0);
    EXPECT_EQ(open_on(tomorrow), 0);
    EXPECT_EQ(read(today), "<2024-03-05 09:07:31:042>:first\r\n<2024-03-05 09:07:31:042>:second\r\n");
    EXPECT_EQ(read(tomorrow), "<2024-03-06 00:00:01:000>:next day\r\n");
}

// A host killed in the middle of a call keeps every line the call wrote:
// nothing waits in the process for the file to be closed.
TEST_F(PayLog, LinesOfACallSurviveAHostKilledBeforeItEnds) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        common::DayLogScope call;
        WriteNonTaxLog("支付成功", "");
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read("医院统一支付平台日志/202403/Pay20240305.log"),
              text::utf8_to_gbk("<2024-03-05 09:07:31:042>:支付成功\r\n"));
}

TEST_F(PayLog, OnlyTheExactSwitchValueLogs) {
    for (const char* off : {"y", " Y", "N", "", "YES"}) {
        TJyxx.Log_Open = off;
        WriteNonTaxLog("never", "");
    }
    EXPECT_FALSE(fs::exists(host_ / "医院统一支付平台日志"));
}

TEST_F(PayLog, AnUnwritableFolderIsSilent) {
    // A file where the title folder should be: nothing can be created.
    std::ofstream(host_ / "医院统一支付平台日志") << "in the way";
    WriteNonTaxLog("lost", "");
    setenv("PAXTIDE_HOST_DIR", "/nonexistent/host/dir", 1);
    WriteNonTaxLog("lost", "");
    EXPECT_EQ(read("医院统一支付平台日志"), "in the way");
}

}  // namespace
}  // namespace paxtide
