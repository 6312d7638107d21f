// The bank terminal's library at a cashier's desk: missing, broken or
// without its entry point the operator is told and the terminal is never
// driven; present, it is handed the two fixed-width records exactly as the
// terminal expects them, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "paxtide/channels/mispos/mispos_terminal.h"

namespace paxtide::testing {
namespace {

class BankTerminal : public ChannelDay {
  protected:
    void SetUp() override {
        ChannelDay::SetUp();
        std::memset(&PosIn, 0, sizeof PosIn);
        std::memset(&PosOut, 0, sizeof PosOut);
    }

    // The payment message dialogs shown so far: caption and message.
    std::vector<std::pair<std::string, std::string>> dialogs() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const ui::TranscriptEntry& e : scenario().transcript().entries()) {
            if (e.kind == ui::EntryKind::form && e.form == "TfrmPayMessage") {
                out.emplace_back(e.caption, e.texts.at("MemoMsg"));
            }
        }
        return out;
    }

    static std::string hex(const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 0x0f];
        }
        return out;
    }

    const std::string file_ = "libMisPos.so";
    std::unique_ptr<fake::FakeVendor> terminal_;
};

template <std::size_t N>
void put(char (&field)[N], const std::string& value) {
    std::memcpy(field, value.data(), std::min(N, value.size()));
}

TEST_F(BankTerminal, LibraryThatCannotBeCalledIsReportedAndNeverDriven) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}, "未找到" + file_ + "请拷贝该文件到应用程序目录下！"},
        {"not a library", [this] { place_garbage(file_); },
         "不能加载" + file_ + ",请确认DLL是否正确!"},
        {"no BankTrans", [this] { install("libMisPos_noentry.so", file_); },
         "不能加载" + file_ + ",请确认DLL是否正确!"},
        {"terminal library fails inside",
         [this] {
             terminal_ = install("libMisPos.so", file_);
             terminal_->reply("BankTrans", "!throw");
         },
         "执行" + file_ + "异常！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        terminal_.reset();
        std::filesystem::remove(host_ / file_);
        c.arrange();
        scenario().op().when_shown("TfrmPayMessage").click("bt_Close");
        EXPECT_EQ(channels::Exe_MisPos_Dll(PosIn, PosOut), channels::kMisPosNotCalled);
        ASSERT_FALSE(dialogs().empty());
        EXPECT_EQ(dialogs().back(), std::make_pair(std::string("调用MisPos.dll失败!"), c.message));
    }
    EXPECT_EQ(dialogs().size(), cases.size());
    EXPECT_NE(log().find("libMisPos.so: undefined symbol: BankTrans"), std::string::npos)
        << "the loader's words";
}

TEST_F(BankTerminal, RecordsReachTheTerminalByteForByte) {
    auto terminal = install("libMisPos.so", file_);
    // The terminal answers "00" (approved) with its card number, and 0.
    terminal->reply("BankTrans", hex("00") + hex("6222020200112233445"), 0);

    put(PosIn.posid, "POS-07");
    put(PosIn.operid, "1001");
    put(PosIn.trans, "20");
    put(PosIn.amount, "000000001250");
    put(PosIn.old_date, "20240305");
    put(PosIn.old_reference, "02");
    put(PosIn.old_trace, "000123");
    put(PosIn.bussinessno, gbk("业务流水号"));
    put(PosIn.payno, "01");
    put(PosIn.authCode, "134567890123456789");
    put(PosIn.lrc, "111");
    EXPECT_EQ(channels::Exe_MisPos_Dll(PosIn, PosOut), 0);

    // The record as the terminal reads it: fixed offsets, no separators,
    // every field shorter than its width padded with zero bytes.
    std::string expected(165, '\0');
    const auto at = [&](std::size_t offset, const std::string& value) {
        expected.replace(offset, value.size(), value);
    };
    at(0, "POS-07");
    at(20, "1001");
    at(40, "20");
    at(42, "000000001250");
    at(54, "20240305");
    at(62, "02");
    at(74, "000123");
    at(80, gbk("业务流水号"));
    at(110, "01");
    at(112, "134567890123456789");
    at(162, "111");
    ASSERT_EQ(terminal->calls("BankTrans"), 1);
    EXPECT_EQ(terminal->request("BankTrans"), hex(expected));
    // What the terminal wrote went into the output record's first fields.
    EXPECT_EQ(std::string(PosOut.resp_code, 2), "00");
    EXPECT_EQ(std::string(PosOut.card_no, 19), "6222020200112233445");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_NE(log().find("结束调用[libMisPos.so] DLL方法:[BankTrans] 返回值:[0]"),
              std::string::npos);
}

TEST(BankTerminalAmount, CentsAreWrittenAsYuan) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"000000012345", "123.45"}, {"", "0"}, {"1", "0.01"}, {"100", "1.00"},
        {"000000000000", "0.00"},   {"999999999999", "9999999999.99"},
    };
    for (const auto& [cents, yuan] : cases) {
        EXPECT_EQ(channels::POS_OutAmountFormat(cents), yuan) << cents;
    }
}

// The ZHLDZF channel never drives the terminal: a payment routed to it is
// refused in words, whatever the terminal would have said.
TEST_F(BankTerminal, ZhldzfPaymentIsRefusedWithoutATerminalCall) {
    auto terminal = install("libMisPos.so", file_);
    terminal->otherwise("BankTrans", hex("00"), 0);
    text::Counted code, message;
    std::string reply = "stale";
    EXPECT_FALSE(channels::Exe_ZHLDZF_PAY(main().QryTemp01, main().QryTemp02, main().QryTemp03,
                                          "20240305100001", code, message, reply));
    EXPECT_EQ(terminal->calls("BankTrans"), 0);
    EXPECT_EQ(code.str(), "");
    EXPECT_EQ(reply, "");
    EXPECT_NE(message.str().find("[ZHLDZF]在本版本中不可用"), std::string::npos) << message.str();
    EXPECT_NE(message.str().find("未发生任何交易"), std::string::npos);
}

}  // namespace
}  // namespace paxtide::testing
