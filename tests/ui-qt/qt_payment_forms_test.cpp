// The payment library's polling form and waiting form under the Qt renderer,
// in real time, against the same script under the headless renderer; and the
// screenshot mode: every form rendered to PNG (QWidget::grab) for people to
// look at, in ${build}/artifacts/screenshots (which CI keeps), or in the
// folder PAX_SCREENSHOT_DIR names (docs/screenshots, to refresh those).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/message_dialog.h"
#include "common/ybjk_message_dialog.h"
#include "paxtide/context/pay_interface.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/ahlean_waiting_form.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/forms/plain_waiting_form.h"
#include "paxtide/forms/polling_form.h"
#include "qt_fixture.h"
#include "ui/prompts.h"
#include "ui/test_scenario.h"

namespace ui::qt::testing {
namespace {

namespace fs = std::filesystem;
namespace channels = paxtide::channels;
using paxtide::forms::TFrm_ShowWaiting_new;
using paxtide::forms::TFrmPayWaiting;
using ::testing::IsEmpty;

// Order queries answer the statuses given in turn (the last repeats); a pay
// runs as the AHLEAN channel's does, marking its start and end.
class ScriptedChannel : public channels::IPayInterface {
  public:
    explicit ScriptedChannel(std::vector<int> statuses) : statuses_(std::move(statuses)) {}
    bool pay(std::string_view, text::Counted&, std::string&, text::Counted&) override {
        ++pays;
        // The flag is "1" before and "2" after a 50 ms pause, so the waiting form can see the
        // payment running and then ended.
        channels::set_beginEndFlag("1");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        channels::set_beginEndFlag("2");
        return true;
    }
    int payQuery(std::string_view, int n, std::vector<std::string>& lines) override {
        ++calls;
        // Each query adds a numbered line, and those lines end up in the memo compared across
        // renderers.
        lines.push_back("查询" + std::to_string(n));
        // calls is 1-based once incremented, and the index is clamped to the last status. For
        // statuses {A, B}, the queries return A, B, B, B, and so on.
        return statuses_[std::min<std::size_t>(calls - 1, statuses_.size() - 1)];
    }
    int payQueryLast(std::string_view) override { return 0; }
    void get_AnalogData(int, std::string&) override {}
    void test() override {}
    bool SignIn(std::string&) override { return false; }
    int calls = 0;
    int pays = 0;

  private:
    std::vector<int> statuses_;
};

struct PollOutcome {
    ModalResult result = mrNone;
    int queries = 0;
    int calls = 0;
    std::vector<std::string> memo;
    std::vector<ModalResult> answers;  // of the questions asked
};

class QtPaymentForms : public QtHost {
  protected:
    void SetUp() override {
        QtHost::SetUp();
        host_ = fs::temp_directory_path() / ("ui-qt-host-" + std::to_string(::getpid()));
        fs::create_directories(host_);
        setenv("PAXTIDE_HOST_DIR", host_.c_str(), 1);
        // Logging is switched off for these runs.
        paxtide::TJyxx.Log_Open = "N";
        // Cancelling is allowed at once.
        paxtide::TJyxx.DDCXQXDDSJ = "0";
        // Reset so that no earlier test's end flag is seen.
        channels::set_beginEndFlag("0");
    }
    void TearDown() override {
        unsetenv("PAXTIDE_HOST_DIR");
        fs::remove_all(host_);
        QtHost::TearDown();
    }

    // Shows a payment waiting form with fixed order fields and the scripted channel. It returns
    // the modal result, query count, memo lines, channel calls and the answers recorded for
    // questions.
    static PollOutcome poll(std::vector<int> statuses) {
        auto channel = std::make_shared<ScriptedChannel>(std::move(statuses));
        TFrmPayWaiting form;
        form.set_Pay_JYCX_ZFQDBM("YJPAY");
        form.set_Pay_JYCX_MZZYBZ("0");
        form.set_Pay_JYCX_JFBZ00("0");
        form.set_Pay_JYCX_ZFFSMC("微信扫码");
        form.set_Pay_JYCX_BRXM00("陈明");
        form.set_Pay_JYCX_JYJE00("12.50");
        form.set_Pay_JYCX_FKTM00("134567890123456789");
        form.set_Pay_JYCX_PTDDH0("PT01");
        form.FPayInterface = channel;
        form.set_Pay_JYCX_DDLSH0("PW0001");
        PollOutcome o;
        o.result = form.ShowModal();
        o.queries = form.Query_Num;
        o.memo = form.Memo_CXRZ.lines();
        o.calls = channel->calls;
        // The answers are read from the transcript, so the caller clears it between the headless
        // and Qt runs.
        for (const auto& q : transcript().of_kind(EntryKind::question))
            o.answers.push_back(q.answer);
        form.FPayInterface.reset();
        return o;
    }

    fs::path host_;
};

struct PollCase {
    std::string what;
    std::vector<int> statuses;
    // The operator presses 取消等待 and answers this (mrNone: never presses).
    ModalResult answer;
};

TEST_F(QtPaymentForms, PollingFormGivesTheHeadlessResults) {
    const std::vector<PollCase> cases{
        {"paid at the first query", {channels::kStatusSucceeded}, mrNone},
        {"failed at the first query", {channels::kStatusFailed}, mrNone},
        {"operator gives up", {channels::kStatusWaiting}, mrYes},
        {"operator keeps waiting", {channels::kStatusSucceeded}, mrNo},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.what);
        PollOutcome headless;
        {
            TestScenario s;
            if (c.answer != mrNone) {
                // The headless operator waits 500 ms before pressing the cancel button, then
                // answers the question that follows.
                s.op().when_shown("TFrmPayWaiting").after(500).click("Bt_QXZF");
                s.op().answer(c.answer, "取消等待");
            }
            headless = poll(c.statuses);
            EXPECT_THAT(s.op().remaining(), IsEmpty());
        }
        transcript().clear();
        // Steps are registered only when the operator acts; with mrNone, the form must close on
        // the query results alone.
        if (c.answer != mrNone) {
            driver().when(
                "TFrmPayWaiting", "press 取消等待",
                [](QWidget& d) {
                    EXPECT_EQ(WidgetDriver::child<QLabel>(d, "lb_hint") != nullptr, true);
                    QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "Bt_QXZF"),
                                      Qt::LeftButton);
                },
                [](QWidget& d) {
                    return WidgetDriver::child<QPushButton>(d, "Bt_QXZF")->isEnabled();
                });
            const char* button = c.answer == mrYes ? "Yes" : "No";
            driver().when("question", "answer", [button](QWidget& d) {
                QTest::mouseClick(WidgetDriver::child<QPushButton>(d, button), Qt::LeftButton);
            });
        }
        const PollOutcome qt = poll(c.statuses);
        EXPECT_THAT(driver().remaining(), IsEmpty());
        EXPECT_EQ(qt.result, headless.result);
        EXPECT_EQ(qt.queries, headless.queries);
        EXPECT_EQ(qt.calls, headless.calls);
        EXPECT_EQ(qt.memo, headless.memo);
        EXPECT_EQ(qt.answers, headless.answers);
    }
}

TEST_F(QtPaymentForms, WaitingFormRunsThePaymentAndClosesWhenItEnds) {
    // Resets the flag, then runs the form with a channel that has no statuses. It returns the
    // result, the time label and the pay count joined with '|'.
    auto run = [] {
        channels::set_beginEndFlag("0");
        auto channel = std::make_shared<ScriptedChannel>(std::vector<int>{});
        TFrm_ShowWaiting_new form;
        form.FPayInterface = channel;
        const ModalResult r = form.ShowModalAndWait();
        return std::to_string(r) + "|" + form.lb_time.caption + "|" + std::to_string(channel->pays);
    };
    std::string headless;
    {
        // The scenario has no steps, because the payment ends on its own.
        TestScenario s;
        headless = run();
    }
    driver().when("TFrm_ShowWaiting_new", "read the notice", [](QWidget& d) {
        EXPECT_EQ(WidgetDriver::child<QLabel>(d, "Label1")->text(),
                  QString::fromUtf8("正在与支付平台交换数据"));
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    });
    EXPECT_EQ(run(), headless);
    EXPECT_THAT(driver().remaining(), IsEmpty());
}

// Not a check of pixels: the pictures are for people (CI keeps them).
TEST_F(QtPaymentForms, ScreenshotsOfEveryForm) {
    const char* chosen = std::getenv("PAX_SCREENSHOT_DIR");
    const fs::path dir = chosen != nullptr && *chosen != '\0' ? chosen : SCREENSHOT_DIR;
    fs::create_directories(dir);
    std::vector<fs::path> written;
    // shoot builds a callback for one file name. The callback waits 200 ms for painting, grabs the
    // widget, saves it as PNG and records the path for the final checks.
    auto shoot = [&](const char* file) {
        return [&written, dir, file](QWidget& d) {
            QTest::qWait(200);
            const fs::path path = dir / file;
            EXPECT_TRUE(d.grab().save(QString::fromStdString(path.string()), "PNG"));
            written.push_back(path);
        };
    };
    auto close_message = [](QWidget& d) {
        QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "bt_Close"), Qt::LeftButton);
    };

    driver().when("TfrmPayMessage", "folded", [&](QWidget& d) {
        shoot("TfrmPayMessage.png")(d);
        // Ticking the detail box gives a second picture of the unfolded dialog.
        QTest::mouseClick(WidgetDriver::child<QCheckBox>(d, "CB_CWMX"), Qt::LeftButton);
        shoot("TfrmPayMessage-detail.png")(d);
        close_message(d);
    });
    dialogs::ShowMsgBox("[JKZLPAY]支付失败!", "错误码:05 余额不足，请病人更换支付方式后重试。",
                        "<RespCode>05</RespCode><RespMessage>余额不足</RespMessage>", false);
    driver().when("TfrmYBJKMessage", "shown", [&](QWidget& d) {
        shoot("TfrmYBJKMessage.png")(d);
        close_message(d);
    });
    dialogs::ybjk::ShowMsgBox("医保接口", "医保结算失败：参保人员信息不存在。", "ERR-1001", false);

    // The predicate waits until the memo shows the first query, so the picture includes it.
    driver().when(
        "TFrmPayWaiting", "after the first query",
        [&](QWidget& d) {
            shoot("TFrmPayWaiting.png")(d);
            QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "Bt_QXZF"), Qt::LeftButton);
        },
        [](QWidget& d) {
            return !WidgetDriver::child<QPlainTextEdit>(d, "Memo_CXRZ")->toPlainText().isEmpty();
        });
    driver().when("question", "shown", [&](QWidget& d) {
        shoot("question.png")(d);
        QTest::mouseClick(WidgetDriver::child<QPushButton>(d, "Yes"), Qt::LeftButton);
    });
    // The channel keeps reporting waiting. The operator cancels and answers Yes, so the result is
    // mrCancel.
    EXPECT_EQ(poll({channels::kStatusWaiting}).result, mrCancel);

    driver().when("TFrm_ShowWaiting_new", "shown", shoot("TFrm_ShowWaiting_new.png"));
    {
        auto channel = std::make_shared<ScriptedChannel>(std::vector<int>{});
        TFrm_ShowWaiting_new form;
        form.FPayInterface = channel;
        form.ShowModalAndWait();
    }

    // The plain notice is not modal: it is on the screen once Show returns.
    {
        paxtide::forms::TFrm_ShowWaiting notice;
        notice.Show();
        // The notice is not modal, so it is found by scanning the top-level widgets rather than
        // through the driver.
        QWidget* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("TFrm_ShowWaiting") && w->isVisible()) shown = w;
        }
        EXPECT_NE(shown, nullptr) << "the notice is not on the screen";
        if (shown != nullptr) shoot("TFrm_ShowWaiting.png")(*shown);
        notice.Hide();
    }

    EXPECT_THAT(driver().remaining(), IsEmpty());
    // Each file must be over 1000 bytes and load as an image, which catches blank or unreadable
    // output.
    for (const fs::path& p : written) {
        SCOPED_TRACE(p.string());
        EXPECT_GT(fs::file_size(p), 1000u);
        EXPECT_FALSE(QImage(QString::fromStdString(p.string())).isNull());
    }
}

}  // namespace
}  // namespace ui::qt::testing
